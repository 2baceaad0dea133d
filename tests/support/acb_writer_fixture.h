#pragma once
// A cue sheet description for the ACB writer tests and the acb_file_fuzz and
// awb_bank_fuzz seeds, and the sheet and bank our writer makes of it. Checks
// are GoogleTest expectations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>
#include "writers/acb_writer.h"

namespace acb_writer_fixture {

using Bytes = std::vector<uint8_t>;

const char kDescription[] = R"(# Sample sheet
sheet BGM
version 0x01280200
acf_hash 00112233445566778899AABBCCDDEEFF
acf settings.acf
wave 0 title.hca stream loop channels=2 rate=48000 samples=480000
wave 1 field.hca stream rate=44100 samples=44100
wave 7 click.hca channels=1 rate=24000 samples=2400
wave 0x10 step.hca memory

cue 5 bgm_title sequence=sequential
  track wave=0
  track wave=1
  volume 0.8
  category 10
  category 0x20
  user title screen # not a comment
cue 2 se_click wave=7
  length 123
cue 9 se_step synth=random
  track wave=16 weight=30
  track wave=7 weight=70
cue 3 bgm_field   # default: polyphonic sequence
  track wave=1
)";

inline AcbWriterSheet Parse(const std::string& text) {
  AcbWriterSheet sheet;
  std::string error;
  EXPECT_TRUE(AcbParseDescription(text, &sheet, &error)) << error;
  return sheet;
}

// The sample with bytes for every wave (any bytes do for the writer).
inline AcbWriterSheet Sample() {
  AcbWriterSheet sheet = Parse(kDescription);
  for (AcbWriterWaveform& wave : sheet.waveforms) {
    wave.data.assign(100 + wave.id * 10, static_cast<uint8_t>(wave.id + 1));
    if (wave.channels == 0) wave.channels = 1;
    if (wave.sampling_rate == 0) wave.sampling_rate = 48000;
  }
  return sheet;
}

struct Built {
  Bytes acb;
  Bytes awb;
};

inline Built Write(const AcbWriterSheet& sheet) {
  Built out;
  std::string error;
  EXPECT_TRUE(AcbWrite(sheet, &out.acb, &out.awb, &error)) << error;
  return out;
}

}  // namespace acb_writer_fixture
