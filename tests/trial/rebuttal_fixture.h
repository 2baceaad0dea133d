#pragma once
// What the rebuttal tests run the showdown and its instruments over: a HUD,
// the controller's cut-ins and a game host that record every call and
// answer from fields, the save after a new game with the skills the rebuttal
// asks for, real font sprites and a "Kotodama" table written by our writer
// (the word blade's text), and the board's fake sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_statement_sprites.h"
#include "kernel/random.h"
#include "save/save_data.h"
#include "save/save_gauges.h"
#include "save/save_skills.h"
#include "save/save_table_fixture.h"
#include "support/font_fixture.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"
#include "text/game_font_sprite_manager.h"
#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "writers/stx_writer.h"

namespace q7test {

class RebuttalHud final : public TrialHudLink {
 public:
  struct Effect {
    int32_t type;
    float x, y;
    int32_t index;
  };
  void PlayDebateEvent(int32_t code) override { events.push_back(code); }
  int32_t IsDebateCutInFree(int32_t code) override { return busy_events.count(code) != 0 ? 0 : 1; }
  void PlayDebateEffect(int32_t type, const float position[2], int32_t index) override {
    effects.push_back({type, position[0], position[1], index});
  }
  int32_t ShowHitNumber(const float /*position*/[2], int32_t number) override {
    hit_numbers.push_back(number);
    return 0;
  }
  void SetRebuttalGauge(float value) override { gauge = value; }
  void SetPointer(int32_t type, float angle) override { pointers.push_back({type, angle}); }
  void RebuttalCylinderCommand(int32_t kind) override { cylinder_phases.push_back(kind); }
  void RebuttalCylinderInput(int32_t kind, float frames) override { cylinder_inputs.push_back({kind, frames}); }
  void ReopenRebuttalCylinder() override { ++reopened; }
  int32_t IsRebuttalCylinderReady() override { return cylinder_ready; }
  int32_t GetSelectedRebuttalBullet() override { return blade; }
  void SetComboTier(int32_t n) override { tiers.push_back(n); }
  void ShowCombo(int32_t n) override { combos.push_back(n); }
  int32_t DebateControl(int32_t mode) override {
    controls.push_back(mode);
    return 1;
  }
  void SetTimerValue(int32_t frames) override { timer = frames; }
  int32_t IsDebateHudFailed() override { return hud_failed; }

  std::vector<int32_t> Effects(int32_t type) const {
    std::vector<int32_t> out;
    for (const Effect& e : effects)
      if (e.type == type) out.push_back(e.index);
    return out;
  }
  bool HasEvent(int32_t code) const { return std::count(events.begin(), events.end(), code) != 0; }

  std::vector<int32_t> events, tiers, combos, controls, cylinder_phases, hit_numbers;
  std::vector<Effect> effects;
  std::vector<std::pair<int32_t, float>> pointers, cylinder_inputs;
  std::map<int32_t, int32_t> busy_events;  // events that report busy
  float gauge = -1.0f;
  int32_t reopened = 0, cylinder_ready = 1, blade = -1, timer = -1, hud_failed = 0;
};

class RebuttalCutins final : public TrialCutinLink {
 public:
  void StartCutinCommand(int32_t type) override { starts.push_back(type); }
  int32_t IsStartCutinState(int32_t /*query*/) override { return loaded; }
  void SetCutinCommand(int32_t variant, int32_t command) override { commands.push_back({variant, command}); }
  int32_t IsCutinReady() override { return loaded; }
  int32_t IsCutinFailed() override { return failed; }

  std::vector<int32_t> starts;
  std::vector<std::pair<int32_t, int32_t>> commands;
  int32_t loaded = 1, failed = 0;
};

// The game's services as fields: this frame's input, the gauges, the skills;
// sounds, vibrations, cameras, looks and records are kept in order.
class ScriptedRebuttalHost final : public RebuttalHost {
 public:
  struct Camera {
    int32_t view, pattern, chara, blend;
  };
  struct Shake {
    int32_t view, frames;
    float amplitude;
  };
  int32_t IsDecideButtonTrigger() override { return decide; }
  int32_t IsThrustTrigger() override { return thrust; }
  int32_t IsPrevRepeat() override { return prev; }
  int32_t IsNextRepeat() override { return next; }
  int32_t IsBladeListHeld() override { return list_held; }
  int32_t IsFastHeld() override { return fast; }
  int32_t IsConcentrationHeld() override { return focus; }
  float GetStickAngle(float /*angle*/) override { return stick; }
  void UnlockAchievement(int32_t id) override { achievements.push_back(id); }
  int32_t GetPhase() override { return phase; }
  uint8_t GetDifficulty(int32_t which) override { return uint8_t(which == 0 ? 1 : 2); }
  void WritePhaseRecord(int32_t at, const TrialPhaseRecord& record) override { records.push_back({at, record}); }
  void PlaySe(const char* cue) override { sounds.emplace_back(cue); }
  void StopSe(const char* cue) override { stopped.emplace_back(cue); }
  void StopAllSe() override { ++all_stopped; }
  void Vibrate(const char* name) override { vibrations.emplace_back(name); }
  void StartCamera(int32_t view, int32_t pattern, int32_t chara, int32_t blend) override {
    cameras.push_back({view, pattern, chara, blend});
  }
  void ShakeCamera(int32_t view, int32_t frames, float amplitude) override {
    shakes.push_back({view, frames, amplitude});
  }
  void SetCameraTimeScale(float scale) override { camera_scale = scale; }
  void SetViewPostprocess(int32_t view, int32_t type, const char* block) override {
    looks.push_back(std::to_string(view) + ":" + std::to_string(type) + ":" + (block != nullptr ? block : "-"));
  }
  int32_t IsFadeBusy() override { return 0; }
  void FailStory(const char* text) override { failures.emplace_back(text); }

  int32_t Count(const std::string& cue) const { return int32_t(std::count(sounds.begin(), sounds.end(), cue)); }
  int32_t Vibrations(const std::string& name) const {
    return int32_t(std::count(vibrations.begin(), vibrations.end(), name));
  }
  void ClearInput() { decide = thrust = prev = next = list_held = fast = focus = 0; }

  int32_t decide = 0, thrust = 0, prev = 0, next = 0, list_held = 0, fast = 0, focus = 0;
  float stick = -1.0f;
  int32_t phase = 3;
  std::vector<std::string> sounds, stopped, vibrations, looks, failures;
  std::vector<int32_t> achievements;
  std::vector<std::pair<int32_t, TrialPhaseRecord>> records;
  std::vector<Camera> cameras;
  std::vector<Shake> shakes;
  float camera_scale = 0.0f;
  int32_t all_stopped = 0;
};

// The save after a new game, its voice full, with the skills the rebuttal
// asks for in the skill table (none equipped); font sprites over a small
// font, and the blades' names: blade 2 "AB", 3 "CAB".
class RebuttalTest : public SaveTableTest {
 public:
  RebuttalTest() : font_(0, FontFixtureGrid(u"ABC \u25A1", 20, 46)) {}
  void SetUp() override {
    SaveTableTest::SetUp();
    Load(SkillTable::Get(resident_), 2,
         {{"SWAP_LIMIT", 1}, {"DOUTANUKI", 2}, {"TRIGER_HAPPY", 3}, {"THE_POWER_OF_LIFE_OR_DEATH", 4},
          {"ONES_MINDS_EYE", 5}});
    SaveGauges::SetVoice(int32_t(SaveGauges::GetMaxPowerfulVoice()));
    ASSERT_TRUE(font_.ok());
    SeedRandom(3);
    sprites_ = GameFontSpriteManager::Create();
    std::string error;
    ASSERT_TRUE(StxWrite({{2, u"AB"}, {3, u"CAB"}}, {}, &image_, &error)) << error;
    ASSERT_GE(texts_.Replace("A-Kotodama.stx", image_.data(), image_.size()), 0);
  }
  void TearDown() override {
    GameFontSpriteManager::Destroy();
    SaveTableTest::TearDown();
  }
  static void Equip(const char* skill, int32_t on = 1) { SaveSkills::SetSkillEquipped(skill, on); }

 protected:
  FontFixture font_;
  GameFontSpriteManager* sprites_ = nullptr;
  std::vector<uint8_t> image_;
  StxTableSet texts_;
};

}  // namespace q7test
