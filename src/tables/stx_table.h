#pragma once
// Text tables (".stx"): a sorted list of numeric text ids, each leading to a
// NUL-terminated UTF-16LE text, looked up in place by binary search.
//
// Image (little-endian, offsets from its start):
//   0x00  12 bytes   not read (our writer puts "STXT", 0 and the entry count there)
//   0x0C  u32        offset of the entry array
//   0x10  u32        size of one entry (8 or more; the bytes after the first 8 are skipped)
//   0x14  i32        index of the last entry; negative: no entries
//   entries, sorted by id (unsigned): u32 text id, u32 offset of the text
// Line breaks inside texts are CR LF pairs.
//
// The game keeps 50 tables from the language resident package under fixed
// numbers (GetStxTableKey, GetStxTableFileName); data tables name a text by
// that number and an id.
#include <cstddef>
#include <cstdint>

constexpr int32_t kStxTableCount = 50;
constexpr size_t kStxHeaderSize = 0x18;
constexpr size_t kStxMinEntrySize = 8;

// The handle on one loaded image. The image is not owned: it stays in its
// package. The whole image is checked once, when the handle is made; an image
// that fails (cut short, entries or texts outside it, a text without its
// terminator) leaves the handle empty, with a line in the log.
class StxTable {
 public:
  StxTable() = default;
  // `name` only labels the log line of a refused image (may be null).
  StxTable(const void* image, size_t size, const char* name = nullptr);

  // The text with that id, or null (no such id, or no image).
  const char16_t* GetText(uint32_t id) const;

  // Entries in image order, for tools and tests (0 for an empty handle).
  int32_t GetCount() const;
  uint32_t GetId(int32_t index) const;
  const char16_t* GetTextAt(int32_t index) const;

  const uint8_t* GetImage() const { return image_; }
  size_t GetSize() const { return size_; }
  bool IsLoaded() const { return image_ != nullptr; }

  // The check the constructor makes; `reason` (may be null) receives a short
  // English reason on failure.
  static bool Validate(const void* image, size_t size, const char** reason);

 private:
  const uint8_t* _Entry(int32_t index) const;

  const uint8_t* image_ = nullptr;
  size_t size_ = 0;
};

// Where LoadStxTables takes each table's image from: fills data and size for a
// file name (data null when the file is absent). The default asks
// GameResidentManager, which serves ".stx" names from the language package.
using StxImageSource = void (*)(void* context, const char* fileName, const void** data, size_t* size);

// The 50 handles, one per text-table number, null when not loaded.
class StxTableSet {
 public:
  // Allocates the game's set, runs LoadStxTables on it and stores it in the
  // global pointer (null when the allocation fails); returns it. An existing
  // set is destroyed first.
  static StxTableSet* Create();
  static StxTableSet* Create(StxImageSource source, void* context);
  // Deletes every handle and the set; clears the global pointer.
  static void Destroy();
  // The global set; null before Create.
  static StxTableSet* GetInstance();

  StxTableSet();
  ~StxTableSet();
  StxTableSet(const StxTableSet&) = delete;
  StxTableSet& operator=(const StxTableSet&) = delete;

  // Null for a number outside 0..49 or a table not loaded.
  const StxTable* GetTable(int32_t number) const;

  // Replaces the handle of the table with that file name by one on `image`;
  // its number, or -1 when no file matches (or the handle cannot be made).
  int32_t Replace(const char* fileName, const void* image, size_t size);
  // Table number of the file name (exact comparison), or -1.
  static int32_t FindByFile(const char* fileName);
  // Deletes every handle.
  void Clear();
  // Deletes one handle; -1 (or any number outside 0..49) deletes none.
  void Clear(int32_t number);

 private:
  friend bool LoadStxTables(StxTableSet* set, StxImageSource source, void* context);
  bool _Store(int32_t number, const void* image, size_t size, const char* fileName);

  StxTable* tables_[kStxTableCount];
};

// For each of the 50 tables in order: the old handle is deleted and a new one
// on the file's image is stored (a handle on a null image when the file is
// absent). Calling it again reloads every table. False when a handle could not
// be allocated.
bool LoadStxTables(StxTableSet* set);
bool LoadStxTables(StxTableSet* set, StxImageSource source, void* context);

// Null when the set is null or holds no handle for that number, else
// StxTable::GetText (id).
const char16_t* GetStxText(const StxTableSet* set, int32_t table, uint32_t id);
// The same with the global set.
const char16_t* GetStxText(int32_t table, uint32_t id);

// The first table number whose key hash equals KtStringHash (name) (a null
// name hashes to 0), or -1. Case matters: "ArtWork" is 35, "Artwork" is none.
int32_t FindStxTableIndex(const char* keyName);

// The key name and file name of table `number` (null outside 0..49).
const char* GetStxTableKey(int32_t number);
const char* GetStxTableFileName(int32_t number);
