#include "resource/gx_npack.h"

#include <cstdio>
#include <cstring>

#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace GX {

namespace {

constexpr uint64_t kHeaderSize = 0x44;
constexpr uint64_t kRecordSize = 20;
constexpr uint64_t kStringEntrySize = 8;

// Offset `offset` from the data area, as an offset into the image; false when outside it.
bool Locate(int64_t base, uint32_t offset, uint64_t size, uint64_t* out) {
  const int64_t at = base + int64_t(offset);
  if (at < 0 || uint64_t(at) > size) return false;
  *out = uint64_t(at);
  return true;
}

}  // namespace

NPack::NPack(const char* path) { std::snprintf(path_, sizeof(path_), "%s", path != nullptr ? path : ""); }

int32_t NPack::Parse(const void* image, uint64_t size) {
  parse_state_ = kParsing;
  const auto* bytes = static_cast<const uint8_t*>(image);
  // The header's counts and offsets come from the file: every table must lie inside the image.
  if (bytes == nullptr || size < kHeaderSize) {
    parse_state_ = kNotParsed;
    return 0;
  }
  const int64_t base = int32_t(ReadLe32(bytes + 0x10));
  const int32_t part_count = int32_t(ReadLe32(bytes + 0x18));
  const int32_t file_count = int32_t(ReadLe32(bytes + 0x24));
  uint64_t part0 = 0, parts = 0, files = 0, strings = 0, names = 0, ids = 0;
  const bool fits =
      base >= 0 && uint64_t(base) <= size && Locate(base, ReadLe32(bytes + 0x14), size, &part0) &&
      Locate(base, ReadLe32(bytes + 0x1C), size, &parts) && Locate(base, ReadLe32(bytes + 0x28), size, &files) &&
      Locate(base, ReadLe32(bytes + 0x34), size, &strings) && Locate(base, ReadLe32(bytes + 0x3C), size, &names) &&
      Locate(base, ReadLe32(bytes + 0x40), size, &ids) && part_count >= 1 && part_count <= kNPackMaxParts &&
      file_count >= 0 && size - parts >= uint64_t(part_count) * 4 &&
      size - files >= uint64_t(file_count) * kRecordSize && size - names >= uint64_t(file_count) * 4 &&
      size - ids >= uint64_t(file_count) * 4;
  if (!fits) {
    parse_state_ = kNotParsed;
    return 0;
  }
  image_ = bytes;
  image_size_ = size;
  base_ = bytes + base;
  part_data_[0] = bytes + part0;
  part_size_[0] = size - part0;
  part_count_ = part_count;
  parts_ = bytes + parts;
  file_count_ = file_count;
  files_ = bytes + files;
  value_30_ = ReadLe32(bytes + 0x30);
  strings_ = bytes + strings;
  name_index_ = bytes + names;
  id_index_ = bytes + ids;
  name_ = GetString(0);
  parse_state_ = kParsed;
  return 1;
}

void NPack::SetPartData(int32_t n, const void* data, uint64_t size) {
  if (n < 1 || n >= kNPackMaxParts) return;
  part_data_[n] = static_cast<const uint8_t*>(data);
  part_size_[n] = data != nullptr ? size : 0;
  parse_state_ = kParsed;
}

const uint8_t* NPack::_Record(int32_t n) const {
  if (files_ == nullptr || n < 0 || n >= file_count_) return nullptr;
  return files_ + uint64_t(n) * kRecordSize;
}

const uint8_t* NPack::_StringEntry(int32_t n) const {
  if (strings_ == nullptr || n < 0) return nullptr;
  const uint64_t at = uint64_t(strings_ - image_) + uint64_t(n) * kStringEntrySize;
  if (at > image_size_ || image_size_ - at < kStringEntrySize) return nullptr;
  return image_ + at;
}

const char* NPack::GetString(int32_t n) const {
  const uint8_t* entry = _StringEntry(n);
  if (entry == nullptr) return nullptr;
  const int64_t at = int64_t(base_ - image_) + int32_t(ReadLe32(entry + 4));
  if (at < 0 || uint64_t(at) >= image_size_) return nullptr;
  // Unterminated text would run past the image.
  if (std::memchr(image_ + at, 0, image_size_ - uint64_t(at)) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(image_ + at);
}

int32_t NPack::_IndexEntry(const uint8_t* index, int32_t i) const {
  const uint32_t n = ReadLe32(index + uint64_t(i) * 4);
  return n < uint32_t(file_count_) ? int32_t(n) : -1;
}

int32_t NPack::FindFileByName(const char* name) const {
  if (name_index_ == nullptr || file_count_ <= 0 || name == nullptr) return -1;
  const uint32_t h = KtStringHash(name);
  int32_t lo = 0;
  int32_t hi = file_count_ - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t n = _IndexEntry(name_index_, mid);
    if (n < 0) return -1;
    const uint32_t candidate = GetFileNameHash(n);
    if (candidate == h) return n;
    if (h < candidate) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (lo < 0 || lo >= file_count_) return -1;
  const int32_t n = _IndexEntry(name_index_, lo);
  return n >= 0 && GetFileNameHash(n) == h ? n : -1;
}

int32_t NPack::FindFileById(int32_t id) const {
  if (id_index_ == nullptr || file_count_ <= 0) return -1;
  int32_t lo = 0;
  int32_t hi = file_count_ - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    const int32_t n = _IndexEntry(id_index_, mid);
    if (n < 0) return -1;
    const int32_t candidate = GetFileId(n);
    if (candidate == id) return n;
    if (id < candidate) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (lo < 0 || lo >= file_count_) return -1;
  const int32_t n = _IndexEntry(id_index_, lo);
  return n >= 0 && GetFileId(n) == id ? n : -1;
}

const void* NPack::GetFileData(int32_t n) const {
  const uint8_t* record = _Record(n);
  if (record == nullptr) return nullptr;
  // The part number comes from the file: it must name one of the parts there are.
  const uint32_t part = ReadLe32(record + 4);
  if (part >= uint32_t(part_count_) || part >= uint32_t(kNPackMaxParts) || part_data_[part] == nullptr) return nullptr;
  const uint64_t file_size = ReadLe32(record + 8);
  const uint64_t offset = ReadLe32(record + 12);
  if (offset > part_size_[part] || part_size_[part] - offset < file_size) return nullptr;
  return part_data_[part] + offset;
}

const void* NPack::FindFileData(const char* name) const { return GetFileData(FindFileByName(name)); }

int32_t NPack::GetFileSize(int32_t n) const {
  const uint8_t* record = _Record(n);
  return record != nullptr ? int32_t(ReadLe32(record + 8)) : -1;
}

int32_t NPack::GetFileSizeByName(const char* name) const { return GetFileSize(FindFileByName(name)); }

const char* NPack::GetFileName(int32_t n) const {
  const uint8_t* record = _Record(n);
  return record != nullptr ? GetString(int32_t(ReadLe32(record))) : nullptr;
}

uint32_t NPack::GetFileNameHash(int32_t n) const {
  const uint8_t* record = _Record(n);
  const uint8_t* entry = record != nullptr ? _StringEntry(int32_t(ReadLe32(record))) : nullptr;
  return entry != nullptr ? ReadLe32(entry) : 0;
}

int32_t NPack::GetFileId(int32_t n) const {
  const uint8_t* record = _Record(n);
  return record != nullptr ? int32_t(ReadLe32(record + 16)) : -1;
}

int32_t NPack::GetFilePart(int32_t n) const {
  const uint8_t* record = _Record(n);
  return record != nullptr ? int32_t(ReadLe32(record + 4)) : -1;
}

const uint8_t* NPack::FindFileRecord(const char* name) const { return _Record(FindFileByName(name)); }

const char* NPack::GetPartName(int32_t n) const {
  if (parts_ == nullptr || n < 0 || n >= part_count_) return nullptr;
  return GetString(int32_t(ReadLe32(parts_ + uint64_t(n) * 4)));
}

}  // namespace GX
