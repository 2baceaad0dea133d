#pragma once
// The scrum debate's tests: its data built in code, the HUD, cut-in, sound
// and courtroom calls recorded, the pad scripted through the input manager.
#include <string>
#include <vector>

#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "save/save_table_fixture.h"
#include "tables/trial_tables.h"
#include "trial/debate_statement_record.h"
#include "trial/fake_statement_sprites.h"
#include "trial/scrum_debate.h"
#include "trial/scrum_debate_court.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace q7test {

// Named apart from the nonstop debate fixture's CallLog: both can share a chunk.
using ScrumCallLog = std::vector<std::string>;

class ScrumHud final : public TrialHudLink {
 public:
  explicit ScrumHud(ScrumCallLog& log) : log_(log) {}
  int32_t DebateControl(int32_t mode) override { return Log("control", mode), 1; }
  void ScrumCommand(int32_t n) override { Log("scrum", n); }
  int32_t IsScrumIdle() override { return idle; }
  int32_t IsScrumFailed() override { return failed; }
  void SetScrumPushButton(int32_t button) override { Log("button", button); }
  void ShowScrumPushResult(int32_t ok) override { Log("press", ok); }
  void SetScrumSlide(float percent) override { slide = percent; }
  void SetScrumJetEffect(int32_t side, int32_t kind) override { Log("jet", side * 10 + kind); }
  void SetTimerValue(int32_t frames) override { Log("timer", frames); }

  int32_t idle = 1, failed = 0;
  float slide = -1.0f;

 private:
  void Log(const char* what, int32_t n) { log_.push_back(std::string(what) + " " + std::to_string(n)); }
  ScrumCallLog& log_;
};

class ScrumCutin final : public TrialCutinLink {
 public:
  explicit ScrumCutin(ScrumCallLog& log) : log_(log) {}
  void StartCutinCommand(int32_t type) override { log_.push_back("start cutin " + std::to_string(type)); }
  int32_t IsStartCutinState(int32_t /*query*/) override { return ready; }
  void SetCutinCommand(int32_t variant, int32_t command) override {
    log_.push_back("cutin " + std::to_string(variant) + "/" + std::to_string(command));
  }
  int32_t IsCutinReady() override { return ready; }
  int32_t IsCutinDone() override { return ready; }
  int32_t IsCutinFailed() override { return failed; }

  int32_t ready = 1, failed = 0;

 private:
  ScrumCallLog& log_;
};

class ScrumSound final : public TrialSoundCalls {
 public:
  void PlaySe(const char* cue) override { played.emplace_back(cue); }
  std::vector<std::string> played;
};

// Fades take a few frames; draws take the low end.
class ScrumCourt final : public ScrumDebateCourt {
 public:
  explicit ScrumCourt(ScrumCallLog& log) : log_(log) {}
  void StartCamera(int32_t view, int32_t pattern, int32_t character, int32_t /*blend*/) override {
    cameras.push_back({view, pattern, character});
  }
  void ShakeCamera(int32_t /*view*/, int32_t frames, float amplitude) override {
    shakes.push_back({frames, amplitude});
  }
  void SetSpeed(float factor) override { speed = factor; }
  void StartStandPerformance(int32_t n) override { log_.push_back("performance " + std::to_string(n)); }
  void FadeIn(float /*speed*/) override { log_.push_back("fade in"); }
  void FadeOut(float /*speed*/) override {
    log_.push_back("fade out");
    fading = 3;
  }
  int32_t IsFading() override { return fading > 0 ? (--fading, 1) : 0; }
  void FlashColor(float r, float /*g*/, float b, float /*a*/) override {
    log_.push_back(r > 0.0f ? "flash red" : b > 0.0f ? "flash blue" : "flash");
  }
  void ClearCrash() override { log_.push_back("crash clear"); }
  void StartCrash(int32_t pattern, float x, float y) override {
    log_.push_back("crash " + std::to_string(pattern) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  }
  void SetViewLook(int32_t view, int32_t type, const char* block) override {
    log_.push_back("look " + std::to_string(view) + "/" + std::to_string(type) + " " + (block ? block : "-"));
  }
  void SetCharacterShading(float /*a*/, float b, float /*c*/, float /*d*/) override {
    log_.push_back("shading " + std::to_string(int(b)));
  }
  void EnterConcentrationView() override { log_.push_back("enter view"); }
  void LeaveConcentrationView() override { log_.push_back("leave view"); }
  void PlayVibration(const char* name) override { log_.push_back(std::string("vibration ") + name); }

  struct Camera {
    int32_t view, pattern, character;
  };
  struct Shake {
    int32_t frames;
    float amplitude;
  };
  std::vector<Camera> cameras;
  std::vector<Shake> shakes;
  float speed = -1.0f;
  int32_t fading = 0;

 private:
  ScrumCallLog& log_;
};

class ScrumDebateTest : public SaveTableTest {
 protected:
  // Face buttons of the prompts (0-3) on the pad.
  static constexpr uint32_t kButtonMask[4] = {0x20, 0x40, 0x80, 0x10};

  void SetUp() override {
    SaveTableTest::SetUp();
    Load(SkillTable::Get(resident_), 2, {{"DUET", 1}, {"RIGHT_BRAIN", 2}});
    input = PadInputManager::Create();
    input->SetPad(&pad);
    for (int32_t r = 0; r < ScrumDebateData::kRounds; ++r) {
      data.rounds[r] = {2, 2, 300.0f, 2000 + r, 3};
    }
    for (int32_t p = 0; p < ScrumDebateData::kPrompts; ++p) data.prompts[p] = {p % 4, 2, 2, 1000.0f, 1000.0f};
    data.timeLimit = 3600;
    MakeDebateStatementText(u"ABC", kDebateTagPlain, kDebateTagPlain, 0, &text);
    record.lifetime = 30;
    statement = {11, 30, 900, 4, &text, &record};
  }

  void TearDown() override {
    input->SetPad(nullptr);
    PadInputManager::Destroy();
    SaveTableTest::TearDown();
  }

  // One frame with the pad's buttons pressed this frame.
  void Frame(uint32_t pressed = 0) {
    pad.SetButtons(pressed, pressed);
    scrum.Update();
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
  }
  // Through the intro, skipping what may be skipped; false if it never got ready.
  bool RunToReady(int32_t phase = 3) {
    if (scrum.Start(&data, phase) == 0) return false;
    for (int32_t i = 0; i < 400 && scrum.IsReady() == 0; ++i) Frame(0x40);
    return scrum.IsReady() != 0;
  }
  // Through the climax's opening to its first prompt.
  bool RunToPrompt() {
    scrum.StartClimax();
    for (int32_t i = 0; i < 200 && scrum.step != 16; ++i) Frame();
    return scrum.step == 16;
  }
  void PressRight() { Frame(kButtonMask[scrum.expectedButton]); }
  void PressWrong() { Frame(kButtonMask[(scrum.expectedButton + 1) % 4]); }

  ScrumCallLog log;
  ScrumHud hud{log};
  ScrumCutin cutin{log};
  ScrumSound sound;
  ScrumCourt court{log};
  FakeStatementSprites sprites;
  ScrumDebateData data;
  DebateStatementText text;
  DebateScrumRecord record;
  ScrumDebateStatement statement;
  ScrumDebate scrum{{hud, cutin, sound, court, sprites, DefaultDebateBoardHost()}};
  PadInputManager* input = nullptr;
  KtPad pad{0};
};

}  // namespace q7test
