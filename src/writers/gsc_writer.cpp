#include "writers/gsc_writer.h"

#include <cstring>

#include "writers/srd_writer.h"

namespace {

constexpr uint32_t kCountLimit = 0xFFF;      // bits 4-15
constexpr uint32_t kOffsetLimit = 0xFFFFFF;  // bits 8-31, in words
constexpr uint64_t kBlockSizeLimit = 0xFFFFFFFFu;

std::vector<uint8_t> WordBytes(const std::vector<uint32_t>& words) {
  SrdData bytes;
  for (uint32_t word : words) bytes.U32(word);
  return bytes.Take();
}

}  // namespace

uint32_t GscEndWord() { return 0; }
uint32_t GscCallWord(uint32_t functionId, uint32_t inlineCount) {
  return 1u | ((inlineCount & kCountLimit) << 4) | ((functionId & 0xFFFF) << 16);
}
uint32_t GscRunWord(int32_t entryId) { return 2u | (uint32_t(uint16_t(entryId)) << 16); }
uint32_t GscWaitWord(int32_t entryId) { return 3u | (uint32_t(uint16_t(entryId)) << 16); }
uint32_t GscBranchWord(int32_t key, uint32_t wordCount) {
  return 8u | ((wordCount & kCountLimit) << 4) | (uint32_t(uint8_t(key)) << 16);
}
uint32_t GscValueWord(uint32_t offsetInWords) { return 10u | ((offsetInWords & kOffsetLimit) << 8); }

GscStream& GscStream::Call(uint32_t functionId, std::initializer_list<uint32_t> arguments) {
  if (arguments.size() > kCountLimit || functionId > 0xFFFF) ok_ = false;
  words_.push_back(GscCallWord(functionId, uint32_t(arguments.size())));
  words_.insert(words_.end(), arguments.begin(), arguments.end());
  return *this;
}

GscStream& GscStream::Branch(int32_t key, std::initializer_list<uint32_t> words) {
  if (words.size() > kCountLimit) ok_ = false;
  words_.push_back(GscBranchWord(key, uint32_t(words.size())));
  words_.insert(words_.end(), words.begin(), words.end());
  return *this;
}

GscStream& GscStream::Run(int32_t entryId) { return Word(GscRunWord(entryId)); }
GscStream& GscStream::Wait(int32_t entryId) { return Word(GscWaitWord(entryId)); }
GscStream& GscStream::End() { return Word(GscEndWord()); }
GscStream& GscStream::Word(uint32_t word) {
  words_.push_back(word);
  return *this;
}

uint32_t GscProgramWriter::AddInt(int32_t value) {
  const uint32_t offset = uint32_t(data_.size() / 4);
  data_.resize(data_.size() + 4);
  for (int b = 0; b < 4; ++b) data_[offset * 4 + b] = uint8_t(uint32_t(value) >> (8 * b));
  return GscValueWord(offset);
}

uint32_t GscProgramWriter::AddFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return AddInt(int32_t(bits));
}

uint32_t GscProgramWriter::AddBytes(const void* bytes, size_t size) {
  const size_t offset = data_.size() / 4;
  const auto* p = static_cast<const uint8_t*>(bytes);
  data_.insert(data_.end(), p, p + size);
  data_.resize((data_.size() + 3) & ~size_t(3), 0);
  return GscValueWord(uint32_t(offset));
}

bool GscProgramWriter::Write(std::vector<uint8_t>* out, std::string* error) const {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error = reason;
    return false;
  };
  if (data_.size() / 4 > kOffsetLimit + 1) return fail("the data block is beyond the reach of a value word");
  SrdBlock code(kKt2TagGscCode);
  uint64_t code_bytes = 0;
  for (const auto& [id, stream] : entries_) {
    if (!stream.ok()) return fail("entry " + std::to_string(id) + " has a count that does not fit its field");
    code_bytes += 16 + stream.words().size() * 4 + 16;
    if (code_bytes > kBlockSizeLimit) return fail("the code block is larger than 4 GB");
    SrdBlock entry(kKt2TagGscEntry, WordBytes(stream.words()));
    entry.unread[1] = uint8_t(uint16_t(id) >> 8);  // header bytes 14-15: the entry id, big-endian
    entry.unread[2] = uint8_t(id);
    code.AddChild(std::move(entry));
  }
  SrdBlock top(top_tag_);
  top.AddChild(SrdBlock(kKt2TagGscHeader, header_));
  top.AddChild(std::move(code));
  if (write_data_) top.AddChild(SrdBlock(kKt2TagGscData, data_));
  if (top.GetTotalSize() > kBlockSizeLimit) return fail("the program is larger than 4 GB");

  out->clear();
  SrdBlock::FileHeader().AppendTo(out);
  top.AppendTo(out);
  SrdBlock::Terminator().AppendTo(out);
  return true;
}
