// The game's worst case for the sound library: 45 voices (32 sound effects, 8
// voices, 2 music streams and the rest) decoded from HCA and mixed for one
// 16.67 ms frame (800 frames at 48 kHz). The baseline is real time: counter
// "frame_fraction" = mixing time per frame / 16.67 ms, "core_fraction" the same
// in this thread's CPU time (goal: under 0.02 of one core).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bench_sound.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/hca_sound_source.h"
#include "sound/sound_library.h"

namespace {

constexpr int32_t kVoices = 45;
constexpr int32_t kFrameSamples = 800;  // one game frame at 48 kHz
constexpr double kFrameSeconds = 1.0 / 60.0;

// This thread's CPU time: on a busy machine the wall time also counts the time
// the thread waited for a core.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void BM_MixWorstCaseFrame(benchmark::State& state) {
  CriAtomExConfig config;
  config.max_virtual_voices = 64;
  if (!CriAtomExInitialize(&config)) return state.SkipWithError("library");
  CriAtomExStandardVoicePoolConfig pool;
  pool.num_voices = 64;
  pool.max_channels = 2;
  pool.max_sampling_rate = 48000;
  CriAtomExVoicePoolAllocateStandardVoicePool(&pool);
  // Stereo music and effects at 48 kHz, mono voices at 44.1 kHz (resampled).
  std::vector<std::vector<uint8_t>> streams;
  for (int32_t i = 0; i < 4; ++i) streams.push_back(q7bench::LoopingHcaStream(i < 2 ? 2 : 1, i < 3 ? 48000 : 44100, i));
  for (const auto& s : streams) {
    if (s.empty()) return state.SkipWithError("encoding");
  }
  std::vector<CriAtomExPlayer*> players;
  for (int32_t v = 0; v < kVoices; ++v) {
    CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
    const std::vector<uint8_t>& s = streams[static_cast<size_t>(v) % streams.size()];
    SoundTestVoice voice;
    HcaSourceOptions options;
    options.start_sample = v * 997;  // not all in step
    voice.source = HcaSoundSource::CreateFromMemory(s.data(), static_cast<uint32_t>(s.size()), options);
    voice.volume = 0.05f;
    voice.pitch_cents = static_cast<float>((v % 5) * 50 - 100);
    if (voice.source == nullptr || SoundStartTestVoices(player, &voice, 1, false) == kCriAtomExInvalidPlaybackId) {
      CriAtomExFinalize();
      return state.SkipWithError("voice");
    }
    CriAtomExPlayerSetPan3dAngle(player, static_cast<float>(v * 4 - 90));
    CriAtomExPlayerUpdateAll(player);
    players.push_back(player);
  }
  std::vector<float> out(2 * kFrameSamples);
  const double cpu_start = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    CriAtomExRender(out.data(), kFrameSamples);
    benchmark::DoNotOptimize(out.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_seconds = ThreadCpuSeconds() - cpu_start;
  const double per_frame = seconds / static_cast<double>(state.iterations());
  state.counters["frame_fraction"] = per_frame / kFrameSeconds;
  state.counters["core_fraction"] = cpu_seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
  state.counters["voices"] = kVoices;
  CriAtomExStatistics stats;
  CriAtomExGetStatistics(&stats);
  if (stats.active_voices != kVoices) state.SkipWithError("a voice ended");
  CriAtomExFinalize();
}
BENCHMARK(BM_MixWorstCaseFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
