#pragma once
// Builds script command programs (read by kernel/gsc_server.h) for tests and
// the sample game: "$CFH", one top-level block whose children are "$GSH",
// "$GSC" (one "$GSA" per entry, the entry id in header bytes 14-15), "$GSD"
// and "$CT0", then the closing "$CT0".
//
//   GscProgramWriter writer;
//   uint32_t speed = writer.AddFloat(1.5f);
//   writer.Entry(-1).Call(12, {speed}).Branch(1, {writer.AddInt(3)}).Wait(2).End();
//   writer.Entry(2).Call(13).End();
//   writer.Write(&image, &error);
//
// The blocks are written by writers/srd_writer.h.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/resource_block.h"

// Command words; counts, keys and offsets are masked to their fields.
uint32_t GscEndWord();
uint32_t GscCallWord(uint32_t functionId, uint32_t inlineCount);
uint32_t GscRunWord(int32_t entryId);
uint32_t GscWaitWord(int32_t entryId);
uint32_t GscBranchWord(int32_t key, uint32_t wordCount);
uint32_t GscValueWord(uint32_t offsetInWords);

// The command stream of one entry.
class GscStream {
 public:
  // A call command with its inline argument words.
  GscStream& Call(uint32_t functionId, std::initializer_list<uint32_t> arguments = {});
  // A branch group after the last call command.
  GscStream& Branch(int32_t key, std::initializer_list<uint32_t> words = {});
  GscStream& Run(int32_t entryId);
  GscStream& Wait(int32_t entryId);
  GscStream& End();
  // Any word as it is (for malformed streams in tests).
  GscStream& Word(uint32_t word);

  const std::vector<uint32_t>& words() const { return words_; }
  // False once a count did not fit its field (Write then fails).
  bool ok() const { return ok_; }

 private:
  std::vector<uint32_t> words_;
  bool ok_ = true;
};

class GscProgramWriter {
 public:
  // The stream of an entry, made on first use. Entries are written in
  // ascending id order.
  GscStream& Entry(int16_t entryId) { return entries_[entryId]; }
  // Appends a value to the data block and returns the value word that points at it.
  uint32_t AddInt(int32_t value);
  uint32_t AddFloat(float value);
  // Bytes padded to 4 (a string keeps its terminating zero).
  uint32_t AddBytes(const void* bytes, size_t size);
  uint32_t AddString(const std::string& text) { return AddBytes(text.c_str(), text.size() + 1); }
  // The data of the "$GSH" block (empty by default).
  void SetHeader(std::vector<uint8_t> header) { header_ = std::move(header); }
  // The tag of the top-level block that holds the program's blocks.
  void SetTopTag(uint32_t tag) { top_tag_ = tag; }
  void SetWriteData(bool write) { write_data_ = write; }  // false: no "$GSD" block at all

  // False with a one-line reason when a count or the data does not fit its field.
  bool Write(std::vector<uint8_t>* out, std::string* error) const;

 private:
  std::map<int16_t, GscStream> entries_;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> header_;
  uint32_t top_tag_ = kKt2TagGscFile;
  bool write_data_ = true;
};
