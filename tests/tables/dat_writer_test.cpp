#include "writers/dat_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/data_table.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ErrorCase {
  const char* name;
  std::string text;
  const char* error;  // a part of the message
};

const ErrorCase kErrorCases[] = {
    {"Empty", "", "no header line"},
    {"OnlyComments", "# a table\n#row_size 4\n", "no header line"},
    {"BadRowSize", "#row_size four\na:u8\n", "line 1: \"#row_size\" needs a number"},
    {"NoType", "a\n", "line 1: header cell \"a\" has no \":type\""},
    {"MissingContinuation", "a:u8[3]\t[1]\n", "lacks 1 header cells"},
    {"WrongContinuation", "a:u8[2]\t[2]\n", "needs header cell \"[1]\""},
    {"CountTooLarge", "a:u8[65536]\n", "from 0 to 65535"},
    {"CountNotANumber", "a:u8[x]\n", "from 0 to 65535"},
    {"ShortRow", "a:u8\tb:u8\n1\t2\n3\n", "line 3: 1 cells, the header has 2"},
    {"LongRow", "a:u8\n1\t2\n", "line 2: 2 cells"},
    {"U8TooLarge", "a:u8\n256\n", "row 1, column \"a\": \"256\" is not a u8 value"},
    {"S8TooSmall", "a:s8\n-129\n", "\"-129\" is not a s8 value"},
    {"NegativeUnsigned", "a:u16\n-1\n", "is not a u16 value"},
    {"U32TooLarge", "a:u32\n4294967296\n", "is not a u32 value"},
    {"OpaqueTooLarge", "a:blob\n65536\n", "is not a blob value"},
    {"EmptyNumber", "a:s32\n\n", "\"\" is not a s32 value"},
    {"TrailingText", "a:f32\n1.5x\n", "is not a f32 value"},
    {"UnknownEscape", "a:LABEL\n\\q\n", "unknown escape \\q"},
    {"ZeroByteEscape", "a:ASCII\n\\x00\n", "not 00"},
    {"LoneBackslash", "a:REFER\nx\\\n", "a lone backslash"},
    {"ZeroUnitEscape", "a:UTF16\n\\u0000\n", "not 0000"},
    {"NotUtf8", "a:UTF16\n\xFF\n", "not UTF-8"},
    {"Utf8Surrogate", "a:UTF16\n\xED\xA0\x80\n", "not UTF-8"},
    {"ColumnsBeyondRowSize", "#row_size 1\na:u16\n", "the columns take 2 bytes, more than the row size 1"},
    {"RowsOfNoBytes", "\n\n", "rows of 0 bytes"},
};

TEST(DatWriter, RefusesFaultyText) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.name);
    Bytes image;
    std::string error;
    EXPECT_FALSE(DatBuildFromText(c.text, &image, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(DatWriter, AcceptsNumberSpellings) {
  Bytes image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("a:u8\tb:s8\tc:u32\td:s16\te:f64\n0xFF\t-0x80\t0XFFFFFFFF\t+12\t-inf\n", &image, &error))
      << error;
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  const uint8_t* row = table.GetRow(0);
  EXPECT_EQ(row[0], 0xFF);
  EXPECT_EQ(row[1], 0x80);
  EXPECT_EQ(DatFormatNumber("u32", row + 2), "4294967295");
  EXPECT_EQ(DatFormatNumber("s16", row + 6), "12");
  EXPECT_EQ(DatFormatNumber("f64", row + 8), "-inf");
  EXPECT_EQ(DatFormatNumber("s8", row + 1), "-128");
}

TEST(DatWriter, TextFormRoundTrips) {
  // A byte-order mark, CR LF line ends and a comment are read and not written back.
  const std::string source =
      "\xEF\xBB\xBF# comment\r\n#row_size 40\r\nk:LABEL\tv:f32[2]\t[1]\tw:UTF16\tz:u8[0]\tcolon:name:s16\r\n"
      "a\\tb\\\\c\t0.1\t-0\tline\\nbreak \\uDC00😀\t-7\r\n"
      "\\x01\\xFF\t1e+30\tnan\t\t0\r\n";
  DatTableForm form;
  std::string error;
  ASSERT_TRUE(DatParseText(source, &form, &error)) << error;
  ASSERT_EQ(form.columns.size(), 5u);
  EXPECT_EQ(form.columns[4].name, "colon:name");
  EXPECT_EQ(form.columns[3].count, 0u);
  EXPECT_EQ(form.row_size, 40u);

  Bytes image;
  ASSERT_TRUE(DatWrite(form, &image, &error)) << error;
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  EXPECT_EQ(table.GetRowSize(), 40u);
  EXPECT_STREQ(table.GetString(0), "a\tb\\c");
  EXPECT_STREQ(table.GetString(1), "\x01\xFF");
  EXPECT_EQ(std::u16string(table.GetWideString(0)), u"line\nbreak \xDC00\U0001F600");
  EXPECT_EQ(std::u16string(table.GetWideString(1)), u"");

  // What a dump of the table prints, cell by cell.
  DatTableForm dumped;
  dumped.columns = form.columns;
  dumped.row_size = table.GetRowSize();
  for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
    const uint8_t* row = table.GetRow(r);
    dumped.rows.push_back({DatEscapeString(table.GetString(row[0] | row[1] << 8)), DatFormatNumber("f32", row + 2),
                           DatFormatNumber("f32", row + 6), DatEscapeWideString(table.GetWideString(row[10] | row[11] << 8)),
                           DatFormatNumber("s16", row + 12)});
  }
  EXPECT_EQ(DatFormatText(dumped),
            "#row_size 40\n"
            "k:LABEL\tv:f32[2]\t[1]\tw:UTF16\tz:u8[0]\tcolon:name:s16\n"
            "a\\tb\\\\c\t0.1\t-0\tline\\nbreak \\uDC00😀\t-7\n"
            "\\x01\\xFF\t1e+30\tnan\t\t0\n");
}

TEST(DatWriter, HeaderCellsEscapeWhatWouldMisread) {
  DatTableForm form;
  form.columns = {{"#first", "od:d[1]", 1}, {"tab\there", "u8", 2}, {"", "", 1}};
  form.row_size = 6;
  form.rows = {{"1", "2", "3", "4"}};
  const std::string text = DatFormatText(form);
  // The row size equals the columns' sum: no "#row_size" line.
  EXPECT_EQ(text, "\\x23first:od\\x3Ad\\x5B1\\x5D\ttab\\there:u8[2]\t[1]\t:\n1\t2\t3\t4\n");
  DatTableForm back;
  std::string error;
  ASSERT_TRUE(DatParseText(text, &back, &error)) << error;
  ASSERT_EQ(back.columns.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.columns[i].name, form.columns[i].name);
    EXPECT_EQ(back.columns[i].type, form.columns[i].type);
    EXPECT_EQ(back.columns[i].count, form.columns[i].count);
  }
  EXPECT_EQ(back.rows, form.rows);
  EXPECT_EQ(DatElementSize("od:d[1]"), 2u);
}

TEST(DatWriter, EqualStringsShareOnePoolEntry) {
  Bytes image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("k:LABEL\tr:REFER\ta:ASCII\tw:UTF16[2]\t[1]\nx\ty\tx\tx\tx\ny\tx\ty\tx\tz\n", &image,
                               &error))
      << error;
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  EXPECT_EQ(table.GetStringCount(), 2u);      // "x", "y"
  EXPECT_EQ(table.GetWideStringCount(), 2u);  // u"x", u"z"
  EXPECT_EQ(table.FindStringIndex("x"), 0);
  EXPECT_EQ(table.FindStringIndex("y"), 1);
}

}  // namespace
