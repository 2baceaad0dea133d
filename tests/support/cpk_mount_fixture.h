#pragma once
// Archives for the CPK mount tests and the cpk_mount_fuzz seeds: three entries
// in groups, written by our writer with any options. Checks are GoogleTest
// expectations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include "writers/cpk_writer.h"

namespace cpk_mount_fixture {

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::vector<CpkWriterEntry> Entries() {
  std::vector<CpkWriterEntry> entries(3);
  entries[0].path = "DIR/FILE.BIN";
  entries[0].data = Bytes("first entry");
  entries[0].id = 1;
  entries[0].group = "g";
  entries[0].attribute = "a";
  entries[1].path = "top.bin";
  entries[1].data = std::vector<uint8_t>(5000, 0x42);
  entries[1].id = 2;
  entries[1].group = "g";
  entries[1].attribute = "a";
  entries[2].path = "other/sub/third.dat";
  entries[2].data = Bytes("third");
  entries[2].id = 3;
  return entries;
}

inline std::vector<uint8_t> Archive(const CpkWriterOptions& options, std::vector<CpkWriterEntry> entries = Entries()) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(CpkWrite(entries, options, &out, &error)) << error;
  return out;
}

// TOC, DataL/DataH ITOC and GTOC (and an ETOC, which the mount never reads).
inline CpkWriterOptions FullOptions() {
  CpkWriterOptions options;
  options.id_table = CpkIdTable::kDataLH;
  options.gtoc = true;
  options.etoc = true;
  return options;
}

}  // namespace cpk_mount_fixture
