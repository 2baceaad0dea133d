#pragma once
// Archive entries for the CPK archive tests and the cpk_archive_fuzz seeds, and
// our writer's archive of them. Checks are GoogleTest expectations.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>
#include "writers/cpk_writer.h"

namespace cpk_archive_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes CpkPattern(size_t size, uint32_t seed) {
  Bytes bytes(size);
  std::mt19937 random(seed);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

inline CpkWriterEntry Entry(std::string path, Bytes data, int64_t id = -1) {
  CpkWriterEntry entry;
  entry.path = std::move(path);
  entry.data = std::move(data);
  entry.id = id;
  return entry;
}

// (String concatenation with a literal in front trips a false -Wrestrict in GCC 12.)
inline std::string Numbered(const char* prefix, int number) {
  std::string text(prefix);
  text += std::to_string(number);
  return text;
}

inline Bytes WriteCpk(const std::vector<CpkWriterEntry>& entries, const CpkWriterOptions& options = {}) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(CpkWrite(entries, options, &out, &error)) << error;
  return out;
}

}  // namespace cpk_archive_fixture
