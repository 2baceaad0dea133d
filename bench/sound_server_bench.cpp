// The game's sound players under a busy frame: 42 players (32 sound effects,
// 8 voices, 2 music channels) of looping cues from cue sheets our writer made,
// each given a new volume every frame; one frame is the sound server's update
// (one push per changed value, the state of every player) plus mixing one
// 16.67 ms frame (800 frames at 48 kHz). The baseline is real time:
// "core_fraction" = this thread's CPU time per frame / 16.67 ms (goal: under
// 0.05 of one core), "update_fraction" the server's update alone, and
// "frame_fraction" the wall time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_sound.h"
#include "files/file_system_glue.h"
#include "media/sound_player.h"
#include "media/sound_server.h"
#include "sound/cri_atom_ex.h"
#include "sound/sound_system_glue.h"
#include "writers/acb_writer.h"

namespace {

constexpr int32_t kEffects = 32, kVoices = 8, kMusic = 2;
constexpr int32_t kPlayers = kEffects + kVoices + kMusic;
constexpr int32_t kFrameSamples = 800;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kSheet = 3;
enum Cue : int32_t { kEffectCue = 1, kVoiceCue = 2, kMusicCue = 3 };

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Stereo effects and music at 48 kHz, mono voices at 44.1 kHz, each looping.
bool WriteSheet(std::vector<uint8_t>* acb) {
  AcbWriterSheet sheet;
  sheet.name = "BENCH";
  const struct {
    Cue cue;
    int32_t channels, rate;
  } kinds[] = {{kEffectCue, 2, 48000}, {kVoiceCue, 1, 44100}, {kMusicCue, 2, 48000}};
  for (const auto& kind : kinds) {
    AcbWriterWaveform wave;
    wave.id = static_cast<uint32_t>(kind.cue);
    wave.data = q7bench::LoopingHcaStream(kind.channels, kind.rate, wave.id);
    if (wave.data.empty()) return false;
    wave.loop = true;
    wave.channels = static_cast<uint8_t>(kind.channels);
    wave.sampling_rate = static_cast<uint16_t>(kind.rate);
    wave.sample_count = static_cast<uint32_t>(kind.rate * 2);
    wave.sample_count_given = true;
    sheet.waveforms.push_back(wave);
    AcbWriterCue cue;
    cue.id = wave.id;
    cue.name = "cue" + std::to_string(wave.id);
    cue.kind = AcbWriterCueKind::kWaveform;
    cue.wave_id = wave.id;
    sheet.cues.push_back(cue);
  }
  std::vector<uint8_t> awb;
  std::string error;
  return AcbWrite(sheet, acb, &awb, &error);
}

void BM_SoundServerFrame(benchmark::State& state) {
  FileSystemSettings settings;
  settings.host_root = ".";
  settings.cue_sheet_handle_count = 8;
  settings.voice_pools = kGameVoicePools;
  settings.voice_pool_count = kGameVoicePoolCount;
  SetFileSystemSettings(settings);
  if (!InitFileSystem() || !InitSoundSystem()) return state.SkipWithError("the sound system did not start");
  std::vector<uint8_t> acb;
  if (!WriteSheet(&acb) || LoadAcbData(kSheet, acb.data(), static_cast<int32_t>(acb.size()), nullptr) == nullptr)
    return state.SkipWithError("the cue sheet");
  {
    KtSoundServer server(1.0f);
    std::vector<std::unique_ptr<KtSoundPlayer>> players;
    for (int32_t i = 0; i < kPlayers; ++i) {
      const Cue cue = i < kEffects ? kEffectCue : (i < kEffects + kVoices ? kVoiceCue : kMusicCue);
      const int32_t flags = i >= kEffects + kVoices ? KtSoundPlayer::kFader : (i >= 24 && i < kEffects ? KtSoundPlayer::kPositional : 0);
      players.push_back(std::make_unique<KtSoundPlayer>(&server.players(), "BenchPlayer", flags));
      players.back()->SetVolume(0.02f);
      players.back()->SetPan(static_cast<float>(i % 9) / 4.0f - 1.0f);
      if (players.back()->Start(kSheet, cue) < 0) return state.SkipWithError("a player did not start");
    }
    std::vector<float> out(2 * kFrameSamples);
    server.Update();
    CriAtomExRender(out.data(), kFrameSamples);
    CriAtomExStatistics stats;
    CriAtomExGetStatistics(&stats);
    if (stats.voices_refused != 0 || stats.active_voices != kPlayers)
      return state.SkipWithError("not every player got a voice");

    int64_t frame = 0;
    double update_cpu = 0.0;
    const double cpu_start = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
      const float volume = 0.02f + 0.001f * static_cast<float>(frame++ % 8);
      for (auto& player : players) player->SetVolume(volume);
      const double before = ThreadCpuSeconds();
      server.Update();
      update_cpu += ThreadCpuSeconds() - before;
      CriAtomExRender(out.data(), kFrameSamples);
      benchmark::DoNotOptimize(out.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    state.counters["frame_fraction"] = seconds / frames / kFrameSeconds;
    state.counters["core_fraction"] = (ThreadCpuSeconds() - cpu_start) / frames / kFrameSeconds;
    state.counters["update_fraction"] = update_cpu / frames / kFrameSeconds;
    state.counters["players"] = kPlayers;
    int32_t playing = 0;
    for (auto& player : players) playing += player->GetState() == KtSoundPlayer::kPlaying ? 1 : 0;
    if (playing != kPlayers) state.SkipWithError("a player stopped playing");
  }
  ShutdownSoundSystem();
  ShutdownFileSystem();
}
BENCHMARK(BM_SoundServerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
