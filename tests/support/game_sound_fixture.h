#pragma once
// The game's sound manager over the sound library with no audio output (what
// starts keeps playing until stopped), and cue sheets of short memory cues
// written by our own writer for it to load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "media/game_sound_manager.h"
#include "media/sound_server.h"
#include "sound/sound_system_glue.h"
#include "writers/acb_writer.h"
#include "writers/hca_encoder.h"

namespace q7test {

struct TestCue {
  uint32_t id;
  std::string name;
  bool loop = false;  // plays the looping waveform
  int64_t length_ms = -1;  // the cue's own length; -1: its waveform's
};

// A sheet named after its first cue: waveform 0 plays once, waveform 1 loops;
// both are `samples` long (480: 10 ms).
inline std::vector<uint8_t> WriteTestCueSheet(const std::vector<TestCue>& cues, size_t samples = 480) {
  AcbWriterSheet sheet;
  sheet.name = cues.empty() ? "EMPTY" : cues.front().name;
  std::vector<float> pcm(samples);
  for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = 0.2f * std::sin(6.2831853f * 440.0f * float(n) / 48000.0f);
  for (uint32_t w = 0; w < 2; ++w) {
    AcbWriterWaveform wave;
    wave.id = w;
    wave.loop = w == 1;
    EXPECT_TRUE(HcaEncode(pcm.data(), static_cast<int64_t>(pcm.size()), 1, 48000, HcaEncoderOptions{}, &wave.data));
    wave.channels = 1;
    wave.sampling_rate = 48000;
    wave.sample_count = static_cast<uint32_t>(pcm.size());
    wave.sample_count_given = true;
    sheet.waveforms.push_back(wave);
  }
  for (const TestCue& test_cue : cues) {
    AcbWriterCue cue;
    cue.id = test_cue.id;
    cue.name = test_cue.name;
    cue.kind = AcbWriterCueKind::kWaveform;
    cue.wave_id = test_cue.loop ? 1 : 0;
    cue.length_ms = test_cue.length_ms;
    sheet.cues.push_back(cue);
  }
  std::vector<uint8_t> acb, awb;
  std::string error;
  EXPECT_TRUE(AcbWrite(sheet, &acb, &awb, &error)) << error;
  return acb;
}

// The sound server the game sound manager's players link into.
inline KtSoundServer*& TestSoundServer() {
  static KtSoundServer* server = nullptr;
  return server;
}

// Starts the file system over `host_root`, the sound library with the game's
// sheet handles and voice pools, and a sound server (stepped by the test with
// SoundFrame); StopGameSound undoes it.
inline testing::AssertionResult StartGameSound(const std::string& host_root) {
  FileSystemSettings settings;
  settings.host_root = host_root.c_str();
  settings.cue_sheet_handle_count = GameSoundManager::kSheetCount;
  settings.voice_pools = kGameVoicePools;
  settings.voice_pool_count = kGameVoicePoolCount;
  SetFileSystemSettings(settings);
  if (!InitFileSystem()) return testing::AssertionFailure() << "the file system did not start";
  if (!InitSoundSystem()) return testing::AssertionFailure() << "the sound system did not start";
  if (TestSoundServer() == nullptr) TestSoundServer() = new KtSoundServer(1.0f);
  return testing::AssertionSuccess();
}

// The window thread's end of frame: every player pushes its changes and takes its state.
inline void SoundFrame() {
  if (KtSoundServer* server = TestSoundServer()) server->Update();
}

inline void StopGameSound() {
  GameSoundManager::Destroy();
  delete TestSoundServer();
  TestSoundServer() = nullptr;
  ShutdownSoundSystem();
  ShutdownFileSystem();
}

// Loads a test sheet into a sheet slot of the sound library.
inline testing::AssertionResult LoadTestCueSheet(int32_t slot, const std::vector<TestCue>& cues,
                                                 size_t samples = 480) {
  std::vector<uint8_t> acb = WriteTestCueSheet(cues, samples);
  if (LoadAcbData(slot, acb.data(), static_cast<int32_t>(acb.size()), nullptr) == nullptr)
    return testing::AssertionFailure() << "sheet slot " << slot << " did not load";
  return testing::AssertionSuccess();
}

}  // namespace q7test
