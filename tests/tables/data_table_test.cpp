#include "tables/data_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tables/data_table_reader.h"
#include "tables/data_table_row.h"
#include "writers/dat_writer.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "support/temp_folder.h"
#include "support/dat_table_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace dat_table_fixture;

const char* RowLabel(const DataTable& table, const uint8_t* row, uint32_t offset) {
  uint16_t k;
  std::memcpy(&k, row + offset, 2);
  return table.GetString(k);
}

// Every label index is ordered by (hash, text) and finds every row's label.
void ExpectIndexesSound(const DataTable& table) {
  for (uint32_t l = 0; l < table.GetLabelCount(); ++l) {
    SCOPED_TRACE(testing::Message() << "label index " << l);
    // Reach the headers through the public lookup by walking the LABEL columns.
    const LabelIndex* index = nullptr;
    uint32_t passed = 0;
    for (uint32_t c = 0; c < table.GetColumnCount() && index == nullptr; ++c) {
      const DataColumn* column = table.GetColumn(c);
      if (std::strcmp(column->type_name, "LABEL") != 0) continue;
      if (l < passed + static_cast<uint32_t>(column->count)) index = table.GetLabelIndex(column->name, int32_t(l - passed));
      passed += static_cast<uint32_t>(column->count);
    }
    if (index == nullptr) continue;  // a second LABEL column of the same name: not reachable by name
    for (uint32_t i = 0; i + 1 < table.GetRowCount(); ++i) {
      const char* a = RowLabel(table, table.GetRow(index->rows[i]), index->offset);
      const char* b = RowLabel(table, table.GetRow(index->rows[i + 1]), index->offset);
      const uint32_t ha = KtStringHash(a), hb = KtStringHash(b);
      ASSERT_TRUE(ha < hb || (ha == hb && std::strcmp(a, b) <= 0)) << "rows " << i << " and " << i + 1;
    }
    for (uint32_t r = 0; r < table.GetRowCount(); ++r) {
      const char* label = RowLabel(table, table.GetRow(r), index->offset);
      const uint8_t* found = table.FindRowByLabel(label, index);
      ASSERT_NE(found, nullptr) << label;
      EXPECT_STREQ(RowLabel(table, found, index->offset), label);
    }
  }
}

struct TableCase {
  const char* name;
  std::string text;
  uint32_t row_size;
  uint32_t label_count;
  std::vector<std::pair<const char*, int32_t>> offsets;      // column → byte offset (-1 absent)
  std::vector<std::pair<std::optional<std::string>, int32_t>> lookups;  // label → row "n" (-1: none, -2: any match)
  const char* label_column = "k";
};

// A failure names the case instead of dumping the struct's bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

std::vector<TableCase> TableCases() {
  std::vector<TableCase> cases;
  cases.push_back({"NoRows", "k:LABEL\tn:u16\n", 4, 1, {{"k", 0}, {"n", 2}}, {{"a", -1}, {"", -1}, {std::nullopt, -1}}});
  cases.push_back({"CountZeroColumns",
                   "a:u8[0]\tk:LABEL\tz:LABEL[0]\tn:u16\n"
                   "x\t0\ny\t1\n",
                   4, 1, {{"a", 0}, {"k", 0}, {"z", 2}, {"n", 2}}, {{"x", 0}, {"y", 1}}});
  cases.push_back({"EmptyLabel", "k:LABEL\tn:u16\nx\t0\n\t1\n", 4, 1, {},
                   {{"", 1}, {"x", 0}, {std::nullopt, -1}, {"y", -1}}});
  cases.push_back({"UnknownTypeIsTwoBytes", "k:LABEL\to:blob\tw:u8\tn:u16\nx\t65535\t7\t0\n", 7, 1,
                   {{"o", 2}, {"w", 4}, {"n", 5}}, {{"x", 0}}});
  cases.push_back({"OneByteTypesAndWideRow", "#row_size 16\ns:s8\tu:u8\tk:LABEL\tn:u16\n-1\t255\tx\t0\n", 16, 1,
                   {{"s", 0}, {"u", 1}, {"k", 2}, {"n", 4}}, {{"x", 0}}});
  cases.push_back({"TwoLabelElements", "k:LABEL[2]\t[1]\tn:u16\na\tb\t0\nc\td\t1\n", 6, 2, {{"k", 0}, {"n", 4}},
                   {{"a", 0}, {"c", 1}, {"b", -1}}});
  cases.push_back({"DuplicateLabels", "k:LABEL\tn:u16\nsame\t0\nother\t1\nsame\t2\n", 4, 1, {}, {{"same", -2}, {"other", 1}}});
  cases.push_back({"LabelColumnNamedInJapanese", "ラベル:LABEL\tセーブNo:u16\nchapter_1\t1\n", 4, 1,
                   {{"ラベル", 0}, {"セーブNo", 2}}, {{"chapter_1", 0}}, "ラベル"});

  // Its labels are found when the case runs (CollidingHashesCase): the search
  // hashes 400,000 names, and the cases are listed in every test process.
  cases.push_back({"CollidingHashes", "", 4, 1, {}, {}});
  {
    // 64 rows of one hash, shuffled, among others: they leave the hash
    // partitioning as one range and must still come out ordered by text.
    std::vector<std::string> labels = EqualHashLabels(6);
    for (int i = 0; i < 40; ++i) labels.push_back("other_" + std::to_string(i));
    std::mt19937 random(7);
    std::shuffle(labels.begin(), labels.end(), random);
    TableCase c{"ManyEqualHashes", DatFormatText(LabelTable(labels)), 4, 1, {}, {}};
    for (size_t i = 0; i < labels.size(); i += 5) c.lookups.push_back({labels[i], int32_t(i)});
    c.lookups.push_back({EqualHashLabels(7).back(), -1});  // same block pattern, one block longer
    cases.push_back(c);
  }
  return cases;
}

TableCase CollidingHashesCase(TableCase c) {
  const auto [a, b] = FindCollidingLabels();
  DatTableForm form = LabelTable({"first", a, "middle", b, "last"});
  c.text = DatFormatText(form);
  c.lookups = {{a, 1}, {b, 3}, {"first", 0}, {"last", 4}};
  return c;
}

class DataTableCases : public testing::TestWithParam<TableCase> {};

TEST_P(DataTableCases, ParsesAndFindsLabels) {
  const TableCase c =
      std::string(GetParam().name) == "CollidingHashes" ? CollidingHashesCase(GetParam()) : GetParam();
  const Bytes image = Build(c.text);
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  EXPECT_EQ(table.GetRowSize(), c.row_size);
  EXPECT_EQ(table.GetLabelCount(), c.label_count);
  if (std::string(c.name) == "CollidingHashes") {
    const auto [a, b] = FindCollidingLabels();
    ASSERT_NE(a, b);
    ASSERT_EQ(Hash(a), Hash(b));
  }
  for (const auto& [column, offset] : c.offsets) EXPECT_EQ(table.GetColumnOffset(column), offset) << column;
  ExpectIndexesSound(table);

  const LabelIndex* index = table.GetLabelIndex(c.label_column, 0);
  ASSERT_NE(index, nullptr);
  const int32_t n = table.GetColumnOffset("n") >= 0 ? table.GetColumnOffset("n") : table.GetColumnOffset("セーブNo");
  for (const auto& [label, expected] : c.lookups) {
    SCOPED_TRACE(label ? *label : "(null)");
    const uint8_t* row = table.FindRowByLabel(label ? label->c_str() : nullptr, index);
    if (expected == -1) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(RowLabel(table, row, index->offset), label->c_str());
    if (expected >= 0 && c.label_column == std::string("k")) {
      uint16_t value;
      std::memcpy(&value, row + n, 2);
      EXPECT_EQ(value, expected);
    }
  }

  // Iteration visits every row once.
  uint32_t visited = 0;
  for (DataTableRow row = table.FirstRow(); row; row.Next()) {
    EXPECT_EQ(row.GetIndex(), int32_t(visited));
    ++visited;
  }
  EXPECT_EQ(visited, table.GetRowCount());
}

INSTANTIATE_TEST_SUITE_P(DatCases, DataTableCases, testing::ValuesIn(TableCases()),
                         [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(DataTable, EmptyLabelHashesToTheSeed) { EXPECT_EQ(KtStringHash("", 0), 1u); }

TEST(DataTable, LargeRandomTableIsOrderedAndFound) {
  std::vector<std::string> labels;
  std::mt19937 random(11);
  for (int i = 0; i < 3000; ++i) {
    std::string label;
    const int length = 1 + int(random() % 12);
    for (int j = 0; j < length; ++j) label.push_back(char('a' + random() % 26));
    labels.push_back(label);
  }
  for (int i = 0; i < 100; ++i) labels.push_back(labels[random() % labels.size()]);  // duplicates
  const Bytes image = Build(LabelTable(labels));
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  ExpectIndexesSound(table);
}

TEST(DataTable, WidePoolStartsAtTheNextEvenOffset) {
  // The 8-bit pool ends at an odd offset in one table and an even one in the other.
  for (const char* label : {"ab", "abc"}) {
    SCOPED_TRACE(label);
    const Bytes image = Build(std::string("k:LABEL\tw:UTF16\n") + label + "\tワイド\n");
    DataTable table;
    ASSERT_TRUE(table.Parse(image.data(), image.size()));
    const size_t rowsEnd = 32 + table.GetRowCount() * table.GetRowSize();
    const size_t poolEnd = rowsEnd + 4 + std::strlen(label) + 1;
    const size_t wideStart = (poolEnd + 1) & ~size_t{1};
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(table.GetWideString(0)) - image.data(), ptrdiff_t(wideStart));
    EXPECT_EQ(std::u16string(table.GetWideString(0)), u"ワイド");
    EXPECT_EQ(image.size(), wideStart + 8);
  }
}

TEST(DataTable, UnloadForgetsRowsAndParseAgainWorks) {
  const Bytes image = Build("k:LABEL\tn:u16\nx\t0\ny\t1\n");
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  table.Unload();
  EXPECT_FALSE(table.IsLoaded());
  EXPECT_EQ(table.GetRowCount(), 2u);  // counts stay
  EXPECT_FALSE(table.FirstRow());
  EXPECT_EQ(table.GetRow(0), nullptr);
  EXPECT_EQ(table.GetColumnOffset("n"), -1);
  EXPECT_EQ(table.GetLabelIndex("k", 0), nullptr);
  EXPECT_EQ(table.GetString(0), nullptr);

  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  // A full table parsed again is unloaded first.
  const Bytes other = Build("k:LABEL\tn:u16\nz\t5\n");
  ASSERT_TRUE(table.Parse(other.data(), other.size()));
  EXPECT_EQ(table.GetRowCount(), 1u);
  EXPECT_NE(table.FindRowByLabel("z", table.GetLabelIndex("k", 0)), nullptr);
  EXPECT_EQ(table.FindRowByLabel("x", table.GetLabelIndex("k", 0)), nullptr);

  // A null image leaves the table as it was.
  EXPECT_FALSE(table.Parse(nullptr, 100));
  EXPECT_TRUE(table.IsLoaded());
}

TEST(DataTable, EmptyTableAnswersNothing) {
  DataTable table;
  EXPECT_EQ(table.GetColumnOffset("k"), -1);
  EXPECT_EQ(table.GetLabelIndex("k", 0), nullptr);
  EXPECT_EQ(table.FindRowByLabel("x", nullptr), nullptr);
  EXPECT_EQ(table.FindStringIndex("x"), -1);
  EXPECT_FALSE(table.FirstRow());
  int32_t slots[2] = {5, 5};
  const DataColumnBinding list[] = {{"k", 0}, {"v", 1}, {"", 0}};
  EXPECT_FALSE(table.ResolveColumns(slots, list));
  EXPECT_EQ(slots[0], -1);
  EXPECT_EQ(slots[1], -1);
}

TEST(DataTable, LabelIndexLookupsAreChecked) {
  const Bytes image = Build("n:LABEL\tk:u16\tk:LABEL[2]\t[1]\nx\t0\ty\tz\n");
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  // "k" is first a u16 column: the LABEL column of that name is the one used.
  const LabelIndex* k1 = table.GetLabelIndex("k", 1);
  ASSERT_NE(k1, nullptr);
  EXPECT_EQ(k1->offset, 6u);
  EXPECT_NE(table.FindRowByLabel("z", k1), nullptr);
  EXPECT_EQ(table.FindRowByLabel("y", k1), nullptr);
  // Elements beyond the column would be another column's index.
  EXPECT_EQ(table.GetLabelIndex("k", 2), nullptr);
  EXPECT_EQ(table.GetLabelIndex("k", -1), nullptr);
  EXPECT_EQ(table.GetLabelIndex("missing", 0), nullptr);

  // An index of another table is not followed.
  DataTable other;
  const Bytes otherImage = Build("k:LABEL\nz\n");
  ASSERT_TRUE(other.Parse(otherImage.data(), otherImage.size()));
  EXPECT_EQ(table.FindRowByLabel("z", other.GetLabelIndex("k", 0)), nullptr);

  EXPECT_EQ(table.FindStringIndex("y"), 1);
  EXPECT_EQ(table.FindStringIndex("w"), -1);
  EXPECT_EQ(table.FindStringIndex(nullptr), -1);
}

TEST(DataTable, ResolveColumnsMarksMissingOnes) {
  const Bytes image = Build("k:LABEL\ta:u32\tb:f32\nx\t1\t2\n");
  DataTable table;
  ASSERT_TRUE(table.Parse(image.data(), image.size()));
  int32_t slots[4] = {7, 7, 7, 7};
  const DataColumnBinding list[] = {{"k", 0}, {"b", 2}, {"gone", 1}, {"a", 9}, {"", 0}};
  EXPECT_FALSE(table.ResolveColumns(slots, list));
  EXPECT_EQ(slots[0], 0);
  EXPECT_EQ(slots[1], -1);
  EXPECT_EQ(slots[2], 6);
  EXPECT_EQ(slots[3], 7);  // slot 9 is outside the table and skipped
  const DataColumnBinding complete[] = {{"a", 3}, {nullptr, 0}};
  EXPECT_TRUE(table.ResolveColumns(slots, complete));
  EXPECT_EQ(slots[3], 2);
}

// Images that must be refused, each made from a sound one.
struct FaultCase {
  const char* name;
  void (*corrupt)(Bytes& image);
};

// The sound image: "k:LABEL\tv:u32\tw:UTF16", two rows; header 12 bytes,
// descriptors to 35, rows at 48 (8 bytes each), pool counts at 64.
const char kFaultSource[] = "k:LABEL\tv:u32\tw:UTF16\nx\t1\tone\ny\t2\ttwo\n";

const FaultCase kFaultCases[] = {
    // 0x10000001 rows of 16 bytes wrap to 16 bytes in 32 bits.
    {"RowProductOverflows", [](Bytes& b) { WriteLe32(b.data() + 0, 0x10000001u), WriteLe32(b.data() + 4, 16); }},
    {"RowsBeyondTheImage", [](Bytes& b) { WriteLe32(b.data() + 0, 5); }},
    {"RowSizeBeyondTheImage", [](Bytes& b) { WriteLe32(b.data() + 4, 0x80000000u); }},
    {"ColumnsWiderThanTheRow", [](Bytes& b) { WriteLe32(b.data() + 4, 6), WriteLe32(b.data() + 0, 2); }},
    {"HugeColumnCount", [](Bytes& b) { WriteLe32(b.data() + 8, 0xFFFFFFFFu); }},
    {"ColumnCountBeyondTheImage", [](Bytes& b) { WriteLe32(b.data() + 8, 20); }},
    {"LabelBeyondThePool", [](Bytes& b) { WriteLe16(b.data() + 48 + 8, 4); }},
    {"MoreStringsThanThePool", [](Bytes& b) { WriteLe16(b.data() + 64, 40); }},
    {"MoreWideStringsThanThePool", [](Bytes& b) { WriteLe16(b.data() + 66, 3); }},
    {"WideStringWithoutTerminator", [](Bytes& b) { b[b.size() - 2] = 'x'; }},
    {"RowsOfSizeZero", [](Bytes& b) { WriteLe32(b.data() + 4, 0), WriteLe32(b.data() + 8, 0); }},
};

TEST(DataTableFaults, RefusesCorruptImages) {
  const Bytes sound = Build(kFaultSource);
  ASSERT_EQ(ReadLe32(sound.data() + 4), 8u);
  for (const FaultCase& fault : kFaultCases) {
    SCOPED_TRACE(fault.name);
    Bytes image = sound;
    fault.corrupt(image);
    DataTable table;
    EXPECT_FALSE(table.Parse(image.data(), image.size()));
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetRowCount(), 0u);
    EXPECT_FALSE(table.FirstRow());
    DataTableReader reader;
    if (reader.Attach(image.data(), image.size())) {
      // The index-free reader checks less up front, never reads outside.
      for (uint32_t r = 0; r < reader.GetRowCount() && r < 4; ++r) {
        ASSERT_TRUE(reader.SelectRow(r));
        reader.GetWideString("w");
        reader.GetString("k");
        reader.GetU32("v");
      }
    }
  }
}

TEST(DataTableFaults, RefusesEveryCutImage) {
  const Bytes sound = Build(kFaultSource);
  for (size_t size = 0; size < sound.size(); ++size) {
    // A block of exactly that size, so that a read past it is a read past the block.
    Bytes cut(sound.begin(), sound.begin() + std::ptrdiff_t(size));
    DataTable table;
    EXPECT_FALSE(table.Parse(cut.data(), cut.size())) << size;
    // Handed back rather than logged, for a tool's one line.
    const char* reason = nullptr;
    EXPECT_FALSE(table.Parse(cut.data(), cut.size(), &reason)) << size;
    ASSERT_NE(reason, nullptr) << size;
    if (size > 0 && size < 12) {
      EXPECT_STREQ(reason, "header cut short");
    }
    DataTableReader reader;
    // The last UTF-16 string (row 1's) is cut in every one of them.
    if (reader.Attach(cut.data(), cut.size()) && reader.SelectRow(1)) {
      EXPECT_EQ(reader.GetWideString("w"), nullptr) << size;
    }
  }
  DataTable table;
  EXPECT_TRUE(table.Parse(sound.data(), sound.size()));
}

TEST(DataTableReader, ReadsValuesByColumnName) {
  const Bytes image =
      Build("k:LABEL\tb:u8\th:u16\tv:u32[2]\t[1]\tf:f32\td:f64\tw:UTF16\nx\t200\t60000\t7\t8\t1.5\t-2.25\tワイド\n"
            "y\t1\t2\t3\t4\t5\t6\ttwo\n");
  DataTableReader reader;
  ASSERT_TRUE(reader.Attach(image.data(), image.size()));
  EXPECT_EQ(reader.GetRowCount(), 2u);
  EXPECT_EQ(reader.FindColumn("v"), 5u);
  EXPECT_FALSE(reader.IsNotFound());
  EXPECT_EQ(reader.FindColumn("none"), 0u);
  EXPECT_TRUE(reader.IsNotFound());
  EXPECT_STREQ(reader.GetString("k"), "x");
  EXPECT_EQ(reader.GetU8("b"), 200);
  EXPECT_EQ(reader.GetU16("h"), 60000);
  EXPECT_EQ(reader.GetU32("v", 1), 8u);
  EXPECT_EQ(reader.GetF32("f"), 1.5f);
  EXPECT_EQ(reader.GetF64("d"), -2.25);
  EXPECT_EQ(std::u16string(reader.GetWideString("w")), u"ワイド");
  EXPECT_EQ(reader.GetU32("v", 6), 0u);  // beyond the row
  EXPECT_EQ(reader.GetU32("none"), 0u);
  EXPECT_TRUE(reader.IsNotFound());
  EXPECT_EQ(reader.GetString("none"), nullptr);
  ASSERT_TRUE(reader.SelectRow(1));
  EXPECT_STREQ(reader.GetString("k"), "y");
  EXPECT_EQ(std::u16string(reader.GetWideString("w")), u"two");
  EXPECT_FALSE(reader.SelectRow(2));
  EXPECT_FALSE(reader.Attach(nullptr, 0));
}

}  // namespace
