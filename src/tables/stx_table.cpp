#include "tables/stx_table.h"

#include <cstring>
#include <new>

#include "tables/game_resident_manager.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "kernel/log.h"

namespace {

struct StxTableName {
  const char* key;
  const char* file;
  uint32_t hash;  // KtStringHash (key): lookups by key compare this alone
};

constexpr StxTableName Name(const char* key, const char* file) { return {key, file, KtStringHash(key)}; }

constexpr StxTableName kStxTableNames[kStxTableCount] = {
    Name("Adventure", "A-Adventure.stx"),
    Name("KeyItem", "A-KeyItem.stx"),
    Name("CharacterName", "A-CharacterName.stx"),
    Name("ReactionVoice", "A-ReactionVoice.stx"),
    Name("Kotodama", "A-Kotodama.stx"),
    Name("KotodamaUso", "A-KotodamaUso.stx"),
    Name("KotodamaSetumei1", "A-KotodamaSetumei1.stx"),
    Name("KotodamaSetumei2", "A-KotodamaSetumei2.stx"),
    Name("KotodamaSetumei3", "A-KotodamaSetumei3.stx"),
    Name("MapName", "A-MapName.stx"),
    Name("MapListNameAscii", "A-MapListNameAscii.stx"),
    Name("Present", "A-Present.stx"),
    Name("PresentSetumei", "A-PresentSetumei.stx"),
    Name("Skill", "A-Skill.stx"),
    Name("SkillSetumei", "A-SkillSetumei.stx"),
    Name("Techou", "B-Techou.stx"),
    Name("TechouKisekaeName", "B-TechouKisekaeName.stx"),
    Name("TechouKisekaeSetumei", "B-TechouKisekaeSetumei.stx"),
    Name("TechouKousoku", "B-TechouKousoku.stx"),
    Name("TechouTsushinbo", "B-TechouTsushinbo.stx"),
    Name("TechouTsushinboReport", "B-TechouTsushinboReport.stx"),
    Name("TechouTsushinboSpecial", "B-TechouTsushinboSpecial.stx"),
    Name("Briefing", "C-Briefing.stx"),
    Name("Menu", "D-Menu.stx"),
    Name("Vodeza", "E-Vodeza.stx"),
    Name("HelpModeName", "F-HelpModeName.stx"),
    Name("HelpOperate", "F-HelpOperate.stx"),
    Name("HelpOperateDesc", "F-HelpOperateDesc.stx"),
    Name("Casino", "G-Casino.stx"),
    Name("Result", "H-Result.stx"),
    Name("Button", "I-Button.stx"),
    Name("TutorialButton", "J-TutorialButton.stx"),
    Name("TutorialDesc", "J-TutorialDesc.stx"),
    Name("TutorialHelpDesc", "J-TutorialHelpDesc.stx"),
    Name("TutorialTitle", "J-TutorialTitle.stx"),
    Name("ArtWork", "O-Artwork.stx"),
    Name("Event", "O-Event.stx"),
    Name("Shinmitsu", "O-Shinmitsu.stx"),
    Name("Bgm", "O-Bgm.stx"),
    Name("Movie", "O-Movie.stx"),
    Name("SaveLoad", "S-SaveLoad.stx"),
    Name("MtbAnswer", "Mtb-Answer.stx"),
    Name("MtbVoice", "Mtb-Voice.stx"),
    Name("MtbSkill", "Mtb-Skill.stx"),
    Name("AnagramQuestion", "Anagram-Question.stx"),
    Name("BrainDriveQuestion", "BrainDrive-Question.stx"),
    Name("BrainDriveAnswer", "BrainDrive-Answer.stx"),
    Name("ImaginationQuestion", "Imagination-Question.stx"),
    Name("Movie03", "Movie03.stx"),
    Name("Movie33", "Movie33.stx"),
};

StxTableSet* g_stxTableSet = nullptr;

bool Fail(const char** reason, const char* text) {
  if (reason != nullptr) *reason = text;
  return false;
}

void ResidentImageSource(void*, const char* fileName, const void** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  GameResidentManager* resident = GameResidentManager::GetInstance();
  if (resident == nullptr) return;
  void* image = resident->GetData(fileName);
  int32_t bytes = resident->GetSize(fileName);
  if (image == nullptr || bytes <= 0) return;
  *data = image;
  *size = static_cast<size_t>(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// StxTable

StxTable::StxTable(const void* image, size_t size, const char* name) {
  if (image == nullptr) return;  // a file absent from its package: an empty handle, as the game has it
  const char* reason = nullptr;
  if (!Validate(image, size, &reason)) {
    KtLog(KtLogLevel::kError, "text table \"%s\" refused: %s", name != nullptr ? name : "?", reason);
    return;
  }
  image_ = static_cast<const uint8_t*>(image);
  size_ = size;
}

bool StxTable::Validate(const void* image, size_t size, const char** reason) {
  if (image == nullptr) return Fail(reason, "no image");
  const auto* bytes = static_cast<const uint8_t*>(image);
  if (size < kStxHeaderSize) return Fail(reason, "shorter than its header");
  int32_t last = int32_t(ReadLe32(bytes + 0x14));
  if (last < 0) return true;  // no entries: nothing else is read
  uint64_t entriesOffset = ReadLe32(bytes + 0x0C);
  uint64_t entrySize = ReadLe32(bytes + 0x10);
  if (entrySize < kStxMinEntrySize) return Fail(reason, "entries smaller than 8 bytes");
  // At most 2^31 entries of at most 2^32 - 1 bytes after a 32-bit offset: the
  // 64-bit sum cannot wrap.
  uint64_t count = static_cast<uint64_t>(last) + 1;
  if (entriesOffset > size || count * entrySize > size - entriesOffset) {
    return Fail(reason, "entry array runs past the end of the image");
  }
  // Texts are read as UTF-16 in place: each must start on a 2-byte boundary
  // and find a NUL unit before the end of the image. The last NUL unit bounds
  // every terminated text, so one backward scan serves all entries.
  uintptr_t base = reinterpret_cast<uintptr_t>(bytes);
  size_t first = (base & 1) != 0 ? 1 : 0;
  size_t lastNul = SIZE_MAX;
  if (size >= first + 2) {
    for (size_t p = first + ((size - first) / 2 - 1) * 2;; p -= 2) {
      if (bytes[p] == 0 && bytes[p + 1] == 0) {
        lastNul = p;
        break;
      }
      if (p < first + 2) break;
    }
  }
  uint32_t previousId = 0;
  bool ordered = true;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes + entriesOffset + i * entrySize;
    uint32_t id = ReadLe32(entry);
    uint64_t textOffset = ReadLe32(entry + 4);
    if (textOffset >= size) return Fail(reason, "a text offset lies outside the image");
    if (((base + textOffset) & 1) != 0) return Fail(reason, "a text offset is not on a 2-byte boundary");
    if (lastNul == SIZE_MAX || textOffset > lastNul) return Fail(reason, "a text runs past the end of the image");
    if (i > 0 && id <= previousId) ordered = false;
    previousId = id;
  }
  if (!ordered) KtLog(KtLogLevel::kWarning, "text table ids are not in ascending order: lookups may miss");
  return true;
}

const uint8_t* StxTable::_Entry(int32_t index) const {
  return image_ + ReadLe32(image_ + 0x0C) + static_cast<size_t>(index) * ReadLe32(image_ + 0x10);
}

const char16_t* StxTable::GetText(uint32_t id) const {
  if (image_ == nullptr) return nullptr;
  int32_t last = int32_t(ReadLe32(image_ + 0x14));
  if (last < 0) return nullptr;
  // 64-bit bounds: (lo + hi) of two large indexes must not wrap.
  int64_t lo = 0;
  int64_t hi = last;
  while (lo <= hi) {
    int64_t mid = (lo + hi) / 2;
    const uint8_t* entry = _Entry(static_cast<int32_t>(mid));
    uint32_t key = ReadLe32(entry);
    if (key > id) {
      hi = mid - 1;
    } else if (key < id) {
      lo = mid + 1;
    } else {
      return reinterpret_cast<const char16_t*>(image_ + ReadLe32(entry + 4));
    }
  }
  return nullptr;
}

int32_t StxTable::GetCount() const {
  if (image_ == nullptr) return 0;
  int32_t last = int32_t(ReadLe32(image_ + 0x14));
  return last < 0 ? 0 : last + 1;
}

uint32_t StxTable::GetId(int32_t index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return ReadLe32(_Entry(index));
}

const char16_t* StxTable::GetTextAt(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return reinterpret_cast<const char16_t*>(image_ + ReadLe32(_Entry(index) + 4));
}

// ---------------------------------------------------------------------------
// StxTableSet

StxTableSet::StxTableSet() {
  for (StxTable*& table : tables_) table = nullptr;
}

StxTableSet::~StxTableSet() { Clear(); }

StxTableSet* StxTableSet::Create() { return Create(ResidentImageSource, nullptr); }

StxTableSet* StxTableSet::Create(StxImageSource source, void* context) {
  Destroy();
  auto* set = new (std::nothrow) StxTableSet;
  if (set == nullptr) {
    KtLog(KtLogLevel::kError, "text tables: no memory for the table set");
    return nullptr;
  }
  LoadStxTables(set, source, context);
  g_stxTableSet = set;
  return set;
}

void StxTableSet::Destroy() {
  delete g_stxTableSet;
  g_stxTableSet = nullptr;
}

StxTableSet* StxTableSet::GetInstance() { return g_stxTableSet; }

const StxTable* StxTableSet::GetTable(int32_t number) const {
  if (number < 0 || number >= kStxTableCount) return nullptr;
  return tables_[number];
}

bool StxTableSet::_Store(int32_t number, const void* image, size_t size, const char* fileName) {
  delete tables_[number];
  tables_[number] = new (std::nothrow) StxTable(image, size, fileName);
  if (tables_[number] == nullptr) {
    KtLog(KtLogLevel::kError, "text tables: no memory for the handle of \"%s\"", fileName);
    return false;
  }
  return true;
}

int32_t StxTableSet::Replace(const char* fileName, const void* image, size_t size) {
  int32_t number = FindByFile(fileName);
  if (number < 0) return -1;
  return _Store(number, image, size, fileName) ? number : -1;
}

int32_t StxTableSet::FindByFile(const char* fileName) {
  if (fileName == nullptr) return -1;
  for (int32_t i = 0; i < kStxTableCount; ++i) {
    if (std::strcmp(kStxTableNames[i].file, fileName) == 0) return i;
  }
  return -1;
}

void StxTableSet::Clear() {
  for (int32_t i = 0; i < kStxTableCount; ++i) Clear(i);
}

void StxTableSet::Clear(int32_t number) {
  if (number < 0 || number >= kStxTableCount) return;
  delete tables_[number];
  tables_[number] = nullptr;
}

// ---------------------------------------------------------------------------
// Loading and lookups

bool LoadStxTables(StxTableSet* set) { return LoadStxTables(set, ResidentImageSource, nullptr); }

bool LoadStxTables(StxTableSet* set, StxImageSource source, void* context) {
  if (set == nullptr || source == nullptr) return false;
  bool allStored = true;
  for (int32_t i = 0; i < kStxTableCount; ++i) {
    const void* image = nullptr;
    size_t size = 0;
    source(context, kStxTableNames[i].file, &image, &size);
    if (image == nullptr) KtLog(KtLogLevel::kWarning, "text table \"%s\" is missing", kStxTableNames[i].file);
    if (!set->_Store(i, image, size, kStxTableNames[i].file)) allStored = false;
  }
  return allStored;
}

const char16_t* GetStxText(const StxTableSet* set, int32_t table, uint32_t id) {
  if (set == nullptr) return nullptr;
  const StxTable* handle = set->GetTable(table);
  return handle != nullptr ? handle->GetText(id) : nullptr;
}

const char16_t* GetStxText(int32_t table, uint32_t id) { return GetStxText(g_stxTableSet, table, id); }

int32_t FindStxTableIndex(const char* keyName) {
  uint32_t hash = KtStringHash(keyName);
  for (int32_t i = 0; i < kStxTableCount; ++i) {
    if (kStxTableNames[i].hash == hash) return i;
  }
  return -1;
}

const char* GetStxTableKey(int32_t number) {
  return number >= 0 && number < kStxTableCount ? kStxTableNames[number].key : nullptr;
}

const char* GetStxTableFileName(int32_t number) {
  return number >= 0 && number < kStxTableCount ? kStxTableNames[number].file : nullptr;
}
