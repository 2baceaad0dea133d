#include "shell/partition_table_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "platform/file_memory.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace partition_table_file_test {

namespace {

std::string Parse(std::string_view text, PartitionTableFile* table) {
  char error[256] = {};
  return ParsePartitionTableText(text, table, error, sizeof error) ? "" : error;
}

TEST(PartitionTableFile, ReadsRecordsInOrderWithCommentsAndLineEnds) {
  PartitionTableFile table;
  const std::string text =
      "\xEF\xBB\xBF# sample data\n"
      "partition_resident_win.cpk\t49152\t3\t1\r\n"
      "\n"
      "   \t\n"
      "partition_data_win.cpk\t243712\t3\t0\n"
      "partition_data_win_us.cpk\t75776\t2\t0";
  ASSERT_EQ(Parse(text, &table), "");
  EXPECT_TRUE(table.from_file);
  ASSERT_EQ(table.count, 3);
  EXPECT_STREQ(table.records[0].name, "partition_resident_win.cpk");
  EXPECT_EQ(table.records[0].size, 49152u);
  EXPECT_EQ(table.records[0].entry_count, 3);
  EXPECT_EQ(table.records[0].flag, 1);
  EXPECT_STREQ(table.records[2].name, "partition_data_win_us.cpk");
  EXPECT_EQ(table.records[2].flag, 0);
  EXPECT_EQ(table.records[3].name, nullptr);
  // The names live in the table itself, not in the text it was parsed from.
  EXPECT_EQ(table.records[1].name, table.names[1]);
}

TEST(PartitionTableFile, LimitsAreInclusive) {
  PartitionTableFile table;
  std::string text;
  for (int i = 0; i < kPartitionArchiveCount; ++i)
    text.append("a").append(std::to_string(i)).append(".cpk\t9223372036854775807\t2147483647\t1\n");
  ASSERT_EQ(Parse(text, &table), "");
  EXPECT_EQ(table.count, kPartitionArchiveCount);
  EXPECT_EQ(table.records[7].size, 9223372036854775807u);
  EXPECT_EQ(table.records[7].entry_count, 2147483647);
  const std::string longest(PartitionTableFile::kMaxNameLength, 'n');
  ASSERT_EQ(Parse(longest + "\t1\t1\t0\n", &table), "");
  EXPECT_EQ(table.records[0].name, longest);
}

TEST(PartitionTableFile, BadInputIsOneLineNamingTheFaultAndLeavesNoRecords) {
  const std::string nine = [] {
    std::string text;
    for (int i = 0; i < 9; ++i) text.append("a").append(std::to_string(i)).append(".cpk\t10\t1\t0\n");
    return text;
  }();
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "no archive is listed"},
      {"# only a comment\n\n", "no archive is listed"},
      {"a.cpk\t10\t1\n", "line 1: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG"},
      {"a.cpk\t10\t1\t0\textra\n", "line 1: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG"},
      {"a.cpk 10 1 0\n", "line 1: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG"},
      {"#\n\t10\t1\t0\n", "line 2: archive name \"\" is empty, too long or not a file name"},
      {"sub/a.cpk\t10\t1\t0\n", "line 1: archive name \"sub/a.cpk\" is empty, too long or not a file name"},
      {"..\t10\t1\t0\n", "line 1: archive name \"..\" is empty, too long or not a file name"},
      {std::string(PartitionTableFile::kMaxNameLength + 1, 'n') + "\t10\t1\t0\n",
       "line 1: archive name \"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn...\" is empty, too long or not a file name"},
      {"a.cpk\t10\t1\t0\na.cpk\t10\t1\t0\n", "line 2: archive \"a.cpk\" is listed twice"},
      {nine, "line 9: more than 8 archives"},
      {"a.cpk\t0\t1\t0\n", "line 1: size \"0\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t-5\t1\t0\n", "line 1: size \"-5\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t9223372036854775808\t1\t0\n",
       "line 1: size \"9223372036854775808\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t99999999999999999999\t1\t0\n",
       "line 1: size \"99999999999999999999\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t0x10\t1\t0\n", "line 1: size \"0x10\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t\t1\t0\n", "line 1: size \"\" is not a number from 1 to 9223372036854775807"},
      {"a.cpk\t10\t0\t0\n", "line 1: entry count \"0\" is not a number from 1 to 2147483647"},
      {"a.cpk\t10\t2147483648\t0\n", "line 1: entry count \"2147483648\" is not a number from 1 to 2147483647"},
      {"a.cpk\t10\t1\t2\n", "line 1: flag \"2\" is not 0 or 1"},
      {"a.cpk\t10\t1\t1 \n", "line 1: flag \"1 \" is not 0 or 1"},
      {"a.cpk\t10\t1\t0\n" + std::string(PartitionTableFile::kMaxLineLength + 1, '#') + "\n",
       "line 2: longer than 512 bytes"},
      {std::string(PartitionTableFile::kMaxFileSize + 1, '\n'), "larger than 8192 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    PartitionTableFile table;
    EXPECT_EQ(Parse(c.text, &table), c.error);
    EXPECT_EQ(table.count, 0);
    EXPECT_FALSE(table.from_file);
    EXPECT_EQ(table.records[0].name, nullptr);
    EXPECT_EQ(Parse(c.text, &table).find('\n'), std::string::npos);
  }
}

TEST(PartitionTableFile, AShortErrorBufferIsCutNotOverrun) {
  PartitionTableFile table;
  char error[12];
  std::memset(error, 'x', sizeof error);
  EXPECT_FALSE(ParsePartitionTableText("a.cpk\t10\t1\t9\n", &table, error, 8));
  EXPECT_STREQ(error, "line 1:");
  EXPECT_EQ(error[8], 'x');
  EXPECT_FALSE(ParsePartitionTableText("a.cpk\t10\t1\t9\n", &table, nullptr, 0));
}

std::vector<uint8_t> PartitionTableFileBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PartitionTableFile, LoadTakesTheFileBesideTheArchivesElseTheBuiltInTable) {
  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem scope(&fs);
  char error[256] = {};
  PartitionTableFile table;

  ASSERT_TRUE(LoadPartitionTable("host/data/WIN", &table, error, sizeof error)) << error;
  EXPECT_FALSE(table.from_file);
  ASSERT_EQ(table.count, kPartitionArchiveCount);
  for (int i = 0; i < kPartitionArchiveCount; ++i) {
    EXPECT_EQ(table.records[i].name, kPartitionArchiveTable[i].name);
    EXPECT_EQ(table.records[i].size, kPartitionArchiveTable[i].size);
    EXPECT_EQ(table.records[i].entry_count, kPartitionArchiveTable[i].entry_count);
  }

  fs.AddFile("host/data/WIN/partition_table.txt", PartitionTableFileBytes("partition_resident_win.cpk\t4096\t7\t1\n"));
  ASSERT_TRUE(LoadPartitionTable("host/data/WIN", &table, error, sizeof error)) << error;
  EXPECT_TRUE(table.from_file);
  ASSERT_EQ(table.count, 1);
  EXPECT_STREQ(table.records[0].name, "partition_resident_win.cpk");
  EXPECT_EQ(table.records[0].size, 4096u);

  // A broken file is an error naming it, never a quiet fall-back to the built-in table.
  fs.AddFile("host/data/WIN/partition_table.txt", PartitionTableFileBytes("partition_resident_win.cpk\t4096\t7\n"));
  EXPECT_FALSE(LoadPartitionTable("host/data/WIN", &table, error, sizeof error));
  EXPECT_STREQ(error,
               "host/data/WIN/partition_table.txt: line 1: expected NAME<TAB>SIZE<TAB>ENTRY_COUNT<TAB>FLAG");
  EXPECT_EQ(table.count, 0);

  fs.AddFile("host/data/WIN/partition_table.txt", std::vector<uint8_t>(PartitionTableFile::kMaxFileSize + 1, '#'));
  EXPECT_FALSE(LoadPartitionTable("host/data/WIN", &table, error, sizeof error));
  EXPECT_STREQ(error, "host/data/WIN/partition_table.txt: larger than the limit");

  platform::MemoryFileFaults faults;
  faults.fail_open = true;
  fs.AddFile("host/data/WIN/partition_table.txt", PartitionTableFileBytes("a.cpk\t1\t1\t0\n"));
  fs.SetFaults(faults);
  EXPECT_FALSE(LoadPartitionTable("host/data/WIN", &table, error, sizeof error));
  EXPECT_EQ(std::string(error).rfind("host/data/WIN/partition_table.txt: ", 0), 0u) << error;
}

TEST(PartitionTableFile, GamePartitionsComeFromTheChosenTable) {
  PartitionTableFile table;
  ASSERT_EQ(Parse("partition_resident_win.cpk\t100\t3\t1\npartition_data_win.cpk\t200\t4\t0\n"
                  "partition_data_win_us.cpk\t300\t5\t0\npartition_data_win_fr.cpk\t400\t6\t0\n",
                  &table),
            "");
  PartitionDescriptor out[kPartitionArchiveCount];
  ASSERT_EQ(MakeGamePartitions(table.records, table.count, "english", out), 3);
  EXPECT_STREQ(out[0].path, "partition_resident_win.cpk");
  EXPECT_EQ(out[0].expected_size, 100);
  EXPECT_EQ(out[0].expected_count, 3);
  EXPECT_EQ(out[0].wait_at_start, 1);
  EXPECT_STREQ(out[2].path, "partition_data_win_us.cpk");
  EXPECT_EQ(out[2].expected_size, 300);
  EXPECT_EQ(out[3].path, nullptr);
  // The table itself is not changed by the language filter.
  EXPECT_STREQ(table.records[3].name, "partition_data_win_fr.cpk");
}

}  // namespace

}  // namespace partition_table_file_test
