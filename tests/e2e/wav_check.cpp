// wav_check FILE MIN_SECONDS MIN_PEAK: the file is a 48 kHz stereo WAV of at
// least MIN_SECONDS whose loudest sample reaches MIN_PEAK. Used by the
// end-to-end tests on the game's --audio-out.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wav_check FILE MIN_SECONDS MIN_PEAK\n");
    return 2;
  }
  std::string bytes;
  if (platform::ReadWholeFile(argv[1], int64_t{1} << 31, &bytes) != platform::FileResult::kOk) {
    std::fprintf(stderr, "wav_check: cannot read %s\n", argv[1]);
    return 1;
  }
  WavFile wav;
  std::string error;
  if (wav.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error) != WavResult::kOk) {
    std::fprintf(stderr, "wav_check: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (wav.channels != 2 || wav.sample_rate != 48000) {
    std::fprintf(stderr, "wav_check: %d channels at %d Hz, expected 2 at 48000\n", wav.channels, wav.sample_rate);
    return 1;
  }
  const double seconds = double(wav.FrameCount()) / wav.sample_rate;
  float peak = 0.0f;
  for (float s : wav.samples) peak = std::fabs(s) > peak ? std::fabs(s) : peak;
  std::printf("wav_check: %.2f s, peak %.4f\n", seconds, peak);
  if (seconds < std::atof(argv[2])) {
    std::fprintf(stderr, "wav_check: %.2f s, expected at least %s\n", seconds, argv[2]);
    return 1;
  }
  if (peak < std::atof(argv[3])) {
    std::fprintf(stderr, "wav_check: peak %.4f, expected at least %s\n", peak, argv[3]);
    return 1;
  }
  return 0;
}
