// Reads arbitrary bytes as a WAV file; what reads back is written again (16-bit
// and float) and must read back alike.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  WavFile wav;
  if (wav.Read(bytes.data(), bytes.size()) != WavResult::kOk) {
    if (!wav.samples.empty() || wav.channels != 0) std::abort();
    return 0;
  }
  if (wav.channels < 1 || wav.channels > 8 || wav.sample_rate < 1) std::abort();
  if (wav.samples.size() % size_t(wav.channels) != 0) std::abort();
  std::vector<uint8_t> out;
  if (!WavWrite(wav.samples.data(), wav.FrameCount(), wav.channels, wav.sample_rate, WavSampleFormat::kFloat32, &out))
    std::abort();
  WavFile again;
  // An empty data chunk leaves both sample vectors without storage: nothing to compare.
  if (again.Read(out.data(), out.size()) != WavResult::kOk || again.channels != wav.channels ||
      again.samples.size() != wav.samples.size() ||
      (!wav.samples.empty() &&
       std::memcmp(again.samples.data(), wav.samples.data(), wav.samples.size() * sizeof(float)) != 0))
    std::abort();
  std::vector<int16_t> ints;
  if (!wav.ToInt16(&ints) || !WavWriteInt16(ints.data(), wav.FrameCount(), wav.channels, wav.sample_rate, &out))
    std::abort();
  if (again.Read(out.data(), out.size()) != WavResult::kOk || again.FrameCount() != wav.FrameCount()) std::abort();
  return 0;
}
