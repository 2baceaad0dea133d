// The argument battle's gauges and time display over a recording flash
// player: the flash set's load, show and release, the tension gauge's 20
// parts, the bars (a maximum of 0 divides nothing), the combo's digits (999 at
// most), the time's digits and its warning, the 30-frame damage display, and
// a battle lost on the voice only once that display has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_flash_screen.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace theory_arming_gauge_test {

namespace {

using q7test::TheoryBattleHost;

class RecordingFlash : public TheoryArmingFlash {
 public:
  int32_t Load(const char* path, int32_t layer, int32_t priority) override {
    paths.push_back(std::string(path) + " " + std::to_string(layer) + " " + std::to_string(priority));
    return static_cast<int32_t>(paths.size()) - 1;
  }
  void Play(int32_t flash, const char* label) override { plays.push_back(std::to_string(flash) + " " + label); }
  void SetPartFrame(int32_t flash, const char* part, int32_t frame) override {
    frames[std::to_string(flash) + " " + part] = frame;
  }
  void SetPartVisible(int32_t flash, const char* part, bool visible) override {
    visible_parts[std::to_string(flash) + " " + part] = visible;
  }
  void SetPartOffset(int32_t flash, const char* part, float x, float) override {
    offsets[std::to_string(flash) + " " + part] = x;
  }
  void Release(int32_t flash) override { released.push_back(flash); }
  std::vector<std::string> paths, plays;
  std::vector<int32_t> released;
  std::map<std::string, int32_t> frames;
  std::map<std::string, bool> visible_parts;
  std::map<std::string, float> offsets;
};

TEST(TheoryArmingGauge, TensionPartsBarsAndComboDigits) {
  struct Tension {
    int32_t tension, max, units;
    std::vector<int32_t> parts;
  };
  const Tension tensions[] = {
      {7, 20, 7, {1, 3, 5, 6}},
      {3500, 10000, 7, {1, 3, 5, 6}},
      {10000, 10000, 20, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {25000, 10000, 20, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},  // above the maximum: all, never past part 19
      {-40, 10000, 0, {}},
      {5000, 0, 0, {}},  // a maximum of 0 divides nothing
  };
  for (const Tension& t : tensions) {
    const int32_t units = TheoryTensionUnits(t.tension, t.max);
    EXPECT_EQ(units, t.units) << t.tension << "/" << t.max;
    bool shown[20];
    TheoryTensionParts(units, shown);
    std::vector<int32_t> parts;
    for (int32_t i = 0; i < 20; ++i) {
      if (shown[i]) parts.push_back(i);
    }
    EXPECT_EQ(parts, t.parts) << t.tension << "/" << t.max;
  }
  struct Bar {
    float value;
    int32_t max;
    float offset;
  };
  for (const Bar& b : {Bar{10000, 10000, 0.0f}, Bar{5000, 10000, 219.0f}, Bar{0, 10000, 438.0f},
                       Bar{-300, 10000, 438.0f}, Bar{12000, 10000, 0.0f}, Bar{5000, 0, 438.0f}}) {
    EXPECT_FLOAT_EQ(TheoryBarOffset(b.value, b.max, 438.0f), b.offset) << b.value << "/" << b.max;
  }
  struct Combo {
    int32_t combo;
    int32_t frames[3];
  };
  for (const Combo& c : {Combo{7, {4, 11, 11}}, Combo{123, {8, 9, 10}}, Combo{999, {2, 2, 2}}, Combo{1500, {2, 2, 2}},
                         Combo{-3, {11, 11, 11}}}) {
    int32_t frames[3];
    TheoryComboFrames(c.combo, frames);
    for (int32_t d = 0; d < 3; ++d) EXPECT_EQ(frames[d], c.frames[d]) << c.combo << " digit " << d;
  }
}

TEST(TheoryArmingTime, DigitsWithoutJitterOnAWholeSecondAndAWarningAtThirtySeconds) {
  struct Case {
    int32_t frames, jitter, minutes, seconds, thousandths;
  };
  for (const Case& c : {Case{5400, 5, 1, 30, 0}, Case{61, 5, 0, 1, 21}, Case{61, -5, 0, 1, 11}, Case{0, 5, 0, 0, 0},
                        Case{59, 5, 0, 0, 988}, Case{-20, 5, 0, 0, 0}, Case{360000 + 59, 5, 0, 0, 988}}) {
    int32_t m, s, t;
    TheoryArmingTime::Split(c.frames, c.jitter, &m, &s, &t);
    EXPECT_EQ(m, c.minutes) << c.frames;
    EXPECT_EQ(s, c.seconds) << c.frames;
    EXPECT_EQ(t, c.thousandths) << c.frames;
  }
  TheoryBattleHost host;
  RecordingFlash flash;
  TheoryArmingTime time(host, flash);
  TheoryArmingStatus status;
  time.Load();
  time.Update(status);
  ASSERT_TRUE(time.IsReady());
  time.Show();
  status.time_left = 1801;
  time.Update(status);
  EXPECT_FALSE(time.IsWarned());
  status.time_left = 1800;
  time.Update(status);
  EXPECT_TRUE(time.IsWarned());
  // 0:30.000: minutes 00, seconds 30 (frames 10 - digit), thousandths 000.
  EXPECT_EQ(flash.frames["0 _a_t_time_num_003"], 10);
  EXPECT_EQ(flash.frames["0 _a_t_time_num_002"], 7);
  EXPECT_EQ(flash.frames["0 _a_t_time_num_006"], 10);
  time.Hide();
  EXPECT_EQ(flash.plays.back(), "0 fl_rd_out");
}

TEST(TheoryArmingGauge, LoadsItsSixFilesAndRunsTheDamageDisplayThirtyFrames) {
  TheoryBattleHost host;
  RecordingFlash flash;
  TheoryArmingGauge gauge(host, flash);
  TheoryArmingStatus status;
  gauge.Load();
  gauge.Update(status);
  ASSERT_TRUE(gauge.IsReady());
  EXPECT_EQ(
      flash.paths,
      (std::vector<std::string>{
          "flash/trial/t_riron_frame_JP.ktc -1 30000", "flash/trial/t_riron_gauge_JP.ktc -1 40000",
          "flash/trial/t_riron_gauge_fever.ktc -1 40001", "flash/trial/t_riron_combo_JP.ktc -1 40010",
          "flash/trial/t_riron_enemy_gauge_JP.ktc -1 40000", "flash/trial/t_riron_enemy_gauge_bug.ktc -1 40001"}));
  gauge.Show(0);
  status.voice = 8000;
  gauge.ShowDamage(10000, 8000);
  EXPECT_EQ(host.Count("se Q7_SE_316"), 1);
  EXPECT_EQ(host.Count("vibrate Damage"), 1);
  for (int32_t frame = 1; frame < TheoryArmingGauge::kDamageFrames; ++frame) {
    gauge.Update(status);
    ASSERT_TRUE(gauge.IsDamageAnimating()) << frame;
  }
  EXPECT_NEAR(gauge.GetShownVoice(status), 8000.0f + 2000.0f / 30.0f, 0.5f);
  gauge.Update(status);
  EXPECT_FALSE(gauge.IsDamageAnimating());
  // The frame after, the bar sits at the voice: 8000 of 10000 is 87.6 of 438 left.
  gauge.Update(status);
  EXPECT_NEAR(flash.offsets["1 p_ht"], -87.6f, 0.01f);
  // The combo comes in at its first hit and its digits follow.
  status.combo = 12;
  gauge.Update(status);
  EXPECT_TRUE(gauge.IsComboShown());
  EXPECT_EQ(flash.frames["3 p_combo_num_000"], 9);
  EXPECT_EQ(flash.frames["3 p_combo_num_001"], 10);
  status.combo = 0;
  gauge.Update(status);
  EXPECT_FALSE(gauge.IsComboShown());
}

TEST(TheoryArmingGauge, AnEmptyVoiceEndsTheBattleOnlyOnceTheDamageHasBeenShown) {
  TheoryBattleHost host;
  host.voice = 1000;  // the first attack empties it
  RecordingFlash flash;
  TheoryArmingFlashScreen screen(host, flash);
  q7test::TheoryRecordingNotes notes;
  TheoryArmingLqView question;
  TheoryArmingGame game(host, screen, notes, question);
  game.SetStageLabel("theory_stage1");
  int32_t damage_frame = -1, lost_frame = -1;
  for (int32_t frame = 0; frame < 3000 && game.GetStepState() != 0; ++frame) {
    game.Step();
    if (damage_frame < 0 && screen.GetGauge().IsDamageAnimating()) damage_frame = frame;
    if (lost_frame < 0 && TheoryArmingStatus::Get() != nullptr &&
        TheoryArmingStatus::Get()->battle_state == kTheoryBattleVoiceLost) {
      lost_frame = frame;
    }
  }
  ASSERT_GE(damage_frame, 0);
  ASSERT_GE(lost_frame, 0);
  EXPECT_GE(lost_frame - damage_frame, TheoryArmingGauge::kDamageFrames - 1);
  EXPECT_TRUE(game.IsVoiceLost());
  game.Destroy();
}

}  // namespace

namespace {

struct Objects {
  Objects() : bg(host, flash), cutin(host, flash), rhythm(host, flash) {}
  TheoryBattleHost host;
  RecordingFlash flash;
  TheoryArmingBg bg;
  TheoryArmingCutin cutin;
  TheoryArmingRhythmFrame rhythm;
};

TEST(TheoryArmingBg, TheEndOfTheCorridorShowsAtTheSectionEndBeforeTheLast) {
  struct Case {
    int32_t sections;
    std::vector<const char*> labels;  // of each section end in turn (sections - 1 of them)
  };
  const Case cases[] = {
      {1, {}}, {2, {"fl_end"}}, {3, {"fl_attack", "fl_end"}}, {4, {"fl_attack", "fl_attack", "fl_end"}}};
  for (const Case& c : cases) {
    Objects o;
    TheoryArmingStatus status;
    status.section_count = c.sections;
    o.bg.Load();
    o.bg.Update(status);
    ASSERT_TRUE(o.bg.IsReady());
    for (int32_t s = 0; s + 1 < c.sections; ++s) {
      status.section = s;
      o.flash.plays.clear();
      o.bg.Advance(status);
      ASSERT_FALSE(o.flash.plays.empty()) << c.sections << " " << s;
      EXPECT_EQ(o.flash.plays[0], std::string("0 ") + c.labels[s]) << c.sections << " " << s;
    }
    EXPECT_EQ(o.bg.IsEndShown(), c.sections > 1) << c.sections;
  }
}

TEST(TheoryArmingCutin, FilesByStageTheLanguageVariantAndTheBreakSequence) {
  struct Case {
    int32_t stage, language;
    const char* final_file;
    const char* final_label;
  };
  const Case cases[] = {
      {0, 2, "flash/event/t_kai_cutin_boushi_JP.ktc -1 50010", "1 fl_in"},
      {2, 2, "flash/event/t_kai_cutin_JP.ktc -1 50010", "1 fl_in"},
      {5, 2, "flash/event/t_vekto_cutin_final_JP.ktc -1 50010", "1 fl_in_lang"},
      {5, 1, "flash/event/t_vekto_cutin_final_JP.ktc -1 50010", "1 fl_in"},
  };
  for (const Case& c : cases) {
    struct LanguageHost : TheoryBattleHost {
      int32_t GetTextLanguage() override { return language; }
      int32_t language = 1;
    } host;
    host.language = c.language;
    RecordingFlash flash;
    TheoryArmingCutin cutin(host, flash);
    cutin.Load(c.stage);
    cutin.Update();
    ASSERT_TRUE(cutin.IsReady());
    ASSERT_EQ(flash.paths.size(), 6u);
    EXPECT_EQ(flash.paths[1], c.final_file) << c.stage;
    cutin.Play(TheoryArmingCutin::kFinal);
    EXPECT_FALSE(cutin.IsFinished());
    cutin.Update();
    cutin.Update();
    EXPECT_TRUE(cutin.IsFinished());
    EXPECT_EQ(flash.plays.back(), c.final_label) << c.stage << " " << c.language;
  }
  Objects o;
  o.cutin.Load(0);
  o.cutin.Update();
  o.cutin.Play(TheoryArmingCutin::kBreak);
  for (int32_t i = 0; i < 10 && !o.cutin.IsFinished(); ++i) o.cutin.Update();
  EXPECT_TRUE(o.cutin.IsFinished());
  EXPECT_EQ(o.flash.plays, (std::vector<std::string>{"3 fl_in", "3 fl_stop", "2 fl_in"}));
  EXPECT_EQ(o.host.Count("se Q7_SE_327"), 1);
}

TEST(TheoryArmingRhythmFrame, ColoursByFeverAndVoiceAndTheNotesLightOnAPulse) {
  struct Case {
    uint32_t fever;
    int32_t voice, set, frame;
  };
  for (const Case& c : {Case{1, 100, 1, 1}, Case{0, 2001, 7, 2}, Case{0, 2000, 4, 3}, Case{0, -5, 4, 3}}) {
    TheoryArmingStatus status;
    status.fever = c.fever;
    status.voice = c.voice;
    int32_t set, frame;
    TheoryArmingRhythmFrame::Colours(status, &set, &frame);
    EXPECT_EQ(set, c.set) << c.voice;
    EXPECT_EQ(frame, c.frame) << c.voice;
  }
  Objects o;
  TheoryArmingStatus status;
  o.rhythm.Load();
  o.rhythm.Update(status);
  o.rhythm.Show();
  status.beat_pulse = 1;
  o.rhythm.Update(status);
  EXPECT_EQ(status.beat_pulse, 0);
  EXPECT_EQ(o.flash.plays, (std::vector<std::string>{"0 fl_in", "1 fl_in"}));
}

TEST(TheoryArmingFlashScreen, APerfectBattleOnTheFlashScreenShowsTheEndAndItsCutins) {
  TheoryBattleHost host;
  RecordingFlash flash;
  TheoryArmingFlashScreen screen(host, flash);
  q7test::TheoryRecordingNotes notes;
  TheoryArmingLqView question;
  TheoryArmingGame game(host, screen, notes, question);
  host.pad = [&](int32_t frame) {
    if (game.GetPlayState() == 8) {
      const TheoryArmingLq& lq = game.GetQuestion();
      TheoryArmingPad pad;
      if (game.GetQuestionState() == 4 && lq.GetState() == TheoryArmingLq::kAnswering && (frame & 1) == 0) {
        pad.pressed = 1u << lq.GetButton(lq.GetPicks());
      }
      return pad;
    }
    return q7test::PerfectPress(game.GetMusic());
  };
  game.SetStageLabel("theory_stage1");
  int32_t step = TheoryArmingGame::kRunning;
  for (int32_t frame = 0; frame < 20000 && step == TheoryArmingGame::kRunning; ++frame) {
    host.WaitNextFrame();
    step = game.Step();
  }
  EXPECT_EQ(step, TheoryArmingGame::kCleared) << game.GetError();
  EXPECT_TRUE(screen.GetBg().IsEndShown());
  for (const char* cue : {"se Q7_SE_026", "se Q7_SE_329", "se Q7_SE_327"}) EXPECT_EQ(host.Count(cue), 1) << cue;
  EXPECT_EQ(host.Count("se Q7_SE_324"), 0) << "no game over";
  game.Destroy();
}

}  // namespace

namespace {

// The sample's move table, built from the source tree.
struct Moves {
  Moves() {
    std::string error;
    std::string text = q7test::ReadTheorySample("theory_move_pattern");
    // MOVE002: steps 1 and 3 used (step 2 empty), a move of kind 1.
    text += "MOVE002\t1\t548\t132\t10\tnan\tnan\tnan\t648\t32\t20\tnan\tnan\tnan\tnan\tnan\tnan\n";
    EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
    EXPECT_TRUE(table.Load(image.data(), image.size(), "theory_move_pattern.dat"));
  }
  std::vector<uint8_t> image;
  TheoryMovePatternTable table;
};

TEST(TheoryArmingEnemy, MovesRunTheirUsedStepsEachFromWhereTheMoveStarted) {
  struct Case {
    int32_t move;
    int32_t steps;
    std::vector<float> xs;  // x at the end of each step
    float scale;
  };
  const Case cases[] = {
      {0, 2, {0.0f, 32.0f}, 1.0f},     // (448, 32) then (480, 48), less (448, 32)
      {1, 1, {0.0f}, 1.2f},            // a scale step
      {2, 2, {100.0f, 200.0f}, 1.0f},  // the empty second step is skipped
      {9, 0, {}, 1.0f},                // a move the table lacks
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    RecordingFlash flash;
    Moves moves;
    TheoryArmingEnemy enemy(host, flash);
    enemy.Load(0);
    enemy.Update();
    ASSERT_TRUE(enemy.IsReady());
    enemy.StartMove(moves.table, c.move);
    EXPECT_EQ(enemy.GetStepCount(), c.steps) << c.move;
    for (size_t s = 0; s < c.xs.size(); ++s) {
      for (int32_t i = 0; i < 200 && enemy.GetStep() == static_cast<int32_t>(s); ++i) enemy.Update();
      EXPECT_FLOAT_EQ(enemy.GetX(), c.xs[s]) << c.move << " step " << s;
    }
    EXPECT_FLOAT_EQ(enemy.GetScaleX(), c.scale) << c.move;
  }
}

TEST(TheoryArmingEnemy, AHitDuringTheBreakDoesNotRestartTheCharacter) {
  TheoryBattleHost host;
  struct HeldFlash : RecordingFlash {
    bool IsPlayEnd(int32_t) override { return ended; }
    bool ended = false;
  } flash;
  TheoryArmingEnemy enemy(host, flash);
  TheoryArmingStatus status;
  enemy.Load(1);
  enemy.Update();
  status.section = 1;
  enemy.Break(status);
  EXPECT_TRUE(enemy.IsBusy());
  EXPECT_EQ(host.Count("voice vic_Meir__99_074"), 1);
  flash.plays.clear();
  enemy.HitReaction(status);
  EXPECT_TRUE(flash.plays.empty()) << "the break runs on";
  flash.ended = true;
  enemy.HitReaction(status);
  EXPECT_FALSE(enemy.IsBusy());
  enemy.HitReaction(status);
  EXPECT_EQ(flash.plays, (std::vector<std::string>{"0 fl_damage2"}));
}

TEST(TheoryArmingSpAttack, TheCoverBouncesInItsBoundsAndHidesInFever) {
  TheoryBattleHost host;
  struct SizedFlash : RecordingFlash {
    void GetPartSize(int32_t, const char*, float* w, float* h) override { *w = *h = 100.0f; }
  } flash;
  TheoryArmingSpAttack cover(host, flash);
  TheoryArmingStatus status;
  status.attack_active = 1;
  status.attack_pattern[0] = 1;
  cover.Load(0);
  cover.Update(status);
  cover.Show();
  float min_x = 1e9f, max_x = -1e9f, min_y = 1e9f, max_y = -1e9f;
  for (int32_t i = 0; i < 2000; ++i) {
    cover.Update(status);
    min_x = std::min(min_x, cover.GetX());
    max_x = std::max(max_x, cover.GetX());
    min_y = std::min(min_y, cover.GetY());
    max_y = std::max(max_y, cover.GetY());
  }
  // Ten a frame: it turns within one step past its bounds (half its 100 wide).
  EXPECT_GE(min_x, 50.0f - 10.0f);
  EXPECT_LE(max_x, 1870.0f + 10.0f);
  EXPECT_GE(min_y, 200.0f - 10.0f);
  EXPECT_LE(max_y, 900.0f + 10.0f);
  EXPECT_LT(min_x, 70.0f);
  EXPECT_GT(max_y, 880.0f);
  EXPECT_TRUE(cover.IsVisible());
  status.fever = 1;
  cover.Update(status);
  EXPECT_FALSE(cover.IsVisible());
  status.fever = 0;
  status.attack_pattern[0] = 0;
  cover.Update(status);
  EXPECT_FALSE(cover.IsVisible());
}

TEST(TheoryArmingMw, AMessageStaysItsFramesAndASecondTakesTheWindowAtOnce) {
  TheoryBattleHost host;
  RecordingFlash flash;
  TheoryArmingMw mw(host, flash);
  mw.Load();
  mw.Update();
  ASSERT_TRUE(mw.IsReady());
  mw.Show(u"first");
  int32_t frames = 0;
  for (; frames < 500 && !mw.IsIdle(); ++frames) mw.Update();
  EXPECT_EQ(frames, 2 + TheoryArmingMw::kHoldFrames + 1);
  EXPECT_EQ(host.Count("se Q7_SE_405"), 1);
  mw.Show(u"first");
  mw.Update();
  mw.Show(u"second");
  EXPECT_EQ(std::u16string(mw.GetText()), u"second");
}

}  // namespace

}  // namespace theory_arming_gauge_test
