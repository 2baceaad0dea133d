#pragma once
// Music visualiser files (formats/vis_file.h): from and to a text form
// (q7tool vis build / dump, which round-trip byte for byte), and made from a
// WAV file (q7tool vis make). The text form, one statement a line, '#'
// starts a comment:
//
//   kind float                 # or "packed"
//   loop 0 96000               # loop start and length in samples (0 0: none; optional)
//   frame 256 128 0 0 0 0 0 0  # the eight stored values of one frame
//
// Float frames hold the stored floats (256 is a full bar; a value that is not
// finite is written as bits:XXXXXXXX); packed frames whole numbers 0 to 63.
// The frame count is the number of frame lines.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/vis_file.h"

struct WavFile;

struct VisDocument {
  bool packed = false;
  uint32_t loop_start = 0;
  uint32_t loop_length = 0;
  // kVisLevelCount stored values a frame, frame after frame.
  std::vector<float> values;

  uint32_t FrameCount() const { return uint32_t(values.size() / kVisLevelCount); }
};

bool VisFromText(const std::string& text, VisDocument* out, std::string* error);
std::string VisToText(const VisDocument& document);
// A file's document; refused (one line) as VisCheckFile refuses it.
bool VisFromFile(const uint8_t* bytes, size_t size, VisDocument* out, std::string* error);
// The file's bytes. Packed values are rounded and limited to 0-63.
std::vector<uint8_t> VisWrite(const VisDocument& document);

// Our own measure of a sound's eight bars, one frame per 1/60 s (the frame
// count covers every sample): the channels are mixed to mono, and for each
// frame's samples, under a Hann window, the amplitude at eight frequencies
// spaced evenly in octaves from 80 Hz to 8 kHz (at most 0.45 of the rate) is
// taken with the Goertzel filter; a bar is that amplitude on a 48 dB scale
// below full scale (-48 dB and less: 0; a full-scale sine: 1). Packed frames
// store the levels x 63, float frames x 256.
bool VisMakeFromWav(const WavFile& wav, bool packed, uint32_t loop_start, uint32_t loop_length, VisDocument* out,
                    std::string* error);
