#pragma once
// The reader over one story script (".wrd") image: the bytecode with the
// tables it refers to by number (label names and their code positions,
// parameter names, sub-labels and in-file strings). The image belongs to the
// package it was taken from; the reader owns only its three name indexes.
//
// Layout (little-endian): u16 string count, label count, parameter count,
// sub-label count; 4 unread bytes; u32 offsets of the sub-label table (the
// bytecode ends there), the label code-position table, the label-name table,
// the parameter-name table and the string table; the bytecode from byte 32.
// Code positions are 16-bit offsets from byte 32. Names and strings are a
// 1-3 byte length prefix (7 bits a byte, low group first, 0x80 = more), the
// text, and a terminator (one zero byte for names, two for the 16-bit strings).
//
// Open checks every offset, count and length prefix against the image, so the
// getters can never read outside it, and that the code is whole words; a bad
// image is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WrdScriptFile {
 public:
  static constexpr size_t kHeaderSize = 32;

  // Binds the image (`size` bytes) after checking it; on failure the reader
  // stays unbound, `reason` (when given) says why and false is returned.
  bool Open(const uint8_t* image, size_t size, std::string* reason = nullptr);
  // Frees the indexes and unbinds.
  void Close();
  bool IsOpen() const { return image_ != nullptr; }

  // The code position of a label: 0 for "lab_Top" (without consulting the
  // tables), the first label of that name in table order, else 0 (a null or
  // unknown name: a jump there restarts the script). `found` (when given) says
  // whether the name was "lab_Top" or in the table.
  uint16_t FindLabel(const char* name, bool* found = nullptr) const;
  // The code position of the first sub-label with that key; 0 when none.
  uint16_t FindSubLabel(uint16_t key, bool* found = nullptr) const;

  // Zero-terminated texts inside the image; null for an index at or beyond
  // the table's count.
  const char* GetLabelName(uint16_t index) const;
  const char* GetParamName(uint16_t index) const;
  // A string's 16-bit text (little-endian units, `length_bytes` long) and its
  // two-byte terminator; null for an index past the table.
  const uint8_t* GetString(uint16_t index, uint32_t* length_bytes = nullptr) const;

  uint16_t GetLabelCount() const { return label_count_; }
  uint16_t GetParamCount() const { return param_count_; }
  uint16_t GetStringCount() const { return string_count_; }
  uint16_t GetSubLabelCount() const { return sub_label_count_; }
  // The label code-position entry i (0 past the table).
  uint16_t GetLabelPosition(uint16_t index) const;
  // Sub-label entry i: key and code position (false past the table).
  bool GetSubLabel(uint16_t index, uint16_t* key, uint16_t* position) const;

  // The bytecode: it starts at image byte 32 and runs up to the sub-label table.
  const uint8_t* GetCode() const { return image_ ? image_ + kHeaderSize : nullptr; }
  uint32_t GetCodeLength() const { return code_length_; }
  const uint8_t* GetImage() const { return image_; }
  size_t GetImageSize() const { return size_; }

 private:
  struct Entry {
    uint32_t offset;  // of the text's first byte
    uint32_t length;  // of the text, without prefix and terminator
  };
  const uint8_t* image_ = nullptr;
  size_t size_ = 0;
  uint16_t string_count_ = 0;
  uint16_t label_count_ = 0;
  uint16_t param_count_ = 0;
  uint16_t sub_label_count_ = 0;
  uint32_t sub_label_offset_ = 0;
  uint32_t label_position_offset_ = 0;
  uint32_t code_length_ = 0;
  std::vector<Entry> label_names_;
  std::vector<Entry> param_names_;
  std::vector<Entry> strings_;
};
