#pragma once
// The game's language follows the storefront's game-language name. At start-up
// it picks the one language archive that is mounted (the others leave the list
// of partition archives before the file system binds it) and the game server's
// text-language index, from which every layer builds its language-dependent
// names through the language code table. A null name means "no storefront".
#include <cstdint>
#include <string>

struct PartitionDescriptor;

// One record of the partition archive list, as the start-up hands it on.
struct PartitionArchiveRecord {
  const char* name = nullptr;  // null: no record here
  uint64_t size = 0;           // expected size in bytes
  int32_t entry_count = 0;     // expected number of entries
  int32_t flag = 0;            // 1: bound and checked while the file server starts
  int32_t reserved = 0;
};

constexpr int32_t kPartitionArchiveCount = 8;
// The full list, in binding order: resident, common data, then the seven language archives.
extern const PartitionArchiveRecord kPartitionArchiveTable[kPartitionArchiveCount];

// Storefront language codes; Korean is never produced.
enum StorefrontLanguage : int32_t {
  kStorefrontLanguageNone = -1,  // no name, or one that matches none below
  kStorefrontLanguageJapanese = 0,
  kStorefrontLanguageEnglish = 1,
  kStorefrontLanguageFrench = 5,
  kStorefrontLanguageKorean = 7,
  kStorefrontLanguageTraditionalChinese = 11,
  kStorefrontLanguageSimplifiedChinese = 12,
};

// Text-language indices; OTHER and KR exist in the code table but are never chosen.
enum TextLanguage : int32_t {
  kTextLanguageOther = 0,
  kTextLanguageJp = 1,
  kTextLanguageUs = 2,
  kTextLanguageFr = 3,
  kTextLanguageCn = 4,
  kTextLanguageZh = 5,
  kTextLanguageKr = 6,
};

// The region code the game server is made with; nothing changes it, so every
// branch on another value is dead.
constexpr int32_t kRegionCode = 5;

// Upper case at the text-language index (0-6), lower case at index + 7
// (the lower-case ZH entry is "Zh").
extern const char* const kLanguageCodeTable[14];
// The table entry, or null for an index outside 0-13.
const char* GetLanguageCode(int32_t index);

// The code of an exact name match ("english", "french", "japanese", "schinese",
// "tchinese"); kStorefrontLanguageNone for null or any other name.
int32_t StorefrontLanguageCode(const char* language);

// The language archive suffix of a code ("_us" for English, ...); null for a code without one.
const char* LanguageArchiveSuffix(int32_t code);

// Drops every language archive but the one of `language` (English for an unknown
// or missing name) from the first `count` records of `table`, moves the named
// records to the front in their order and returns how many have a name. With the
// full table the result is resident, common data and one language archive: 3.
int32_t FilterLanguageArchives(PartitionArchiveRecord* table, int32_t count, const char* language);

// The text-language index of `language`: JP, US, FR, CN or ZH; US for an unknown
// or missing name.
int32_t SelectTextLanguage(const char* language);

// The partition archives the game binds for `language`: the full table filtered
// by FilterLanguageArchives, as the file layer's descriptors (the flag becomes
// "bound and checked while the file server starts"). Returns the count (3).
int32_t MakeGamePartitions(const char* language, PartitionDescriptor (&out)[kPartitionArchiveCount]);
// The same over another table of `count` records (at most kPartitionArchiveCount;
// the data directory's own, shell/partition_table_file.h), which is not changed;
// the descriptors' paths point into it.
int32_t MakeGamePartitions(const PartitionArchiveRecord* table, int32_t count, const char* language,
                           PartitionDescriptor (&out)[kPartitionArchiveCount]);

// The storefront language the game plays in: `language` when the data
// directory `data_path` holds its language archive, or when `table` lists no
// language archive at all; otherwise "english", with the archive looked for
// (its path; the game's own name for it when the table names none) in `missing`.
// English and names the game does not know are kept as they are: they play in
// English anyway.
std::string ChooseGameLanguage(const PartitionArchiveRecord* table, int32_t count, const std::string& data_path,
                               const std::string& language, std::string* missing);
