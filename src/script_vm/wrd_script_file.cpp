#include "script_vm/wrd_script_file.h"

#include <cstring>

#include "kernel/byte_order.h"

namespace {

bool Fail(std::string* reason, std::string text) {
  if (reason != nullptr) *reason = std::move(text);
  return false;
}

}  // namespace

namespace {

// Walks `count` entries from `offset`, each a length prefix, its text and a
// terminator of `terminator` zero bytes, and records where each text lies.
template <typename Entry>
bool IndexNames(const uint8_t* image, size_t size, uint32_t offset, uint16_t count, uint32_t terminator,
                const char* what, std::vector<Entry>* index, std::string* reason) {
  index->clear();
  index->reserve(count);
  uint64_t p = offset;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    int prefix = 0;
    for (;;) {
      if (p + prefix >= size) {
        return Fail(reason, std::string(what) + " table: entry " + std::to_string(i) + " runs past the file");
      }
      uint8_t b = image[p + prefix];
      if (prefix == 2 && (b & 0x80) != 0) {
        return Fail(reason, std::string(what) + " table: entry " + std::to_string(i) +
                                " has a length prefix of more than three bytes");
      }
      length |= static_cast<uint32_t>(b & 0x7F) << (7 * prefix);
      ++prefix;
      if ((b & 0x80) == 0) break;
    }
    uint64_t text = p + prefix;
    uint64_t end = text + length + terminator;
    if (end > size) {
      return Fail(reason, std::string(what) + " table: entry " + std::to_string(i) + " runs past the file");
    }
    for (uint32_t t = 0; t < terminator; ++t) {
      if (image[text + length + t] != 0) {
        return Fail(reason, std::string(what) + " table: entry " + std::to_string(i) + " is not terminated");
      }
    }
    index->push_back(Entry{static_cast<uint32_t>(text), length});
    p = end;
  }
  return true;
}

}  // namespace

bool WrdScriptFile::Open(const uint8_t* image, size_t size, std::string* reason) {
  Close();
  if (image == nullptr) return Fail(reason, "no image");
  if (size < kHeaderSize) return Fail(reason, "shorter than its 32-byte header");
  uint16_t string_count = ReadLe16(image);
  uint16_t label_count = ReadLe16(image + 2);
  uint16_t param_count = ReadLe16(image + 4);
  uint16_t sub_label_count = ReadLe16(image + 6);
  uint32_t sub_label_offset = ReadLe32(image + 12);
  uint32_t label_position_offset = ReadLe32(image + 16);
  uint32_t label_name_offset = ReadLe32(image + 20);
  uint32_t param_name_offset = ReadLe32(image + 24);
  uint32_t string_offset = ReadLe32(image + 28);

  if (sub_label_offset < kHeaderSize || sub_label_offset > size) {
    return Fail(reason, "the code's end (sub-label table offset " + std::to_string(sub_label_offset) +
                            ") lies outside the file");
  }
  uint32_t code_length = sub_label_offset - static_cast<uint32_t>(kHeaderSize);
  if (code_length > 0xFFFF) return Fail(reason, "more than 65535 bytes of code");
  // The code is 16-bit words: an odd length would have the last word read past it.
  if (code_length % 2 != 0) return Fail(reason, "the code's length " + std::to_string(code_length) + " is odd");
  if (uint64_t{sub_label_offset} + uint64_t{sub_label_count} * 4 > size) {
    return Fail(reason, "the sub-label table runs past the file");
  }
  if (label_count != 0 && uint64_t{label_position_offset} + uint64_t{label_count} * 2 > size) {
    return Fail(reason, "the label position table runs past the file");
  }
  std::vector<Entry> labels, params, strings;
  if (!IndexNames(image, size, label_name_offset, label_count, 1, "label name", &labels, reason)) return false;
  if (!IndexNames(image, size, param_name_offset, param_count, 1, "parameter name", &params, reason)) return false;
  if (!IndexNames(image, size, string_offset, string_count, 2, "string", &strings, reason)) return false;

  image_ = image;
  size_ = size;
  string_count_ = string_count;
  label_count_ = label_count;
  param_count_ = param_count;
  sub_label_count_ = sub_label_count;
  sub_label_offset_ = sub_label_offset;
  label_position_offset_ = label_position_offset;
  code_length_ = code_length;
  label_names_ = std::move(labels);
  param_names_ = std::move(params);
  strings_ = std::move(strings);
  return true;
}

void WrdScriptFile::Close() {
  image_ = nullptr;
  size_ = 0;
  string_count_ = label_count_ = param_count_ = sub_label_count_ = 0;
  sub_label_offset_ = label_position_offset_ = code_length_ = 0;
  label_names_.clear();
  param_names_.clear();
  strings_.clear();
}

uint16_t WrdScriptFile::GetLabelPosition(uint16_t index) const {
  if (image_ == nullptr || index >= label_count_) return 0;
  return ReadLe16(image_ + label_position_offset_ + 2u * index);
}

bool WrdScriptFile::GetSubLabel(uint16_t index, uint16_t* key, uint16_t* position) const {
  if (image_ == nullptr || index >= sub_label_count_) return false;
  const uint8_t* entry = image_ + sub_label_offset_ + 4u * index;
  if (key != nullptr) *key = ReadLe16(entry);
  if (position != nullptr) *position = ReadLe16(entry + 2);
  return true;
}

uint16_t WrdScriptFile::FindLabel(const char* name, bool* found) const {
  if (found != nullptr) *found = false;
  if (name == nullptr) return 0;
  if (std::strcmp(name, "lab_Top") == 0) {
    if (found != nullptr) *found = true;
    return 0;
  }
  for (uint16_t i = 0; i < label_count_; ++i) {
    if (std::strcmp(name, reinterpret_cast<const char*>(image_ + label_names_[i].offset)) == 0) {
      if (found != nullptr) *found = true;
      return GetLabelPosition(i);
    }
  }
  return 0;
}

uint16_t WrdScriptFile::FindSubLabel(uint16_t key, bool* found) const {
  if (found != nullptr) *found = false;
  for (uint16_t i = 0; i < sub_label_count_; ++i) {
    uint16_t entry_key = 0, position = 0;
    GetSubLabel(i, &entry_key, &position);
    if (entry_key == key) {
      if (found != nullptr) *found = true;
      return position;
    }
  }
  return 0;
}

const char* WrdScriptFile::GetLabelName(uint16_t index) const {
  return index < label_names_.size() ? reinterpret_cast<const char*>(image_ + label_names_[index].offset) : nullptr;
}

const char* WrdScriptFile::GetParamName(uint16_t index) const {
  return index < param_names_.size() ? reinterpret_cast<const char*>(image_ + param_names_[index].offset) : nullptr;
}

const uint8_t* WrdScriptFile::GetString(uint16_t index, uint32_t* length_bytes) const {
  if (index >= strings_.size()) return nullptr;
  if (length_bytes != nullptr) *length_bytes = strings_[index].length;
  return image_ + strings_[index].offset;
}
