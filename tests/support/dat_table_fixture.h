#pragma once
// Data tables of our writer for the table tests and the dat_table_fuzz seeds:
// built from their text form or a form, labels of one hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tables/data_table.h"
#include "tables/data_table_reader.h"
#include "tables/data_table_row.h"
#include "writers/dat_writer.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"

namespace dat_table_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes Build(const std::string& text) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

inline Bytes Build(const DatTableForm& form) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(DatWrite(form, &image, &error)) << error;
  return image;
}

inline uint32_t Hash(const std::string& s) { return KtStringHash(s.data(), s.size()); }

// Two different labels of one hash, found by trying pseudo-random eight-letter
// names (names that differ only in a few letters of a narrow alphabet never
// collide: the differences are too small to wrap around 32 bits).
inline std::string NumberedName(uint32_t n) {
  uint64_t x = n + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string name(8, 'a');
  for (char& c : name) {
    c = char('a' + x % 26);
    x /= 26;
  }
  return name;
}

inline std::pair<std::string, std::string> FindCollidingLabels() {
  std::vector<uint64_t> keys;
  for (uint32_t n = 0; n < 400000; ++n) keys.push_back(uint64_t{Hash(NumberedName(n))} << 32 | n);
  std::sort(keys.begin(), keys.end());
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if ((keys[i] >> 32) == (keys[i + 1] >> 32)) {
      return {NumberedName(uint32_t(keys[i])), NumberedName(uint32_t(keys[i + 1]))};
    }
  }
  ADD_FAILURE() << "no colliding names";
  return {"a", "b"};
}

// 2^blocks different labels of one hash: every two-byte block (a, b) may be
// replaced by (a - 1, b + 137) without changing the hash, because the block
// adds 137 × a + b to the running state.
inline std::vector<std::string> EqualHashLabels(int blocks) {
  std::vector<std::string> labels;
  for (uint32_t pick = 0; pick < (1u << blocks); ++pick) {
    std::string label;
    for (int k = 0; k < blocks; ++k) {
      const uint8_t a = static_cast<uint8_t>('B' + k), b = static_cast<uint8_t>('0' + k);
      const bool other = (pick >> k) & 1;
      label.push_back(static_cast<char>(other ? a - 1 : a));
      label.push_back(static_cast<char>(other ? b + 137 : b));
    }
    labels.push_back(label);
  }
  return labels;
}

// A table of one LABEL column "k" and a u16 row number "n", rows in the given order.
inline DatTableForm LabelTable(const std::vector<std::string>& labels) {
  DatTableForm form;
  form.columns = {{"k", "LABEL", 1}, {"n", "u16", 1}};
  for (size_t i = 0; i < labels.size(); ++i) form.rows.push_back({DatEscapeString(labels[i]), std::to_string(i)});
  return form;
}

}  // namespace dat_table_fixture
