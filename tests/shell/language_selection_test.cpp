#include "shell/language_selection.h"

#include "files/file_system_glue.h"
#include "platform/file_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct LanguageCase {
  const char* language;  // null: no storefront
  const char* archive;
  int32_t text_language;
  const char* code;
  const char* lower_code;
};

// Every storefront name the game knows, and the ones that fall back to English.
const LanguageCase kCases[] = {
    {"japanese", "partition_data_win_jp.cpk", kTextLanguageJp, "JP", "jp"},
    {"english", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},
    {"french", "partition_data_win_fr.cpk", kTextLanguageFr, "FR", "fr"},
    {"schinese", "partition_data_win_cn.cpk", kTextLanguageCn, "CN", "cn"},
    {"tchinese", "partition_data_win_zh.cpk", kTextLanguageZh, "ZH", "Zh"},
    {"koreana", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},  // Korean is never chosen
    {"korean", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},
    {"English", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},  // exact comparison
    {"japanese ", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},
    {"german", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},
    {"", "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},
    {nullptr, "partition_data_win_us.cpk", kTextLanguageUs, "US", "us"},  // storefront not running
};

TEST(LanguageSelectionTest, EachNameMountsOneLanguageArchiveAndPicksItsTextLanguage) {
  for (const LanguageCase& c : kCases) {
    SCOPED_TRACE(c.language ? c.language : "(none)");
    PartitionArchiveRecord table[kPartitionArchiveCount];
    std::memcpy(table, kPartitionArchiveTable, sizeof(table));
    ASSERT_EQ(FilterLanguageArchives(table, kPartitionArchiveCount, c.language), 3);
    EXPECT_STREQ(table[0].name, "partition_resident_win.cpk");
    EXPECT_EQ(table[0].flag, 1);
    EXPECT_STREQ(table[1].name, "partition_data_win.cpk");
    ASSERT_NE(table[2].name, nullptr);
    EXPECT_STREQ(table[2].name, c.archive);
    // The record moved whole, its expected size and count with it.
    const PartitionArchiveRecord* original = nullptr;
    for (const PartitionArchiveRecord& record : kPartitionArchiveTable) {
      if (std::strcmp(record.name, c.archive) == 0) original = &record;
    }
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(table[2].size, original->size);
    EXPECT_EQ(table[2].entry_count, original->entry_count);
    for (int32_t i = 3; i < kPartitionArchiveCount; ++i) EXPECT_EQ(table[i].name, nullptr) << i;

    const int32_t text_language = SelectTextLanguage(c.language);
    EXPECT_EQ(text_language, c.text_language);
    EXPECT_STREQ(GetLanguageCode(text_language), c.code);
    EXPECT_STREQ(GetLanguageCode(text_language + 7), c.lower_code);
  }
}

TEST(LanguageSelectionTest, FilteringKeepsTheOrderOfAShortOrGappedTable) {
  // Common archives between and after the language archives stay, in their order;
  // empty records are skipped.
  PartitionArchiveRecord table[6] = {
      {"a_kr.cpk", 10, 1, 0, 0}, {"common.cpk", 20, 2, 1, 0},   {nullptr, 0, 0, 0, 0},
      {"b_fr.cpk", 30, 3, 0, 0}, {"movie_win.cpk", 40, 4, 0, 0}, {"c_us.cpk", 50, 5, 0, 0},
  };
  ASSERT_EQ(FilterLanguageArchives(table, 6, "french"), 3);
  EXPECT_STREQ(table[0].name, "common.cpk");
  EXPECT_EQ(table[0].flag, 1);
  EXPECT_STREQ(table[1].name, "b_fr.cpk");
  EXPECT_EQ(table[1].size, 30u);
  EXPECT_STREQ(table[2].name, "movie_win.cpk");
  for (int32_t i = 3; i < 6; ++i) EXPECT_EQ(table[i].name, nullptr) << i;

  EXPECT_EQ(FilterLanguageArchives(nullptr, 8, "english"), 0);
  EXPECT_EQ(FilterLanguageArchives(table, 0, "english"), 0);
}

TEST(LanguageSelectionTest, CodesAndTables) {
  EXPECT_EQ(StorefrontLanguageCode("japanese"), 0);
  EXPECT_EQ(StorefrontLanguageCode("english"), 1);
  EXPECT_EQ(StorefrontLanguageCode("french"), 5);
  EXPECT_EQ(StorefrontLanguageCode("tchinese"), 11);
  EXPECT_EQ(StorefrontLanguageCode("schinese"), 12);
  EXPECT_EQ(StorefrontLanguageCode("koreana"), kStorefrontLanguageNone);
  EXPECT_EQ(StorefrontLanguageCode(nullptr), kStorefrontLanguageNone);
  EXPECT_STREQ(LanguageArchiveSuffix(kStorefrontLanguageKorean), "_kr");
  EXPECT_EQ(LanguageArchiveSuffix(3), nullptr);

  const char* const expected[14] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR",
                                    "other", "jp", "us", "fr", "cn", "Zh", "kr"};
  for (int32_t i = 0; i < 14; ++i) EXPECT_STREQ(GetLanguageCode(i), expected[i]) << i;
  EXPECT_EQ(GetLanguageCode(-1), nullptr);
  EXPECT_EQ(GetLanguageCode(14), nullptr);
  EXPECT_EQ(kRegionCode, 5);
}

}  // namespace

TEST(LanguageSelectionTest, GamePartitionsAreTheFileLayersDescriptors) {
  PartitionDescriptor out[kPartitionArchiveCount];
  ASSERT_EQ(MakeGamePartitions("tchinese", out), 3);
  EXPECT_STREQ(out[0].path, "partition_resident_win.cpk");
  EXPECT_EQ(out[0].wait_at_start, 1);
  EXPECT_EQ(out[1].expected_count, 6381);
  EXPECT_STREQ(out[2].path, "partition_data_win_zh.cpk");
  EXPECT_EQ(out[2].expected_size, 8607467184LL);
  EXPECT_EQ(out[2].expected_count, 1580);
  for (int32_t i = 3; i < kPartitionArchiveCount; ++i) EXPECT_EQ(out[i].path, nullptr);
}

namespace {

// A language whose archive the data directory lacks plays in English, naming
// the archive looked for; the sample's own table lists English only.
TEST(LanguageSelectionTest, AMissingLanguageArchivePlaysInEnglish) {
  const PartitionArchiveRecord english_only[] = {{"partition_resident_win.cpk", 1, 1, 1, 0},
                                                 {"partition_data_win.cpk", 1, 1, 0, 0},
                                                 {"partition_data_win_us.cpk", 1, 1, 0, 0}};
  const PartitionArchiveRecord no_languages[] = {{"partition_resident_win.cpk", 1, 1, 1, 0}};
  struct Case {
    const char* name;
    const PartitionArchiveRecord* table;
    int32_t count;
    const char* language;
    const char* present;  // a file in the data directory besides the resident archive
    const char* chosen;
    const char* missing;
  };
  const Case cases[] = {
      {"archive there", kPartitionArchiveTable, kPartitionArchiveCount, "french", "partition_data_win_fr.cpk", "french",
       ""},
      {"archive missing", kPartitionArchiveTable, kPartitionArchiveCount, "japanese", "partition_data_win_us.cpk",
       "english", "/d/partition_data_win_jp.cpk"},
      {"not in the table", english_only, 3, "schinese", "partition_data_win_us.cpk", "english",
       "/d/partition_data_win_cn.cpk"},
      {"no language archives", no_languages, 1, "tchinese", "", "tchinese", ""},
      {"english is not looked at", kPartitionArchiveTable, kPartitionArchiveCount, "english", "", "english", ""},
      {"an unknown name stays", kPartitionArchiveTable, kPartitionArchiveCount, "german", "", "german", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem fs;
    platform::ScopedFileSystem scope(&fs);
    fs.AddFile("/d/partition_resident_win.cpk", {1});
    if (*c.present != '\0') fs.AddFile(std::string("/d/") + c.present, {1});
    std::string missing;
    EXPECT_EQ(ChooseGameLanguage(c.table, c.count, "/d", c.language, &missing), c.chosen);
    EXPECT_EQ(missing, c.missing);
  }
}

}  // namespace
