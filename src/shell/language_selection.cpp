#include "shell/language_selection.h"

#include <cstring>

#include "files/file_system_glue.h"
#include "platform/file.h"

const PartitionArchiveRecord kPartitionArchiveTable[kPartitionArchiveCount] = {
    {"partition_resident_win.cpk", 2298420856ull, 126, 1, 0},
    {"partition_data_win.cpk", 12520162600ull, 6381, 0, 0},
    {"partition_data_win_jp.cpk", 3130562928ull, 1469, 0, 0},
    {"partition_data_win_us.cpk", 8518102688ull, 1579, 0, 0},
    {"partition_data_win_fr.cpk", 8557170352ull, 1580, 0, 0},
    {"partition_data_win_cn.cpk", 8605355696ull, 1580, 0, 0},
    {"partition_data_win_zh.cpk", 8607467184ull, 1580, 0, 0},
    {"partition_data_win_kr.cpk", 8579749064ull, 1542, 0, 0},
};

const char* const kLanguageCodeTable[14] = {
    "OTHER", "JP", "US", "FR", "CN", "ZH", "KR",  //
    "other", "jp", "us", "fr", "cn", "Zh", "kr",
};

namespace {

// The archives that belong to one language; the others are common to all.
constexpr const char* kLanguageSuffixes[] = {"_jp", "_us", "_fr", "_cn", "_zh", "_kr"};

// The suffix of a language archive ("name_xx.cpk"), or null for a common one.
const char* ArchiveLanguage(const char* name) {
  const size_t length = std::strlen(name);
  constexpr size_t kTail = 7;  // "_xx.cpk"
  if (length < kTail || std::strcmp(name + length - 4, ".cpk") != 0) return nullptr;
  for (const char* suffix : kLanguageSuffixes) {
    if (std::strncmp(name + length - kTail, suffix, 3) == 0) return suffix;
  }
  return nullptr;
}

}  // namespace

const char* GetLanguageCode(int32_t index) {
  if (index < 0 || index >= 14) return nullptr;
  return kLanguageCodeTable[index];
}

int32_t StorefrontLanguageCode(const char* language) {
  if (language == nullptr) return kStorefrontLanguageNone;
  // The game's order of comparison; exact, so "English" matches nothing.
  struct Name {
    const char* name;
    int32_t code;
  };
  static constexpr Name kNames[] = {
      {"english", kStorefrontLanguageEnglish},         {"french", kStorefrontLanguageFrench},
      {"japanese", kStorefrontLanguageJapanese},       {"schinese", kStorefrontLanguageSimplifiedChinese},
      {"tchinese", kStorefrontLanguageTraditionalChinese},
  };
  for (const Name& entry : kNames) {
    if (std::strcmp(language, entry.name) == 0) return entry.code;
  }
  return kStorefrontLanguageNone;
}

const char* LanguageArchiveSuffix(int32_t code) {
  switch (code) {
    case kStorefrontLanguageJapanese: return "_jp";
    case kStorefrontLanguageEnglish: return "_us";
    case kStorefrontLanguageFrench: return "_fr";
    case kStorefrontLanguageSimplifiedChinese: return "_cn";
    case kStorefrontLanguageTraditionalChinese: return "_zh";
    case kStorefrontLanguageKorean: return "_kr";
    default: return nullptr;
  }
}

int32_t FilterLanguageArchives(PartitionArchiveRecord* table, int32_t count, const char* language) {
  if (table == nullptr || count <= 0) return 0;
  int32_t code = StorefrontLanguageCode(language);
  if (code == kStorefrontLanguageNone) code = kStorefrontLanguageEnglish;
  const char* keep = LanguageArchiveSuffix(code);
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].name == nullptr) continue;
    const char* suffix = ArchiveLanguage(table[i].name);
    if (suffix != nullptr && std::strcmp(suffix, keep) != 0) table[i].name = nullptr;
  }
  // Compact: each empty position takes the next named record after it.
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].name != nullptr) continue;
    for (int32_t j = i + 1; j < count; ++j) {
      if (table[j].name == nullptr) continue;
      table[i] = table[j];
      table[j].name = nullptr;
      table[j].size = 0;
      break;
    }
  }
  int32_t named = 0;
  for (int32_t i = 0; i < count; ++i) named += table[i].name != nullptr ? 1 : 0;
  return named;
}

int32_t SelectTextLanguage(const char* language) {
  switch (StorefrontLanguageCode(language)) {
    case kStorefrontLanguageJapanese: return kTextLanguageJp;
    case kStorefrontLanguageFrench: return kTextLanguageFr;
    case kStorefrontLanguageSimplifiedChinese: return kTextLanguageCn;
    case kStorefrontLanguageTraditionalChinese: return kTextLanguageZh;
    default: return kTextLanguageUs;
  }
}

int32_t MakeGamePartitions(const char* language, PartitionDescriptor (&out)[kPartitionArchiveCount]) {
  return MakeGamePartitions(kPartitionArchiveTable, kPartitionArchiveCount, language, out);
}

int32_t MakeGamePartitions(const PartitionArchiveRecord* source, int32_t sourceCount, const char* language,
                           PartitionDescriptor (&out)[kPartitionArchiveCount]) {
  PartitionArchiveRecord table[kPartitionArchiveCount];
  if (sourceCount < 0) sourceCount = 0;
  if (sourceCount > kPartitionArchiveCount) sourceCount = kPartitionArchiveCount;
  for (int32_t i = 0; i < kPartitionArchiveCount; ++i)
    table[i] = source != nullptr && i < sourceCount ? source[i] : PartitionArchiveRecord{};
  const int32_t count = FilterLanguageArchives(table, kPartitionArchiveCount, language);
  for (int32_t i = 0; i < kPartitionArchiveCount; ++i) {
    out[i] = PartitionDescriptor{};
    if (table[i].name == nullptr) continue;
    out[i].path = table[i].name;
    out[i].expected_size = static_cast<int64_t>(table[i].size);
    out[i].expected_count = table[i].entry_count;
    out[i].wait_at_start = table[i].flag;
  }
  return count;
}

std::string ChooseGameLanguage(const PartitionArchiveRecord* table, int32_t count, const std::string& data_path,
                               const std::string& language, std::string* missing) {
  const int32_t code = StorefrontLanguageCode(language.c_str());
  if (code == kStorefrontLanguageNone || code == kStorefrontLanguageEnglish) return language;
  const char* wanted = LanguageArchiveSuffix(code);
  bool any_language_archive = false;
  for (int32_t i = 0; table != nullptr && i < count && i < kPartitionArchiveCount; ++i) {
    const char* suffix = table[i].name != nullptr ? ArchiveLanguage(table[i].name) : nullptr;
    if (suffix == nullptr) continue;
    any_language_archive = true;
    if (std::strcmp(suffix, wanted) != 0) continue;
    const std::string path = data_path + "/" + table[i].name;
    if (platform::GetFileSize(path.c_str()) >= 0) return language;
    if (missing != nullptr) *missing = path;
    return "english";
  }
  if (!any_language_archive) return language;
  // The table has language archives, but none of this language: the game's name for it.
  for (const PartitionArchiveRecord& record : kPartitionArchiveTable) {
    const char* suffix = ArchiveLanguage(record.name);
    if (suffix != nullptr && std::strcmp(suffix, wanted) == 0 && missing != nullptr)
      *missing = data_path + "/" + record.name;
  }
  return "english";
}
