#pragma once
// Helpers shared by the tests of the archive formats: capturing the kit's
// messages, writing fuzz seed files, and damaging a table's data cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/cri_error.h"
#include "formats/utf_table.h"

// Collects the kit's messages while alive (and keeps them off the log).
class CriMessageCapture {
 public:
  CriMessageCapture() { CriErrorSetCallback(&CriMessageCapture::Receive, this); }
  ~CriMessageCapture() { CriErrorSetCallback(nullptr, nullptr); }
  CriMessageCapture(const CriMessageCapture&) = delete;
  CriMessageCapture& operator=(const CriMessageCapture&) = delete;

  const std::vector<std::string>& texts() const { return texts_; }
  bool Has(const std::string& text) const { return std::find(texts_.begin(), texts_.end(), text) != texts_.end(); }

 private:
  static void Receive(CriErrorSeverity, const char* text, void* user) {
    static_cast<CriMessageCapture*>(user)->texts_.push_back(text);
  }
  std::vector<std::string> texts_;
};

// Writes one seed file of a fuzz target's corpus into `folder`.
inline testing::AssertionResult WriteSeedFile(const std::string& folder, const std::string& name,
                                              const std::vector<uint8_t>& bytes) {
  const std::string path = folder + "/" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return testing::AssertionFailure() << path << ": cannot create";
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) return testing::AssertionFailure() << path << ": write error";
  return testing::AssertionSuccess();
}

// Points data cell `column` of row 0 of the table in `bytes` at cell `target`'s
// block (the offset; the cell keeps its own size).
inline void AliasBlock(std::vector<uint8_t>* bytes, uint32_t column, uint32_t target) {
  IndexedUtfTableView view(bytes->data(), bytes->size());
  ASSERT_TRUE(view.ok);
  uint8_t* cell = view.table.rows + view.rows[column];
  const uint8_t* from = view.table.rows + view.rows[target];
  std::memcpy(cell, from, 4);
}
