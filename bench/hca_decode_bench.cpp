// HCA decoding speed of stereo 48 kHz streams made by our encoder at the
// default quality: counter "x_realtime" = seconds of audio decoded per second on
// one core (goal 1500, for every kind of content), and "vs_memcpy" = float
// output bytes per second against memcpy of the same bytes, measured in the
// same run. The work grows with the bands that code to something, so the
// content ranges from sparse to dense:
//   simple: a few drifting tones and a beat (most high bands code to nothing);
//   pink:   pink noise, energy in every band at once;
//   music:  a mix of tones over the whole spectrum (all 128 bands), chords that
//           change, noise bursts and a hi-hat.
// "nonzero_values" is the mean count of the 128 spectral values per channel and
// subframe that decode to something (the simple stream leaves a third empty,
// the dense ones a quarter or less, spread over every band), so that the runs
// can be compared. "x_realtime_cpu" divides by the thread's CPU time instead of
// the wall time: the figure of one core when other work shares the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>
#include <vector>

#include "bench_data.h"
#include "formats/hca_decoder.h"
#include "writers/hca_encoder.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 10;
constexpr int64_t kFrames = int64_t(kRate) * kSeconds;

enum Content : int { kSimple, kPink, kMusic };
const char* const kContentNames[] = {"simple", "pink", "music"};

std::vector<float> SimplePcm() {
  std::vector<float> pcm(size_t(kFrames) * 2);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int64_t i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    double left = 0, right = 0;
    for (int k = 1; k <= 6; ++k) {
      const double f = 110.0 * k * (1 + 0.01 * std::sin(t * 0.7 * k));
      left += std::sin(2 * M_PI * f * t) * 0.3 / k;
      right += std::sin(2 * M_PI * f * 1.5 * t + k) * 0.3 / k;
    }
    const double beat = std::exp(-20.0 * std::fmod(t, 0.5));
    left += beat * 0.2 * noise(random);
    right += beat * 0.2 * noise(random) + 0.01 * noise(random);
    pcm[size_t(i) * 2] = float(left * 0.5);
    pcm[size_t(i) * 2 + 1] = float(right * 0.5);
  }
  return pcm;
}

// Pink noise per channel (Paul Kellet's filter over white noise), about -10 dBFS.
std::vector<float> PinkPcm() {
  std::vector<float> pcm(size_t(kFrames) * 2);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> white(-1.0f, 1.0f);
  for (int32_t c = 0; c < 2; ++c) {
    q7bench::PinkFilter pink;
    for (int64_t i = 0; i < kFrames; ++i) {
      pcm[size_t(i) * 2 + size_t(c)] = float(pink.Next(white(random)));
    }
  }
  return pcm;
}

// Partials in every one of the 128 bands (187.5 Hz each), louder low, with
// chords changing every half second, noise bursts on the beat and a hi-hat.
std::vector<float> MusicPcm() {
  std::vector<float> pcm(size_t(kFrames) * 2);
  std::mt19937 random(13);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  constexpr int kPartials = 384;
  double frequency[kPartials], amplitude[kPartials], phase[kPartials];
  for (int k = 0; k < kPartials; ++k) {
    frequency[k] = 60.0 + (23900.0 - 60.0) * (k + 0.5 * noise(random) + 0.5) / kPartials;
    // Falls off gently: the top bands stay above the coder's noise floor.
    amplitude[k] = 0.012 / std::pow(1.0 + frequency[k] / 2000.0, 0.3);
    phase[k] = M_PI * noise(random);
  }
  for (int64_t i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    const int chord = int(t * 2.0);
    double left = 0, right = 0;
    for (int k = 0; k < kPartials; ++k) {
      // Each chord lifts a different third of the partials.
      const double lift = (k + chord) % 3 == 0 ? 2.0 : 1.0;
      const double s = std::sin(2 * M_PI * frequency[k] * t + phase[k]) * amplitude[k] * lift;
      left += s * (k % 2 == 0 ? 1.0 : 0.6);
      right += s * (k % 2 == 0 ? 0.6 : 1.0);
    }
    const double beat = std::exp(-12.0 * std::fmod(t, 0.5));
    const double hat = std::exp(-60.0 * std::fmod(t + 0.25, 0.25));
    // A little hiss under everything, as recordings have.
    left += beat * 0.15 * noise(random) + hat * 0.05 * noise(random) + 0.003 * noise(random);
    right += beat * 0.15 * noise(random) + hat * 0.05 * noise(random) + 0.003 * noise(random);
    pcm[size_t(i) * 2] = float(left);
    pcm[size_t(i) * 2 + 1] = float(right);
  }
  return pcm;
}

const std::vector<uint8_t>& Stream(int content) {
  static std::vector<uint8_t> streams[3];
  static bool made[3] = {};
  if (!made[content]) {
    const std::vector<float> pcm = content == kSimple ? SimplePcm() : content == kPink ? PinkPcm() : MusicPcm();
    HcaEncode(pcm.data(), kFrames, 2, kRate, HcaEncoderOptions(), &streams[content]);
    made[content] = true;
  }
  return streams[content];
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// Decodes the whole stream once; false on any failure.
bool DecodeOnce(HcaDecoder* decoder, const std::vector<uint8_t>& stream, float* const* outputs, int64_t* samples) {
  decoder->Reset();
  int32_t used = 0;
  if (decoder->DecodeHeader(stream.data(), int32_t(stream.size()), nullptr, 0, &used) != kHcaOk) return false;
  size_t at = size_t(used);
  int64_t total = 0;
  for (;;) {
    if (decoder->NeedsBlock()) {
      if (at >= stream.size()) break;
      if (decoder->SetBlock(stream.data() + at, int32_t(stream.size() - at), nullptr, 0, &used) != kHcaOk) return false;
      at += size_t(used);
    }
    int32_t written = 0;
    if (decoder->DecodeFloat(outputs, 2, 128, &written) != kHcaOk) return false;
    benchmark::DoNotOptimize(outputs[0][written > 0 ? written - 1 : 0]);
    total += written;
  }
  *samples = total;
  return true;
}

// Mean spectral values per channel and subframe that are not zero.
double NonzeroValues(HcaDecoder* decoder, const std::vector<uint8_t>& stream) {
  decoder->Reset();
  int32_t used = 0;
  if (decoder->DecodeHeader(stream.data(), int32_t(stream.size()), nullptr, 0, &used) != kHcaOk) return 0.0;
  size_t at = size_t(used);
  alignas(64) float left[128], right[128];
  float* outputs[2] = {left, right};
  int64_t coded = 0, counted = 0;
  while (at < stream.size()) {
    if (decoder->SetBlock(stream.data() + at, int32_t(stream.size() - at), nullptr, 0, &used) != kHcaOk) break;
    at += size_t(used);
    int32_t written = 0;
    while (decoder->DecodeSpectrum(outputs, 2, 128, &written) == kHcaOk && written > 0) {
      for (float* plane : outputs) {
        for (int32_t j = 0; j < 128; ++j) coded += plane[j] != 0.0f ? 1 : 0;
        ++counted;
      }
      if (decoder->NeedsBlock()) break;
    }
  }
  return counted > 0 ? double(coded) / double(counted) : 0.0;
}

void BM_HcaDecodeStereo48k(benchmark::State& state) {
  const int content = int(state.range(0));
  state.SetLabel(kContentNames[content]);
  const std::vector<uint8_t>& stream = Stream(content);
  if (stream.empty()) return state.SkipWithError("the encoder made no stream");
  HcaDecoder::InitializeLibrary();
  std::vector<uint8_t> work(size_t(HcaDecoder::WorkSize(2, false)));
  HcaDecoder* decoder = nullptr;
  if (HcaDecoder::Create(2, false, work.data(), int32_t(work.size()), &decoder) != kHcaOk) {
    HcaDecoder::FinalizeLibrary();
    return state.SkipWithError("no decoder");
  }
  const double nonzero_values = NonzeroValues(decoder, stream);
  alignas(64) float left[128], right[128];
  float* outputs[2] = {left, right};
  int64_t samples = 0;
  const double cpu_start = ThreadSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!DecodeOnce(decoder, stream, outputs, &samples)) {
      state.SkipWithError("decoding failed");
      break;
    }
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double audio_seconds = double(state.iterations()) * double(samples) / kRate;
  const double bytes = double(state.iterations()) * double(samples) * 2 * sizeof(float);
  q7bench::ReportDecodeRate(state, bytes, took.count(), q7bench::MemcpySecondsPerByte(size_t(samples) * 8, 1024));
  state.counters["x_realtime"] = audio_seconds / took.count();
  state.counters["Msamples/s"] = 1e-6 * double(state.iterations()) * double(samples) * 2 / took.count();
  state.counters["stream_kbps"] = double(stream.size()) * 8 / kSeconds / 1000;
  state.counters["nonzero_values"] = nonzero_values;
  state.counters["x_realtime_cpu"] = audio_seconds / (ThreadSeconds() - cpu_start);
  decoder->Destroy();
  HcaDecoder::FinalizeLibrary();
}
BENCHMARK(BM_HcaDecodeStereo48k)->DenseRange(kSimple, kMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
