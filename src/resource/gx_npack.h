#pragma once
// The directory of a pack: files whose bytes live in the pack image itself
// (part 0) or in up to two companion parts loaded separately. Every table is
// read in place from the image, which must outlive the pack object.
#include <cstdint>

namespace GX {

// Part 0 and at most two companions.
constexpr int32_t kNPackMaxParts = 3;

class NPack {
 public:
  enum : int32_t { kNotParsed = 0, kParsing = 1, kParsed = 2 };

  explicit NPack(const char* path);
  virtual ~NPack() = default;
  NPack(const NPack&) = delete;
  NPack& operator=(const NPack&) = delete;

  // Reads the header; 0 (and the pack left unparsed) when a table or count does not fit the image.
  int32_t Parse(const void* image, uint64_t size);
  // Part n's bytes (n 1 or 2; part 0 is the image); marks the pack parsed. Ignored for other n.
  void SetPartData(int32_t n, const void* data, uint64_t size);

  // File number or -1.
  int32_t FindFileByName(const char* name) const;
  int32_t FindFileById(int32_t id) const;
  // Null when the file's part is not there or its bytes run past the part's end.
  const void* GetFileData(int32_t n) const;
  const void* FindFileData(const char* name) const;
  // -1 for a file that does not exist.
  int32_t GetFileSize(int32_t n) const;
  int32_t GetFileSizeByName(const char* name) const;
  const char* GetFileName(int32_t n) const;
  uint32_t GetFileNameHash(int32_t n) const;
  int32_t GetFileId(int32_t n) const;
  int32_t GetFilePart(int32_t n) const;
  // The 20-byte record, or null.
  const uint8_t* FindFileRecord(const char* name) const;
  const char* GetPartName(int32_t n) const;
  // The NUL-terminated string n of the string table, or null when it does not lie in the image.
  const char* GetString(int32_t n) const;

  int32_t GetParseState() const { return parse_state_; }
  const char* GetName() const { return name_; }
  const char* GetPath() const { return path_; }
  int32_t GetPartCount() const { return part_count_; }
  int32_t GetFileCount() const { return file_count_; }
  uint32_t GetValue30() const { return value_30_; }

 private:
  const uint8_t* _Record(int32_t n) const;
  // The string table entry n, or null.
  const uint8_t* _StringEntry(int32_t n) const;
  // Index entry i of a table of file numbers, or -1 when it names no file.
  int32_t _IndexEntry(const uint8_t* index, int32_t i) const;

  int32_t parse_state_ = kNotParsed;
  const uint8_t* part_data_[kNPackMaxParts] = {};
  uint64_t part_size_[kNPackMaxParts] = {};
  const char* name_ = nullptr;
  char path_[64] = {};
  const uint8_t* image_ = nullptr;
  uint64_t image_size_ = 0;
  const uint8_t* base_ = nullptr;
  const uint8_t* strings_ = nullptr;
  const uint8_t* parts_ = nullptr;
  const uint8_t* files_ = nullptr;
  const uint8_t* name_index_ = nullptr;
  const uint8_t* id_index_ = nullptr;
  uint32_t value_30_ = 0;
  int32_t part_count_ = 0;
  int32_t file_count_ = 0;
};

}  // namespace GX
