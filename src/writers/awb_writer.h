#pragma once
// Builds "AFS2" wave banks from a list of (ID, bytes): the little-endian header
// with its ascending ID table and position table, then each waveform at a start
// rounded up to the bank's alignment. Entries are sorted by ID (IDs must be
// unique), which is what the reader's bisection needs.
#include <cstdint>
#include <string>
#include <vector>

struct AwbWriterEntry {
  uint32_t id = 0;
  std::vector<uint8_t> data;
};

struct AwbWriterOptions {
  uint16_t alignment = 32;     // 0 is written as is (the reader takes it as 1)
  uint8_t id_width = 2;        // 2 or 4
  uint8_t position_width = 4;  // 2, 4 or 8
  uint8_t version = 1;
  bool crip_magic = false;  // "CRIP" instead of "AFS2"
};

// False with a one-line reason (duplicate IDs, an ID or a position too large
// for its width, a bad width).
bool AwbWrite(const std::vector<AwbWriterEntry>& entries, const AwbWriterOptions& options, std::vector<uint8_t>* out,
              std::string* error);

// The header bytes alone of a bank (what a cue sheet keeps of its stream bank).
std::vector<uint8_t> AwbHeaderOf(const std::vector<uint8_t>& bank);
