// Late output buffers (underruns) of the sound library's output on SDL's dummy
// driver, which pulls the mix in real time as a device does: 20 voices of HCA
// streams (music, effects and voices) play for five seconds while 0 or N
// threads spin on every core. Counters: "underruns" in the run, "per_minute"
// scaled to a minute, "busy_threads". How many buffers go out late depends on
// the machine's load (this is why the tests do not count them): with the cores
// idle the figure should be 0; with every core busy it shows how much the
// mixing thread suffers from the scheduler.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio_output.h"
#include "bench_sound.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/hca_sound_source.h"
#include "sound/sound_library.h"

namespace {

constexpr int32_t kVoices = 20;
constexpr double kSeconds = 5.0;

void BM_OutputUnderrunsUnderLoad(benchmark::State& state) {
  const int32_t busy = state.range(0) == 0 ? 0 : int32_t(std::thread::hardware_concurrency());
  CriAtomExConfig config;
  config.max_virtual_voices = 64;
  if (!CriAtomExInitialize(&config)) return state.SkipWithError("library");
  CriAtomExStandardVoicePoolConfig pool;
  pool.num_voices = 64;
  pool.max_channels = 2;
  CriAtomExVoicePoolAllocateStandardVoicePool(&pool);
  const std::vector<uint8_t> streams[2] = {q7bench::LoopingHcaStream(2, 48000, 1), q7bench::LoopingHcaStream(1, 48000, 2)};
  for (int32_t v = 0; v < kVoices; ++v) {
    CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
    const std::vector<uint8_t>& s = streams[v % 2];
    SoundTestVoice voice;
    HcaSourceOptions options;
    options.start_sample = v * 997;
    options.loop = true;
    voice.source = HcaSoundSource::CreateFromMemory(s.data(), static_cast<uint32_t>(s.size()), options);
    voice.volume = 0.04f;
    if (voice.source == nullptr || SoundStartTestVoices(player, &voice, 1, false) == kCriAtomExInvalidPlaybackId) {
      CriAtomExFinalize();
      return state.SkipWithError("voice");
    }
  }
  for (auto _ : state) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int32_t i = 0; i < busy; ++i) {
      spinners.emplace_back([&stop] {
        uint64_t x = 1;
        while (!stop.load(std::memory_order_relaxed)) x = x * 6364136223846793005ull + 1;
        benchmark::DoNotOptimize(x);
      });
    }
    platform::AudioOutputOptions options;
    options.dummy_driver = true;
    if (!CriAtomExStartOutput(options)) {
      stop = true;
      for (std::thread& t : spinners) t.join();
      state.SkipWithError("no output");
      break;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    const int64_t underruns = CriAtomExGetOutputUnderruns();
    CriAtomExStopOutput();
    stop = true;
    for (std::thread& t : spinners) t.join();
    state.counters["underruns"] = double(underruns);
    state.counters["per_minute"] = double(underruns) * 60.0 / kSeconds;
  }
  state.counters["busy_threads"] = busy;
  CriAtomExFinalize();
}
BENCHMARK(BM_OutputUnderrunsUnderLoad)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
