// HCA decoding speed of a stereo 48 kHz stream made by our encoder: counter
// "x_realtime" = seconds of audio decoded per second on one core (goal 1500),
// and "vs_memcpy" = float output bytes per second against memcpy of the same
// bytes, measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_data.h"
#include "formats/hca_decoder.h"
#include "writers/hca_encoder.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kSeconds = 10;

// Music-like: a few drifting tones with overtones, a beat and some noise.
const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> stream = [] {
    const int64_t frames = int64_t(kRate) * kSeconds;
    std::vector<float> pcm(size_t(frames) * 2);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int64_t i = 0; i < frames; ++i) {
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
    std::vector<uint8_t> out;
    HcaEncode(pcm.data(), frames, 2, kRate, HcaEncoderOptions(), &out);
    return out;
  }();
  return stream;
}

// Decodes the whole stream once; false on any failure. `sink` keeps the output alive.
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

void BM_HcaDecodeStereo48k(benchmark::State& state) {
  const std::vector<uint8_t>& stream = Stream();
  if (stream.empty()) return state.SkipWithError("the encoder made no stream");
  HcaDecoder::InitializeLibrary();
  std::vector<uint8_t> work(size_t(HcaDecoder::WorkSize(2, false)));
  HcaDecoder* decoder = nullptr;
  if (HcaDecoder::Create(2, false, work.data(), int32_t(work.size()), &decoder) != kHcaOk) {
    return state.SkipWithError("no decoder");
  }
  alignas(64) float left[128], right[128];
  float* outputs[2] = {left, right};
  int64_t samples = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!DecodeOnce(decoder, stream, outputs, &samples)) return state.SkipWithError("decoding failed");
    benchmark::ClobberMemory();
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double audio_seconds = double(state.iterations()) * double(samples) / kRate;
  const double bytes = double(state.iterations()) * double(samples) * 2 * sizeof(float);
  q7bench::ReportDecodeRate(state, bytes, took.count(), q7bench::MemcpySecondsPerByte(size_t(samples) * 8, 1024));
  state.counters["x_realtime"] = audio_seconds / took.count();
  state.counters["Msamples/s"] = 1e-6 * double(state.iterations()) * double(samples) * 2 / took.count();
  state.counters["stream_kbps"] = double(stream.size()) * 8 / kSeconds / 1000;
  decoder->Destroy();
  HcaDecoder::FinalizeLibrary();
}
BENCHMARK(BM_HcaDecodeStereo48k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
