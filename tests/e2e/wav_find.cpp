// wav_find MIX PART MIN [SECONDS [FROM]]: looks for the sound of PART (a WAV,
// say one voice cue rendered alone; with SECONDS only its beginning, or the
// SECONDS from FROM on: the end of a voice that only a whole play holds) inside MIX
// (the game's --audio-out) and passes when, at the best offset, the
// normalised correlation of the two reaches MIN. Prints
// the best correlation and its time. Both files are mixed down to mono and
// brought to 12 kHz first; the search runs over every offset at once through
// an FFT, so a minute and a half of mix takes a fraction of a second.
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/wav_file.h"
#include "platform/file.h"

namespace {

constexpr int kTargetRate = 12000;

bool Load(const char* path, std::vector<double>* mono) {
  std::string bytes;
  if (platform::ReadWholeFile(path, int64_t{1} << 31, &bytes) != platform::FileResult::kOk) {
    std::fprintf(stderr, "wav_find: cannot read %s\n", path);
    return false;
  }
  WavFile wav;
  std::string error;
  if (wav.Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error) != WavResult::kOk) {
    std::fprintf(stderr, "wav_find: %s: %s\n", path, error.c_str());
    return false;
  }
  if (wav.channels < 1 || wav.sample_rate % kTargetRate != 0) {
    std::fprintf(stderr, "wav_find: %s: %d channels at %d Hz; a multiple of %d Hz is needed\n", path, wav.channels,
                 wav.sample_rate, kTargetRate);
    return false;
  }
  // Box filter and decimate: enough for speech, whose energy lies low.
  const size_t step = size_t(wav.sample_rate / kTargetRate);
  const size_t frames = wav.FrameCount();
  mono->assign(frames / step, 0.0);
  for (size_t f = 0; f + step <= frames; f += step) {
    double sum = 0.0;
    for (size_t k = 0; k < step; ++k) {
      for (int c = 0; c < wav.channels; ++c) sum += wav.samples[(f + k) * size_t(wav.channels) + size_t(c)];
    }
    (*mono)[f / step] = sum / double(step * size_t(wav.channels));
  }
  return true;
}

void Fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2.0 * M_PI / double(len) * (inverse ? 1.0 : -1.0);
    const std::complex<double> w_len(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= w_len;
      }
    }
  }
  if (inverse) {
    for (auto& x : a) x /= double(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: wav_find MIX PART MIN_CORRELATION [SECONDS [FROM]]\n");
    return 2;
  }
  std::vector<double> mix, part;
  if (!Load(argv[1], &mix) || !Load(argv[2], &part)) return 1;
  if (argc >= 5) {
    const double seconds = std::atof(argv[4]);
    const double from = argc == 6 ? std::atof(argv[5]) : 0.0;
    if (!(seconds > 0.0) || !(from >= 0.0) || (from + seconds) * kTargetRate > double(part.size())) {
      std::fprintf(stderr, "wav_find: %s is shorter than %s s from %.2f s\n", argv[2], argv[4], from);
      return 1;
    }
    part.erase(part.begin(), part.begin() + std::ptrdiff_t(from * kTargetRate));
    part.resize(size_t(seconds * kTargetRate));
  }
  if (part.empty() || mix.size() < part.size()) {
    std::fprintf(stderr, "wav_find: %s (%zu samples) is shorter than %s (%zu)\n", argv[1], mix.size(), argv[2],
                 part.size());
    return 1;
  }
  double part_energy = 0.0;
  for (double s : part) part_energy += s * s;
  if (part_energy <= 0.0) {
    std::fprintf(stderr, "wav_find: %s is silent\n", argv[2]);
    return 1;
  }
  size_t n = 1;
  while (n < mix.size() + part.size()) n <<= 1;
  std::vector<std::complex<double>> a(n), b(n);
  for (size_t i = 0; i < mix.size(); ++i) a[i] = mix[i];
  for (size_t i = 0; i < part.size(); ++i) b[i] = part[i];
  Fft(a, false);
  Fft(b, false);
  for (size_t i = 0; i < n; ++i) a[i] *= std::conj(b[i]);
  Fft(a, true);
  // Normalise by the mix's energy under the part at each offset (a running sum).
  double window = 0.0;
  for (size_t i = 0; i < part.size(); ++i) window += mix[i] * mix[i];
  double best = -1.0;
  size_t best_at = 0;
  for (size_t lag = 0; lag + part.size() <= mix.size(); ++lag) {
    if (lag > 0) {
      window += mix[lag + part.size() - 1] * mix[lag + part.size() - 1] - mix[lag - 1] * mix[lag - 1];
    }
    if (window <= part_energy * 1e-6) continue;  // silence matches nothing
    const double corr = a[lag].real() / std::sqrt(part_energy * window);
    if (corr > best) best = corr, best_at = lag;
  }
  const double need = std::atof(argv[3]);
  std::printf("wav_find: %s in %s: correlation %.3f at %.2f s\n", argv[2], argv[1], best,
              double(best_at) / kTargetRate);
  return best >= need ? 0 : 1;
}
