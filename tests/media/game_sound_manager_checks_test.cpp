// The sound manager's calls for the sound checkers, over the sound library
// with no audio output (what starts keeps playing until stopped): loaded
// effect cues, looping effects by handle, stops and pitch by cue name, voice
// cue names by number (with gaps), prepared voices that a play then starts,
// the voices' pause and speed, and the players' status text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "media/game_sound_manager.h"
#include "sound/sound_system_glue.h"
#include "support/temp_folder.h"
#include "writers/acb_writer.h"
#include "writers/hca_encoder.h"

namespace {

struct CueSpec {
  uint32_t id;
  const char* name;
  bool loop;
};

// A sheet of short memory cues; waveform 0 plays once, waveform 1 loops.
std::vector<uint8_t> Sheet(const std::vector<CueSpec>& cues) {
  AcbWriterSheet sheet;
  sheet.name = cues.front().name;
  std::vector<float> pcm(480);
  for (size_t n = 0; n < pcm.size(); ++n) pcm[n] = 0.2f * std::sin(6.2831853f * 440.0f * n / 48000.0f);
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
  for (const CueSpec& spec : cues) {
    AcbWriterCue cue;
    cue.id = spec.id;
    cue.name = spec.name;
    cue.kind = AcbWriterCueKind::kWaveform;
    cue.wave_id = spec.loop ? 1 : 0;
    sheet.cues.push_back(cue);
  }
  std::vector<uint8_t> acb, awb;
  std::string error;
  EXPECT_TRUE(AcbWrite(sheet, &acb, &awb, &error)) << error;
  return acb;
}

class GameSoundChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    FileSystemSettings settings;
    settings.host_root = folder_.text().c_str();
    settings.cue_sheet_handle_count = GameSoundManager::kSheetCount;
    settings.voice_pools = kGameVoicePools;
    settings.voice_pool_count = kGameVoicePoolCount;
    SetFileSystemSettings(settings);
    ASSERT_TRUE(InitFileSystem());
    ASSERT_TRUE(InitSoundSystem());
    Load(GameSoundManager::kSheetSe0, {{0, "Q7_SE_000", false}, {1, "Q7_SE_001", true}});
    Load(SoundBankTable::kFirstBankSheet + 1, {{0, "Q7_SE_100", false}});
    Load(GameSoundManager::kSheetVoice, {{2, "V_B_1", false}, {5, "v_a_2", false}, {9, "V_A_1", false}});
    Load(GameSoundManager::kSheetBgm, {{0, "bgm_a", true}});
    sound_ = GameSoundManager::GetInstance();
  }
  void TearDown() override {
    GameSoundManager::Destroy();
    ShutdownSoundSystem();
    ShutdownFileSystem();
  }
  void Load(int32_t sheet, const std::vector<CueSpec>& cues) {
    std::vector<uint8_t> acb = Sheet(cues);
    ASSERT_NE(LoadAcbData(sheet, acb.data(), static_cast<int32_t>(acb.size()), nullptr), nullptr);
  }

  q7test::TempFolder folder_{"q7_sound_checks"};
  GameSoundManager* sound_ = nullptr;
};

TEST_F(GameSoundChecksTest, EffectCuesLoadedLoopingStoppedAndPitchedByName) {
  for (const char* cue : {"Q7_SE_000", "Q7_SE_001", "Q7_SE_100"}) EXPECT_TRUE(sound_->IsSeCueLoaded(cue)) << cue;
  for (const char* cue : {"Q7_SE_200", "V_A_1", "bgm_a", "", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(sound_->IsSeCueLoaded(cue)) << (cue != nullptr ? cue : "(null)");
  }

  const int32_t once = sound_->PlaySe("Q7_SE_000", 1.0f);
  const int32_t loop = sound_->PlaySe("Q7_SE_001", 1.0f);
  const int32_t bank = sound_->PlaySe("Q7_SE_100", 1.0f);
  EXPECT_FALSE(sound_->IsSeLooping(once));
  EXPECT_TRUE(sound_->IsSeLooping(loop));
  EXPECT_FALSE(sound_->IsSeLooping(0));
  EXPECT_FALSE(sound_->IsSeLooping(loop + 100));
  sound_->SetSePitch("Q7_SE_001", 0.5f);  // must not disturb the playback
  sound_->SetSePitch("Q7_SE_001", 2.0f);
  EXPECT_TRUE(sound_->IsHandlePlaying(loop));

  // A stop by name reaches every player of that cue and no other.
  const int32_t again = sound_->PlaySe("Q7_SE_000", 1.0f);
  sound_->StopSe("Q7_SE_000");
  EXPECT_FALSE(sound_->IsHandlePlaying(once));
  EXPECT_FALSE(sound_->IsHandlePlaying(again));
  EXPECT_FALSE(sound_->IsSePlaying("Q7_SE_000"));
  EXPECT_TRUE(sound_->IsSePlaying("Q7_SE_001"));
  EXPECT_TRUE(sound_->IsHandlePlaying(bank));
  EXPECT_FALSE(sound_->IsSeLooping(loop + 1000));
  sound_->StopAllSe();
  EXPECT_FALSE(sound_->IsSeLooping(loop));  // no player holds it any more
}

TEST_F(GameSoundChecksTest, VoiceNamesPreparedVoicesPauseAndSpeed) {
  std::vector<std::string> named;
  for (int32_t n = -1; n < 16; ++n) {
    if (const char* name = sound_->GetVoiceCueName(n)) named.push_back(std::to_string(n) + name);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"2V_B_1", "5v_a_2", "9V_A_1"}));

  sound_->PrepareVoice("V_A_1");
  sound_->PrepareVoice("V_A_1");  // already prepared: no second player
  sound_->PrepareVoice("Q7_SE_000");  // no voice cue
  EXPECT_TRUE(sound_->IsVoicePrepared("V_A_1"));
  EXPECT_FALSE(sound_->IsVoicePlaying("V_A_1"));
  char status[512];
  sound_->DrawPlayerStatus(status, sizeof status);
  EXPECT_NE(std::string(status).find("VoicePlayer0: "), std::string::npos) << status;
  EXPECT_EQ(std::string(status).find("VoicePlayer1: STOP    "), std::string(status).find("VoicePlayer1: "));
  EXPECT_EQ(std::string(status).find("VoicePlayer0: STOP    "), std::string::npos) << status;

  // The play starts the prepared player rather than a second one.
  const int32_t handle = sound_->PlayVoice("V_A_1", 1.0f);
  EXPECT_NE(handle, 0);
  EXPECT_TRUE(sound_->IsVoicePlaying("V_A_1"));
  EXPECT_FALSE(sound_->IsVoicePrepared("V_A_1"));
  const int32_t other = sound_->PlayVoice("V_B_1", 1.0f);
  sound_->PauseAllVoices(1);
  sound_->PauseAllVoices(0);
  sound_->SetVoiceSpeed(0.5f);
  EXPECT_FLOAT_EQ(sound_->GetVoiceSpeed(), 0.5f);
  sound_->SetVoiceSpeed(0.0f);  // refused
  EXPECT_FLOAT_EQ(sound_->GetVoiceSpeed(), 0.5f);
  sound_->StopVoice("V_A_1");
  EXPECT_FALSE(sound_->IsHandlePlaying(handle));
  EXPECT_TRUE(sound_->IsHandlePlaying(other));

  sound_->PlayBgm("bgm_a", 1.0f, 0, 0);
  sound_->FadeBgmVolume(0.0f, 30);
  EXPECT_FLOAT_EQ(sound_->GetBgmFadeVolume(), 0.0f);
}

}  // namespace
