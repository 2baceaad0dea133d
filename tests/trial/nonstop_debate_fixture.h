#pragma once
// A nonstop debate over recording links: the HUD, the controller's cut-ins,
// the sounds and the courtroom record what the debate asks of them, the
// statements are fake sprites whose hits the test scripts, and the pad is
// scripted. Skills come from the save's table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_statement_sprites.h"
#include "save/save_gauges.h"
#include "save/save_skills.h"
#include "save/save_table_fixture.h"
#include "tables/trial_tables.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"
#include "trial_test_pad.h"

namespace q7test {

// Every call as a short line ("effect 5", "cylinder 1" ...).
struct CallLog {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  int32_t Count(const std::string& line) const {
    int32_t n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }
};

class RecordingTrialHud final : public TrialHudLink {
 public:
  explicit RecordingTrialHud(CallLog& log) : log_(log) {}
  void PlayDebateEffect(int32_t type, const float position[2], int32_t index) override {
    if (type == 3 || type == 4) return;  // the reticle, every frame
    log_.Add("effect " + std::to_string(type));
    effects.push_back({type, position[0], position[1], index});
  }
  void CylinderCommand(int32_t kind) override { log_.Add("cylinder " + std::to_string(kind)); }
  void CylinderInput(int32_t kind, float speed) override {
    log_.Add("cylinder input " + std::to_string(kind) + " " + std::to_string(int(speed)));
  }
  void ReopenCylinder() override { log_.Add("reopen"); }
  int32_t GetSelectedBulletValue() override { return bullet; }
  int32_t ShowHitNumber(const float /*position*/[2], int32_t number) override {
    log_.Add("bonus " + std::to_string(number));
    return 0;
  }
  void SetLieMode(int32_t on) override { log_.Add("lie mode " + std::to_string(on)); }
  void SetDamagePreview(int32_t amount) override { damage = amount; }
  void FlashVoiceGauge() override { log_.Add("voice flash"); }
  int32_t DebateControl(int32_t mode) override {
    log_.Add("control " + std::to_string(mode));
    return 1;
  }
  void PlayDebateEvent(int32_t code) override { log_.Add("event " + std::to_string(code)); }
  void ShowTimer(int32_t frames) override { log_.Add("timer " + std::to_string(frames)); }
  void SetTimerValue(int32_t frames) override { timer = frames; }

  struct Effect {
    int32_t type;
    float x, y;
    int32_t index;
  };
  std::vector<Effect> effects;
  int32_t bullet = -1;
  int32_t damage = 0;
  int32_t timer = -1;

 private:
  CallLog& log_;
};

class RecordingCutins final : public TrialCutinLink {
 public:
  explicit RecordingCutins(CallLog& log) : log_(log) {}
  void StartCutinCommand(int32_t type) override { log_.Add("cutin " + std::to_string(type)); }
  void SetCutinCommand(int32_t variant, int32_t command) override {
    log_.Add("refute " + std::to_string(variant) + " " + std::to_string(command));
  }

 private:
  CallLog& log_;
};

class RecordingSounds final : public TrialSoundCalls {
 public:
  explicit RecordingSounds(CallLog& log) : log_(log) {}
  void PlaySe(const char* cue) override { log_.Add(cue); }
  void StopSe(const char* cue) override { log_.Add(std::string("stop ") + cue); }

 private:
  CallLog& log_;
};

class RecordingCourt final : public NonstopDebateCourt {
 public:
  explicit RecordingCourt(CallLog& log) : log_(log) {}
  void StartCamera(int32_t view, int32_t chara, int32_t pattern, int32_t /*blend*/) override {
    log_.Add("camera " + std::to_string(view) + " " + std::to_string(chara) + " " + std::to_string(pattern));
  }
  void Vibrate(const char* name) override { log_.Add(std::string("vibrate ") + name); }
  void Achieve(int32_t id) override { log_.Add("achieve " + std::to_string(id)); }
  void SetViewLook(int32_t view, int32_t type, const char* block) override {
    log_.Add("look " + std::to_string(view) + " " + std::to_string(type) + " " + (block ? block : "-"));
  }
  void StartCrash(int32_t pattern, float /*x*/, float /*y*/) override { log_.Add("crash " + std::to_string(pattern)); }
  int32_t GetPanicView() override { return panic_view; }
  int32_t GetPanicShatterPattern() override { return shatter_pattern; }
  int32_t panic_view = -1;
  int32_t shatter_pattern = 1;

 private:
  CallLog& log_;
};

class NonstopDebateTest : public SaveTableTest {
 public:  // the tests' case tables reach in
  static constexpr const char* kSkills[] = {
      "GRENADE",     "MACHINE_GUN", "SHOTGUN",   "ZERO_DISTANCE_SHOOTING", "TRIGER_HAPPY", "MURDER_SMASH",
      "WHITE_LIE",   "LASER_BEAM",  "CALM_DOWN_LV2", "RIGHT_BRAIN",        "DELUSION",     "BED_MAKING",
      "ONES_MINDS_EYE"};

  NonstopDebateTest()
      : hud_(log_),
        cutins_(log_),
        sounds_(log_),
        court_(log_),
        debate_({pad_.input(), hud_, cutins_, sounds_, court_, sprites_, host_}) {}

  void SetUp() override {
    SaveTableTest::SetUp();
    Rows rows;
    int32_t save_no = 1;
    for (const char* skill : kSkills) rows.emplace_back(skill, save_no++);
    Load(SkillTable::Get(resident_), 2, rows);
    SaveSkills::SetSkillEquipped("CALM_DOWN_LV2", 1);  // no sway: the shots land where aimed
    SaveGauges::FillVoice();
    records_.reserve(StatementBoard::kSlots);
    texts_.reserve(StatementBoard::kSlots);
    statements_.reserve(StatementBoard::kSlots);
    data_.timeLimit = 3600;
    data_.statementCount = 3;
    data_.introTarget = 4;
  }

  // Starts a debate and runs its intro; true once it waits for statements.
  bool StartAndReady(int32_t kind, int32_t phase = 3) {
    if (!debate_.Start(kind, &data_, &panic_, phase)) return false;
    for (int32_t i = 0; i < 20 && debate_.IsReady() == 0; ++i) Frame();
    return debate_.IsReady() != 0;
  }

  // A statement of `text` with brackets around its spot (the tag), scripted
  // so that a hit test finds character `hit` (-1 none).
  int32_t Feed(const char16_t* text, uint8_t tag, const NonstopStatementData& data, int32_t hit,
               int32_t lifetime = 100000, bool noise = false) {
    texts_.emplace_back();
    MakeDebateStatementText(text, kDebateTagPlain, tag, 0, &texts_.back());
    DebateStatementRecord& record = records_.emplace_back();
    record.lifetime = lifetime;
    record.weak_spot = 0;  // the first weak character
    record.statement_id = data.number;
    record.camera = -1;
    statements_.push_back(data);
    const size_t before = sprites_.sprites.size();
    const int32_t ok = noise ? debate_.AddNoise(&texts_.back(), &record, &statements_.back())
                             : debate_.StartStatement(&texts_.back(), &record, &statements_.back());
    if (ok != 0 && sprites_.sprites.size() > before) sprites_.sprites.back().hit_character = hit;
    return ok;
  }
  NonstopStatementData Statement(int16_t number, int16_t bullet, int32_t view = 0) {
    NonstopStatementData d;
    d.number = number;
    d.bullets[0] = bullet;
    d.bullets[1] = int16_t(bullet + 1);
    d.timeBonus = 5;
    d.view = view;
    d.speaker = 10 + view;
    return d;
  }

  void Frame(uint32_t buttons = 0) {
    pad_.Set(buttons);
    debate_.Update();
  }
  // Aims at a point and fires (fire pressed one frame, released the next).
  void FireAt(float x, float y) {
    debate_.GetCursor()->aimX = x;
    debate_.GetCursor()->aimY = y;
    Frame(TrialTestPad::kFire);
    Frame();
  }
  // Frames until the debate reports a result (at most `limit`); the result.
  int32_t RunToResult(int32_t limit = 600) {
    for (int32_t i = 0; i < limit && debate_.GetResult() == 0; ++i) Frame();
    return debate_.GetResult();
  }

  CallLog log_;
  TrialTestPad pad_;
  RecordingTrialHud hud_;
  RecordingCutins cutins_;
  RecordingSounds sounds_;
  RecordingCourt court_;
  FakeStatementSprites sprites_;
  FakeBoardHost host_;
  NonstopDebate debate_;
  NonstopDebateData data_;
  MassPanicData panic_;
  std::vector<DebateStatementText> texts_;
  std::vector<DebateStatementRecord> records_;
  std::vector<NonstopStatementData> statements_;
};

}  // namespace q7test
