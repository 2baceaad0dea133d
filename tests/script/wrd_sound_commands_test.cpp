// The sound and vibration commands as tables of small assembled scripts: the
// script state they record for a continued game (music, looping effects,
// shakes), the sound calls they make (recorded by a fake output), the
// fast-forward rule, the voice lookahead, and the shakes of the game cameras,
// the kinema layers and the trial cameras.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_sound_output.h"
#include "support/fake_call_log.h"
#include "trial/trial_controller.h"
#include "wrd_world_test_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace wrd_sound_commands_test {

namespace {

class RecordingSound : public WrdSoundOutput {
 public:
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) override {
    log.Note("PlayBgm %s %.2f %d %d", cue, volume, fade, flag);
    playing = cue;
  }
  void StopBgm(int32_t fade) override {
    log.Note("StopBgm %d", fade);
    playing.clear();
  }
  void PauseBgm(int32_t on) override { log.Note("PauseBgm %d", on); }
  void FadeBgmVolume(float volume, int32_t frames) override { log.Note("FadeBgmVolume %.2f %d", volume, frames); }
  bool IsBgmPlaying() override { return !playing.empty(); }
  const char* GetBgmName() override { return playing.empty() ? nullptr : playing.c_str(); }
  void PlaySe(const char* cue, float volume) override { log.Note("PlaySe %s %.2f", cue, volume); }
  void StopSe(const char* cue) override { log.Note("StopSe %s", cue); }
  bool IsLoopingSe(const char* cue) override { return looping.count(cue) != 0; }
  void PlayJingle(const char* cue, float volume) override { log.Note("PlayJingle %s %.2f", cue, volume); }
  void PlayVoice(const char* cue, float volume) override { log.Note("PlayVoice %s %.2f", cue, volume); }
  void PlayVoicePanned(const char* cue, float volume, float pan) override {
    log.Note("PlayVoicePanned %s %.2f %.1f", cue, volume, pan);
  }
  void PrepareVoice(const char* cue) override { log.Note("PrepareVoice %s", cue); }
  void StopAllVoices() override { log.Note("StopAllVoices"); }

  FakeCallLog log;
  std::string playing;
  std::set<std::string> looping = {"seRain", "seWind"};
};

class WrdSoundTest : public q7test::WrdWorldTest {
 public:
  void SetUp() override {
    WrdWorldTest::SetUp();
    sound_.log.ClearCalls();
    sound_.playing.clear();
    WrdSetSoundOutput(&sound_);
  }
  void TearDown() override {
    WrdSetSoundOutput(nullptr);
    WrdWorldTest::TearDown();
  }
  RecordingSound sound_;
};

using Calls = std::vector<std::string>;

struct Case {
  const char* name;
  std::string script;
  std::function<void(WrdSoundTest*)> before;
  int runs;  // to the code's end
  Calls calls;
  std::function<void(const WrdScriptState&, WrdScriptManager*)> check;
};

const auto kNothing = [](WrdSoundTest*) {};
const auto kNoCheck = [](const WrdScriptState&, WrdScriptManager*) {};

void Looping(WrdScriptState* s, int slot, int16_t id, const char* cue, float volume) {
  s->se_id[slot] = id;
  s->se_volume[slot] = volume;
  std::snprintf(s->se_cue[slot], sizeof(s->se_cue[slot]), "%s", cue);
}

TEST_F(WrdSoundTest, CommandsRecordTheirSoundAndCallTheSoundManager) {
  const Case cases[] = {
      // ---- BGM
      {"BGM starts the music, tells the adventure screen and records it",
       "BGM bgmHarbour vol50 fade30\n",
       [](WrdSoundTest* t) { t->manager_->CreateAdvUi(0); },
       1,
       {"PlayBgm bgmHarbour 0.50 30 0"},
       [](const WrdScriptState& s, WrdScriptManager* m) {
         EXPECT_EQ(s.bgm_id, 12);
         EXPECT_FLOAT_EQ(s.bgm_volume, 0.5f);
         EXPECT_STREQ(s.bgm_cue, "bgmHarbour");
         EXPECT_EQ(m->GetAdvUi()->GetWorldView().bgm, 12);
       }},
      {"BGM of the music playing does not restart it but records id and volume",
       "BGM bgmHarbour vol100 fade30\n",
       [](WrdSoundTest* t) { t->sound_.playing = "bgmHarbour"; },
       1,
       {},
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.bgm_id, 12);
         EXPECT_FLOAT_EQ(s.bgm_volume, 1.0f);
       }},
      {"BGM from field theme 5 to 84 keeps 5 playing and goes on in the same run",
       "BGM bgmFieldNight vol100 fade30\nPAL a b c d\n",
       [](WrdSoundTest* t) {
         t->sound_.playing = "bgmField";
         t->state_->bgm_id = 5;
       },
       1,
       {},
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.bgm_id, 84);
         EXPECT_STREQ(s.bgm_cue, "bgmFieldNight");
       }},
      {"BGM between the field themes starts the music when none plays",
       "BGM bgmFieldNight vol100 fade30\n",
       [](WrdSoundTest* t) { t->state_->bgm_id = 5; },
       1,
       {"PlayBgm bgmFieldNight 1.00 30 0"},
       kNoCheck},
      {"BgmStop stops the music and records none",
       "BGM BgmStop vol0 fade30\n",
       [](WrdSoundTest* t) { t->state_->bgm_id = 12; },
       1,
       {"StopBgm 30"},
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.bgm_id, -1); }},
      {"BgmChangeVolume fades and records the volume",
       "BGM BgmChangeVolume vol50 fade30\n",
       kNothing,
       1,
       {"FadeBgmVolume 0.50 30"},
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_FLOAT_EQ(s.bgm_volume, 0.5f); }},
      {"BgmPauseOn and BgmPauseOff",
       "BGM BgmPauseOn vol0 fade30\nBGM BgmPauseOff vol0 fade30\n",
       kNothing,
       2,
       {"PauseBgm 1", "PauseBgm 0"},
       kNoCheck},
      // ---- SE
      {"a one-shot SE plays and records no slot",
       "SE seDoor vol100\n",
       kNothing,
       1,
       {"PlaySe seDoor 1.00"},
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.se_id[0], -1); }},
      {"a one-shot SE is left out while fast-forwarding",
       "SE seDoor vol100\n",
       [](WrdSoundTest* t) { t->manager_->Story().speed_factor = 16.0f; },
       1,
       {},
       kNoCheck},
      {"... but plays at cancel speed",
       "SE seDoor vol100\n",
       [](WrdSoundTest* t) { t->manager_->Story().speed_factor = 6.0f; },
       1,
       {"PlaySe seDoor 1.00"},
       kNoCheck},
      {"... and with flag 157",
       "SE seDoor vol100\n",
       [](WrdSoundTest* t) {
         t->manager_->Story().speed_factor = 16.0f;
         t->state_->SetFlag(157, true);
       },
       1,
       {"PlaySe seDoor 1.00"},
       kNoCheck},
      {"... and while a trial controller is in another phase than 2",
       "SE seDoor vol100\n",
       [](WrdSoundTest* t) {
         t->manager_->Story().speed_factor = 16.0f;
         t->manager_->CreateTrialScene();
         t->manager_->GetTrialController()->phase = 1;
       },
       1,
       {"PlaySe seDoor 1.00"},
       kNoCheck},
      {"a looping SE always plays and takes the first free slot",
       "SE seRain vol50\n",
       [](WrdSoundTest* t) {
         t->manager_->Story().speed_factor = 16.0f;
         Looping(t->state_, 0, 33, "seWind", 1.0f);
       },
       1,
       {"PlaySe seRain 0.50"},
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.se_id[1], 32);
         EXPECT_STREQ(s.se_cue[1], "seRain");
         EXPECT_FLOAT_EQ(s.se_volume[1], 0.5f);
         EXPECT_EQ(s.se_id[2], -1);
       }},
      {"SE at volume 0 on a looping cue stops it and frees its slots",
       "SE seRain vol0\n",
       [](WrdSoundTest* t) {
         Looping(t->state_, 1, 32, "seRain", 0.5f);
         Looping(t->state_, 2, 33, "seWind", 0.5f);
       },
       1,
       {"StopSe seRain"},
       [](const WrdScriptState& s, WrdScriptManager*) {
         EXPECT_EQ(s.se_id[1], -1);
         EXPECT_STREQ(s.se_cue[1], "");
         EXPECT_EQ(s.se_id[2], 33);
       }},
      {"SE at volume 0 on a one-shot cue only stops it",
       "SE seDoor vol0\n",
       [](WrdSoundTest* t) { Looping(t->state_, 0, 31, "seDoor", 1.0f); },
       1,
       {"StopSe seDoor"},
       [](const WrdScriptState& s, WrdScriptManager*) { EXPECT_EQ(s.se_id[0], 31); }},
      {"a fifth looping SE plays but is not recorded",
       "SE seRain vol100\n",
       [](WrdSoundTest* t) {
         for (int i = 0; i < 4; ++i) Looping(t->state_, i, 33, "seWind", 1.0f);
       },
       1,
       {"PlaySe seRain 1.00"},
       [](const WrdScriptState& s, WrdScriptManager*) {
         for (int i = 0; i < 4; ++i) EXPECT_EQ(s.se_id[i], 33);
       }},
      // ---- JIN
      {"JIN plays at normal speed", "JIN jinWin vol100\n", kNothing, 1, {"PlayJingle jinWin 1.00"}, kNoCheck},
      {"JIN is left out at cancel speed",
       "JIN jinWin vol100\n",
       [](WrdSoundTest* t) { t->manager_->Story().speed_factor = 6.0f; },
       1,
       {},
       kNoCheck},
      // ---- VOI
      {"VOI on the left, remembered for the backlog",
       "VOI v_0001 VoiLeftVolDefault\n",
       kNothing,
       1,
       {"PlayVoicePanned v_0001 0.90 -1.0"},
       [](const WrdScriptState&, WrdScriptManager* m) { EXPECT_STREQ(m->Story().voice_name, "v_0001"); }},
      {"VOI, LOC, BTN, VOI prepares the second voice right after the first starts",
       "VOI v_0001 VoiCenter\nLOC 1\nBTN\nVOI v_0002 VoiRightVolLow\n",
       kNothing,
       3,
       {"PlayVoice v_0001 0.80", "PrepareVoice v_0002", "PlayVoicePanned v_0002 0.40 1.0"},
       kNoCheck},
      {"the lookahead stops at a jump",
       "VOI v_0001 VoiCenter\nJMP lab_End\nVOI v_0002 VoiCenter\nlabel lab_End\n",
       kNothing,
       2,
       {"PlayVoice v_0001 0.80"},
       kNoCheck},
      {"the lookahead does not prepare VoiceStop",
       "VOI v_0001 VoiCenter\nVOI VoiceStop VoiCenter\n",
       kNothing,
       2,
       {"PlayVoice v_0001 0.80", "StopAllVoices"},
       kNoCheck},
      {"VOI is left out above twice the speed, but remembered and the next prepared",
       "VOI v_0001 VoiCenter\nVOI v_0002 VoiCenter\n",
       [](WrdSoundTest* t) { t->manager_->Story().speed_factor = 6.0f; },
       2,
       {"PrepareVoice v_0002"},
       [](const WrdScriptState&, WrdScriptManager* m) { EXPECT_STREQ(m->Story().voice_name, "v_0002"); }},
      {"VoiceStop stops the voices and goes on",
       "VOI VoiceStop VoiCenter\nPAL a b c d\n",
       kNothing,
       1,
       {"StopAllVoices"},
       kNoCheck},
      {"ModCriminalset hands the voice to the trial",
       "VOI v_0100 ModCriminalset\n",
       [](WrdSoundTest* t) { t->manager_->CreateTrialScene(); },
       1,
       {},
       [](const WrdScriptState&, WrdScriptManager* m) {
         EXPECT_STREQ(SaibanManager::GetInstance()->GetStage().criminal_voice, "v_0100");
         EXPECT_STREQ(m->Story().voice_name, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(c.script);
    c.before(this);
    EXPECT_EQ(RunToEnd(), c.runs);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(sound_.log.Calls(), c.calls);
    c.check(*state_, manager_);
  }
}

TEST_F(WrdSoundTest, VibRecordsItsShakeAndShakesTheCameraOfTheScene) {
  struct VibCase {
    const char* name;
    const char* script;
    int32_t scene_kind;
    bool kinema;
    int32_t target;  // recorded at
    int32_t amplitude, duration;
  };
  const VibCase cases[] = {
      {"a game camera in exploration", "VIB CameraSide shake40 last30\n", 1, false, 2, 40, 30},
      {"duration 0 is endless", "VIB CameraMain shake40 0\n", 3, false, 0, 40, -1},
      {"a kinema target while flag 6 is clear only records", "VIB KineRight shake40 last30\n", 1, false, 5, 40, 30},
      {"a kinema target in the kinema presentation shakes its layer", "VIB KineLeft shake40 last30\n", 1, true, 3, 40,
       30},
      {"a trial camera", "VIB CameraSide shake40 last30\n", 2, false, 2, 40, 30},
      {"amplitude 0 stops the shake", "VIB CameraSide 0 last30\n", 1, false, 2, 0, 30},
  };
  for (const VibCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(c.script);
    state_->SetWork(2, static_cast<int16_t>(c.scene_kind));
    state_->SetFlag(6, c.kinema);
    manager_->CreateAdvUi(0);
    if (c.scene_kind == 2) manager_->CreateTrialScene();
    GameCamera* camera = CameraManager::GetInstance()->GetCamera(c.target);
    if (c.amplitude == 0) camera->StartShake(1.0f, 10);
    EXPECT_EQ(RunToEnd(), 1);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->shake_amplitude[c.target], c.amplitude);
    EXPECT_EQ(state_->shake_duration[c.target], c.duration);
    const AdvUiManager::WorldView& view = manager_->GetAdvUi()->GetWorldView();
    const float scaled = static_cast<float>(c.amplitude) / 160.0f;
    if (c.kinema) {
      EXPECT_EQ(view.shake_amplitude[c.target], c.amplitude);
      EXPECT_EQ(view.shake_duration[c.target], c.duration);
    } else if (c.target >= 3) {
      EXPECT_EQ(view.shake_amplitude[c.target], 0);
    } else if (c.scene_kind == 2) {
      const SaibanCamera* court = SaibanManager::GetInstance()->GetCamera(c.target);
      EXPECT_FLOAT_EQ(court->GetShakeAmplitude(), scaled);
      EXPECT_EQ(court->GetShakeFrames(), c.duration);
      EXPECT_FLOAT_EQ(camera->GetShakeAmplitude(), 0.0f);
    } else {
      // A stop lets the running shake die down over the frames.
      if (c.amplitude != 0) {
        EXPECT_FLOAT_EQ(camera->GetShakeAmplitude(), scaled);
      }
      EXPECT_EQ(camera->GetShakeFrames(), c.duration);
    }
  }
}

TEST_F(WrdSoundTest, VibWaitsWhileTheKinemaMoveHoldsIt) {
  Load("VIB CameraMain shake40 last30\n");
  state_->SetWork(2, 1);
  interpreter_->hold_countdown = 2;
  Run();
  EXPECT_EQ(Pc(), 0);
  EXPECT_EQ(state_->shake_amplitude[0], 0);
  RunToEnd();
  EXPECT_EQ(Pc(), CodeLength());
  EXPECT_EQ(state_->shake_amplitude[0], 40);
}

TEST_F(WrdSoundTest, NamesNoTableHoldsEndTheStoryWithAnError) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"BGM bgmUnknown vol100 fade30\n", "BGM: music \"bgmUnknown\" is in no bgm_label.dat"},
      {"SE seDoor volLoud\n", "SE: volume \"volLoud\" is in no sound_param_label.dat"},
      {"BGM bgmLongNameOverTheLimit vol100 fade30\n", "longer than the 15 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Load(c.script);
    RunToEnd();
    EXPECT_NE(Error().find(c.error), std::string::npos) << Error();
    EXPECT_TRUE(sound_.log.Calls().empty());
    interpreter_->ClearError();
  }
}

}  // namespace

}  // namespace wrd_sound_commands_test
