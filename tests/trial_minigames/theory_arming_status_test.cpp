// The argument battle's status rules and notes over the sample game's
// parameter package: the set-up by difficulty and skills, the data a battle
// cannot run on, each judgement's effect, the judgement windows, and the
// presses, holds, mashes and timeouts of the notes.
#include "trial_minigames/theory_arming_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_music.h"

namespace {

using q7test::TheoryBattleHost;
using q7test::TheoryRecordingNotes;

// The parameter package and the status set up from it.
struct Loaded {
  explicit Loaded(TheoryBattleHost& host) : host(host), param(host) {}
  ~Loaded() { TheoryArmingStatus::Delete(); }
  // "" when it ran; else the error line of the tables or the set-up.
  std::string Load(const char* stage = "theory_stage1") {
    param.StartLoad();
    for (int32_t frame = 0; frame < 5 && !param.IsReady() && !param.HasFailed(); ++frame) param.Update();
    if (!param.IsReady() || !param.LoadStageCharts(stage)) return param.GetError();
    status = TheoryArmingStatus::Create();
    status->Reset();
    char error[192] = {};
    if (!status->Setup(param, host, error, sizeof(error))) return error;
    return "";
  }
  TheoryBattleHost& host;
  TheoryArmingParam param;
  TheoryArmingStatus* status = nullptr;
};

// The first beat of both level-1 charts made a note of `kind` with `power`.
void SetFirstNote(TheoryBattleHost& host, int32_t kind, const char* power) {
  for (const char* chart : {"chart_level1_a", "chart_level1_b"}) {
    host.Replace(chart, "BPM000\tbgm_trial\t120\t4\t0\t4\t0.0",
                 std::string("BPM000\tbgm_trial\t120\t4\t") + std::to_string(kind) + "\t4\t" + power);
  }
}

TEST(TheoryArmingStatus, TheSetUpFollowsTheConcentrationAndTheSkills) {
  struct Case {
    const char* skill;
    int32_t change;
    int32_t concentration_max;
    int32_t fever_frames, fever_drain, critical_damage, hit_tension, miss_tension, voice_gain, regen;
    float multiplier;
    int32_t time_limit;
  };
  const Case cases[] = {
      {"", 0, 10000, 600, 16, 120, 400, -1500, 0, 8, 1.0f, 5400},
      {"", 0, 15000, 900, 16, 120, 400, -1500, 0, 8, 1.0f, 5400},
      {"RIGHT_BRAIN", 50, 10000, 600, 8, 120, 400, -1500, 0, 8, 1.0f, 5400},
      {"WILD_AWAKENING", 2, 10000, 600, 16, 240, 400, -1500, 0, 8, 1.0f, 5400},
      // Only the changes of 0 or more are raised.
      {"HIGH_TENSION", 2, 10000, 600, 16, 120, 800, -1500, 0, 8, 1.0f, 5400},
      {"DELUSION", 1, 10000, 600, 16, 120, 400, -1500, 2, 8, 1.0f, 5400},
      // 150 x 500 / 100 = 750 a second, 12 a frame.
      {"BED_MAKING", 150, 10000, 600, 16, 120, 400, -1500, 0, 12, 1.0f, 5400},
      {"VIABILITY", 80, 10000, 600, 16, 120, 400, -1500, 0, 8, 0.8f, 5400},
      {"PONDER", 120, 10000, 600, 16, 120, 400, -1500, 0, 8, 1.0f, 6480},
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    host.concentration_max = c.concentration_max;
    if (c.skill[0] != '\0') host.skills[c.skill] = c.change;
    Loaded loaded(host);
    ASSERT_EQ(loaded.Load(), "") << c.skill;
    const TheoryArmingStatus& st = *loaded.status;
    EXPECT_EQ(st.fever_frames, c.fever_frames) << c.skill;
    EXPECT_EQ(st.fever_drain, c.fever_drain) << c.skill;
    EXPECT_EQ(st.concentration, c.concentration_max) << c.skill;
    EXPECT_EQ(st.damage[0], c.critical_damage) << c.skill;
    EXPECT_EQ(st.tension_change[1], c.hit_tension) << c.skill;
    EXPECT_EQ(st.tension_change[2], c.miss_tension) << c.skill;
    EXPECT_EQ(st.fever_voice_gain, c.voice_gain) << c.skill;
    EXPECT_EQ(st.concentration_regen, c.regen) << c.skill;
    EXPECT_FLOAT_EQ(st.attack_multiplier, c.multiplier) << c.skill;
    EXPECT_EQ(st.time_limit, c.time_limit) << c.skill;
    EXPECT_EQ(st.time_left, c.time_limit) << c.skill;
    // The stage: two sections of 300, one attack from 150 to 450; recovery 2.5 tenths of the HP.
    EXPECT_EQ(st.opponent_hp, 600);
    EXPECT_EQ(st.section_count, 2);
    EXPECT_EQ(st.attack_count, 1);
    EXPECT_EQ(st.attack_start[0], 150);
    EXPECT_EQ(st.attack_end[0], 450);
    EXPECT_EQ(st.recovery, 150);
    EXPECT_EQ(st.tension, 10) << "the default stays";
    EXPECT_EQ(st.tension_base, 5000);
    EXPECT_EQ(st.chart_bpm[0], 120);
    EXPECT_EQ(st.chart_rows[1], 4);
    EXPECT_EQ(st.chart_rows[2], 0);
  }
}

TEST(TheoryArmingStatus, DataTheBattleCannotRunOnIsRefusedWithALine) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* stage;
    const char* error;
  };
  const Case cases[] = {
      // A fever of no frames would divide the drain by zero.
      {"theory_base",
       "theory_base_easy\t40\t9\t15\t5000\t10000\t120\t60\t0\t200\t0\t800\t400\t-1500\t1200\t-800\t1000.0\t1.0\t30."
       "0\t2.5\t10",
       "theory_base_easy\t40\t9\t15\t5000\t10000\t120\t60\t0\t200\t0\t800\t400\t-1500\t1200\t-800\t1000.0\t1.0\t30."
       "0\t2.5\t0",
       "theory_stage1", "a fever of 0 frames"},
      {"chart_level2", "BPM000\tbgm_trial\t120", "BPM000\tbgm_trial\t0", "theory_stage1", "has BPM 0"},
      {"chart_level2", "BPM000\t", "BPX000\t", "theory_stage1", "has no row \"BPM000\""},
      {"theory_stage", "", "", "theory_stage7", "stage ID 6 is outside 0-5"},
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    if (c.from[0] != '\0') {
      host.Replace(c.file, c.from, c.to);
    } else {
      // A seventh stage (ID 6) with its chart row.
      std::string& text = host.texts["theory_stage"];
      const size_t start = text.find("theory_stage1\t0\t");
      const std::string row = text.substr(start, text.find('\n', start) - start);
      text += "theory_stage7\t6\t" + row.substr(std::string("theory_stage1\t0\t").size()) + "\n";
    }
    Loaded loaded(host);
    std::string error;
    q7test::CaptureLog(KtLogLevel::kError, [&] { error = loaded.Load(c.stage); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A chart of no rows would wrap the beat at 0 (a division by zero): refused
// with a line naming the chart, whichever section plays it.
TEST(TheoryArmingStatus, AChartOfNoRowsIsRefusedWithALine) {
  const std::vector<std::vector<const char*>> kCases = {{"chart_level1_a", "chart_level1_b"}, {"chart_level2"}};
  for (const auto& charts : kCases) {
    TheoryBattleHost host;
    for (const char* chart : charts) {
      std::string& text = host.texts[chart];
      text.erase(text.find('\n') + 1);  // the column line alone
    }
    Loaded loaded(host);
    std::string error;
    q7test::CaptureLog(KtLogLevel::kError, [&] { error = loaded.Load(); });
    EXPECT_NE(error.find("has no row \"BPM000\""), std::string::npos) << charts[0] << ": " << error;
    bool named = false;
    for (const char* chart : charts) named = named || error.find(chart) != std::string::npos;
    EXPECT_TRUE(named) << error;
  }
}

TEST(TheoryArmingStatus, EachJudgementMovesHpTensionAndComboAndPlaysItsSound) {
  struct Case {
    int32_t result;
    int32_t stage_index;
    int32_t hp_left, tension, combo, hit_landed;
    const char* se;
  };
  // From HP 600, tension 5000, combo 3; the sample's easy row.
  const Case cases[] = {
      {kTheoryCritical, 0, 480, 5800, 4, 1, "Q7_SE_402"},
      {kTheoryHit, 0, 540, 5400, 4, 1, "Q7_SE_403"},
      {kTheoryCritical, 5, 480, 5800, 4, 1, "Q7_SE_442"},
      {kTheoryHit, 5, 540, 5400, 4, 1, "Q7_SE_443"},
      {kTheoryMiss, 5, 600, 3500, 0, 0, "Q7_SE_404"},
      {kTheoryMashSuccess, 0, 400, 6200, 4, 1, "Q7_SE_402"},
      {kTheoryMashFailure, 0, 600, 4200, 0, 0, "Q7_SE_404"},
      {9, 0, 600, 3500, 0, 0, "Q7_SE_404"},  // any other reads as a MISS
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    Loaded loaded(host);
    ASSERT_EQ(loaded.Load(), "");
    TheoryArmingStatus& st = *loaded.status;
    st.stage_index = c.stage_index;
    st.tension = 5000;
    st.combo = 3;
    EXPECT_STREQ(st.ApplyJudgement(c.result), c.se) << c.result;
    EXPECT_EQ(st.opponent_hp_left, c.hp_left) << c.result;
    EXPECT_EQ(st.tension, c.tension) << c.result;
    EXPECT_EQ(st.combo, c.combo) << c.result;
    EXPECT_EQ(st.hit_landed, c.hit_landed) << c.result;
  }
  // The tension stays within 0 .. max.
  TheoryBattleHost host;
  Loaded loaded(host);
  ASSERT_EQ(loaded.Load(), "");
  loaded.status->tension = 9900;
  loaded.status->ApplyJudgement(kTheoryCritical);
  EXPECT_EQ(loaded.status->tension, 10000);
  loaded.status->tension = 1000;
  loaded.status->ApplyJudgement(kTheoryMiss);
  EXPECT_EQ(loaded.status->tension, 0);
}

// A music with its first note spawned (section 0, beat 0) and `frames` of its clock run.
struct OneNote {
  explicit OneNote(TheoryBattleHost& host) : loaded(host), music(host, notes) {}
  void Spawn(int32_t frames) {
    ASSERT_EQ(loaded.Load(), "");
    music.Load(0);
    music.Update(loaded.param, *loaded.status);
    ASSERT_TRUE(music.IsReady());
    music.SpawnNote(loaded.param, *loaded.status, 0, "BPM000");
    Run(frames);
  }
  void Run(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) music.Update(loaded.param, *loaded.status);
  }
  int32_t Judge() { return music.Judge(loaded.param.GetBaseRow(), 0); }
  void Press(uint32_t pressed, uint32_t released = 0, bool fever = false) {
    TheoryArmingPad pad;
    pad.pressed = pressed;
    pad.released = released;
    pad.fever = fever;
    music.HandleInput(loaded.param, *loaded.status, pad);
  }
  Loaded loaded;
  TheoryRecordingNotes notes;
  TheoryArmingMusic music;
};

TEST(TheoryArmingMusic, PressesAreJudgedByTheirDistanceToTheImpact) {
  // Easy: j = 4, h = 7, input from distance 40; the note lives 80 frames, impact at 20.
  struct Case {
    int32_t frames;
    const char* skill;
    int32_t judge;
  };
  const Case cases[] = {
      {39, "", TheoryArmingMusic::kNoJudge},
      {40, "", TheoryArmingMusic::kPressMiss},
      {48, "", TheoryArmingMusic::kPressMiss},
      {49, "", TheoryArmingMusic::kPressHit},
      {55, "", TheoryArmingMusic::kPressHit},
      {56, "", TheoryArmingMusic::kPressCritical},
      {60, "", TheoryArmingMusic::kPressCritical},
      {64, "", TheoryArmingMusic::kPressCritical},
      {65, "", TheoryArmingMusic::kPressHit},
      {71, "", TheoryArmingMusic::kPressHit},
      {72, "", TheoryArmingMusic::kPressMiss},
      {79, "", TheoryArmingMusic::kPressMiss},
      {80, "", TheoryArmingMusic::kNoJudge},
      // BEAT_HEAVEN x2 widens h to 14: the HIT window reaches distance 38.
      {42, "BEAT_HEAVEN", TheoryArmingMusic::kPressHit},
      {41, "BEAT_HEAVEN", TheoryArmingMusic::kPressMiss},
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    if (c.skill[0] != '\0') host.skills[c.skill] = 2;
    OneNote note(host);
    note.Spawn(c.frames);
    EXPECT_EQ(note.Judge(), c.judge) << c.frames << " " << c.skill;
  }
}

TEST(TheoryArmingMusic, TapNotesByButtonAndDifficulty) {
  struct Case {
    int32_t difficulty;
    uint32_t pressed;
    bool fever;
    int32_t result;
    int32_t combo;
    const char* effect;
  };
  const Case cases[] = {
      {0, 1u << 0, false, kTheoryCritical, 1, "0 1 fl_critical_in"},  // easy asks for B
      {0, 1u << 2, false, kTheoryMiss, 0, "0 1 fl_miss_in"},          // a different button: MISS at once
      {0, 1u << 3, true, kTheoryCritical, 1, "0 1 fl_critical_in"},   // in fever any button is right
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    host.difficulty = c.difficulty;
    OneNote note(host);
    note.Spawn(60);
    note.loaded.status->fever = c.fever ? 1 : 0;
    note.Press(c.pressed);
    const TheoryArmingMusic::Slot& s = note.music.GetSlot(0);
    EXPECT_EQ(s.result, c.result) << c.pressed;
    EXPECT_EQ(s.judged, 1) << c.pressed;
    EXPECT_EQ(note.loaded.status->combo, c.combo) << c.pressed;
    EXPECT_NE(std::find(note.notes.lines.begin(), note.notes.lines.end(), c.effect), note.notes.lines.end())
        << c.pressed;
  }
  // Normal and above: the row's button 4 is a random one of the four.
  std::map<int32_t, int32_t> buttons;
  TheoryBattleHost host;
  host.difficulty = 1;
  OneNote note(host);
  note.Spawn(0);
  for (int32_t i = 0; i < 200; ++i) {
    note.music.SpawnNote(note.loaded.param, *note.loaded.status, 0, "BPM000");
    for (int32_t slot = 0; slot < TheoryArmingMusic::kSlots; ++slot) {
      if (note.music.GetSlot(slot).active != 0) ++buttons[note.music.GetSlot(slot).button];
    }
  }
  EXPECT_EQ(buttons.size(), 4u);
}

TEST(TheoryArmingMusic, ANoteIsPlacedAtItsBeatRowsPoint) {
  // The sample's first beat lies at (400, 300), past the BPM (120) and the
  // spare column (4) a wrong column would read.
  TheoryBattleHost host;
  OneNote note(host);
  note.Spawn(1);
  EXPECT_EQ(note.music.GetSlot(0).x, 400.0f);
  EXPECT_EQ(note.music.GetSlot(0).y, 300.0f);
  ASSERT_EQ(note.notes.points.count(0), 1u);
  EXPECT_EQ(note.notes.points[0], std::make_pair(400.0f, 300.0f));
}

TEST(TheoryArmingMusic, HoldNotesAreJudgedAtThePressAndAgainAtTheRelease) {
  struct Case {
    int32_t press_frames;  // clock frames before the press
    int32_t held_frames;   // frames before the release; -1 never
    int32_t press_result, release_result;
    int32_t hp_left;
  };
  // Target 30 frames; CRITICAL 26-34 held, HIT 19-41, MISS otherwise; 39 frames (1.3 x 30) overhold.
  const Case cases[] = {
      {60, 30, kTheoryCritical, kTheoryCritical, 600 - 240},
      {60, 20, kTheoryCritical, kTheoryHit, 600 - 180},
      {60, 10, kTheoryCritical, kTheoryMiss, 600 - 120},
      // A MISS press still starts the hold, and its release is judged again.
      {42, 30, kTheoryMiss, kTheoryCritical, 600 - 120},
      // Never released: a MISS once held 1.3 times the target.
      {60, -1, kTheoryCritical, kTheoryMiss, 600 - 120},
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    SetFirstNote(host, TheoryArmingMusic::kHold, "30.0");
    OneNote note(host);
    note.Spawn(c.press_frames);
    note.Press(1u);
    EXPECT_EQ(note.music.GetSlot(0).result, c.press_result) << c.press_frames;
    EXPECT_EQ(note.music.GetSlot(0).holding, 1);
    if (c.held_frames >= 0) {
      note.Run(c.held_frames);
      note.Press(0, 1u);
    } else {
      note.Run(60);
    }
    EXPECT_EQ(note.music.GetSlot(0).result, c.release_result) << c.held_frames;
    EXPECT_EQ(note.music.GetSlot(0).holding, 0);
    EXPECT_EQ(note.loaded.status->opponent_hp_left, c.hp_left) << c.held_frames;
  }
  // In fever the release must use the button that was pressed.
  TheoryBattleHost host;
  SetFirstNote(host, TheoryArmingMusic::kHold, "30.0");
  OneNote note(host);
  note.Spawn(60);
  note.loaded.status->fever = 1;
  note.Press(1u << 2);
  note.Run(30);
  note.Press(0, 1u << 0);
  EXPECT_EQ(note.music.GetSlot(0).holding, 1) << "another button's release";
  note.Press(0, 1u << 2);
  EXPECT_EQ(note.music.GetSlot(0).result, kTheoryCritical);
  // A hold target of 0 frames is overheld at once, not divided by.
  TheoryBattleHost zero;
  SetFirstNote(zero, TheoryArmingMusic::kHold, "0.0");
  OneNote held(zero);
  held.Spawn(60);
  held.Press(1u);
  held.Run(3);
  EXPECT_EQ(held.music.GetSlot(0).active, 0);
  EXPECT_EQ(held.music.GetSlot(0).result, kTheoryMiss);
}

TEST(TheoryArmingMusic, MashNotesFillToTenAndFailWhenTheyTimeOut) {
  struct Case {
    int32_t difficulty;
    bool fever;
    int32_t presses;
    int32_t result;  // 0: still live
  };
  // Power 2.5 a press: 4 presses on normal, 2 when doubled (easy or fever).
  const Case cases[] = {
      {1, false, 3, 0},
      {1, false, 4, kTheoryMashSuccess},
      {0, false, 2, kTheoryMashSuccess},
      {1, true, 2, kTheoryMashSuccess},
      {1, false, 1, kTheoryMashFailure},
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    host.difficulty = c.difficulty;
    SetFirstNote(host, TheoryArmingMusic::kMash, "2.5");
    OneNote note(host);
    note.Spawn(10);
    note.loaded.status->fever = c.fever ? 1 : 0;
    for (int32_t i = 0; i < c.presses; ++i) note.Press(1u << (i % 4));
    if (c.result == kTheoryMashFailure) note.Run(80);
    EXPECT_EQ(note.music.GetSlot(0).result, c.result) << c.difficulty << " " << c.presses;
  }
}

TEST(TheoryArmingMusic, NotesTimeOutAsMissesWithOrWithoutTheirWord) {
  for (const bool words : {true, false}) {
    TheoryBattleHost host;
    OneNote note(host);
    note.notes.words = words;
    note.Spawn(80);
    EXPECT_EQ(note.music.GetSlot(0).active, 1) << words;
    note.Run(1);
    EXPECT_EQ(note.music.GetSlot(0).active, 0) << words;
    EXPECT_EQ(note.music.GetSlot(0).result, kTheoryMiss) << words;
    EXPECT_EQ(note.loaded.status->tension, 0) << "10 - 1500, kept at 0";
  }
}

TEST(TheoryArmingMusic, ARestSpawnsNothingAndAFullSetReusesSlotZero) {
  TheoryBattleHost host;
  host.Replace("chart_level2", "BPM001\t\t0\t4\t-1", "BPM001\t\t0\t4\t7");  // a kind no table knows
  OneNote note(host);
  note.Spawn(0);
  const int32_t before = note.music.GetSpawnCount();
  note.music.SpawnNote(note.loaded.param, *note.loaded.status, 1, "BPM001");
  EXPECT_EQ(note.music.GetSpawnCount(), before) << "kind 7 spawns nothing";
  for (int32_t i = 0; i < 40; ++i) note.music.SpawnNote(note.loaded.param, *note.loaded.status, 1, "BPM000");
  EXPECT_EQ(note.music.GetSpawnCount(), before + 40);
  for (int32_t slot = 0; slot < TheoryArmingMusic::kSlots; ++slot) EXPECT_EQ(note.music.GetSlot(slot).active, 1);
}

TEST(TheoryArmingMusic, NotesStayPlayablePastTwoThousandFiveHundredSpawns) {
  TheoryBattleHost host;
  OneNote note(host);
  note.Spawn(0);
  // Spawned and timed out in turn, far past the priority counter's 0.
  for (int32_t i = 0; i < 2600; ++i) {
    note.music.SpawnNote(note.loaded.param, *note.loaded.status, 1, "BPM000");
    note.Run(81);
  }
  EXPECT_LT(note.music.GetNotePriority(), 0);
  note.music.SpawnNote(note.loaded.param, *note.loaded.status, 1, "BPM000");
  note.Run(60);
  note.loaded.status->combo = 0;
  note.Press(1u);
  EXPECT_EQ(note.loaded.status->combo, 1) << "the newest note is still hit";
}

TEST(TheoryArmingMusic, GlyphFramesByButtonAndSet) {
  struct Case {
    int32_t button, set, frame;
  };
  for (const Case& c : {Case{0, 1, 8}, Case{0, 4, 10}, Case{1, 3, 11}, Case{2, 2, 17}, Case{3, 1, 21}, Case{3, 4, 23},
                        Case{4, 1, -1}, Case{-1, 1, -1}, Case{0, 0, -1}, Case{0, 5, -1}}) {
    EXPECT_EQ(TheoryNoteGlyphFrame(c.button, c.set), c.frame) << c.button << " " << c.set;
  }
}

// The set from the two input settings: a glyph style 1 or 2 wins over the
// pad; else the pad of kind 2 has set 3, any other (none yet, a keyboard
// style) set 4.
TEST(TheoryArmingMusic, GlyphSetFromTheInputSettings) {
  struct Case {
    int32_t style, kind, set;
  };
  for (const Case& c : {Case{1, 2, 1}, Case{2, 1, 2}, Case{2, 2, 2}, Case{0, 2, 3}, Case{3, 2, 3}, Case{0, 0, 4},
                        Case{0, 1, 4}, Case{0, 3, 4}, Case{-1, 1, 4}}) {
    EXPECT_EQ(TheoryGlyphSet(c.style, c.kind), c.set) << c.style << " " << c.kind;
  }
}

// A live note's art shows its button's glyph in the host's set; in fever the
// fever glyph while the concentration lasts two seconds of drain; a mash
// note all four buttons' glyphs.
TEST(TheoryArmingMusic, LiveNotesShowTheirButtonGlyphsInTheHostsSet) {
  struct Case {
    int32_t kind, set;
    bool fever;
    int32_t concentration;  // against a drain of 10 a frame: 1,200 is two seconds
    std::map<std::string, int32_t> frames;
  };
  const Case cases[] = {
      {TheoryArmingMusic::kTap, 2, false, 10000, {{"p_bt", 9}}},  // easy asks for B
      {TheoryArmingMusic::kTap, 4, false, 10000, {{"p_bt", 10}}},
      {TheoryArmingMusic::kTap, 4, true, 1200, {{"p_bt", kTheoryNoteFeverGlyphFrame}}},
      {TheoryArmingMusic::kTap, 4, true, 1199, {{"p_bt", 10}}},
      {TheoryArmingMusic::kHold, 1, false, 10000, {{"p_bt", 8}}},
      {TheoryArmingMusic::kMash, 3, false, 10000, {{"i_000", 7}, {"i_001", 11}, {"i_002", 15}, {"i_003", 20}}},
      {TheoryArmingMusic::kTap, 0, false, 10000, {}},  // a set the tables lack: left as it is
  };
  for (const Case& c : cases) {
    TheoryBattleHost host;
    host.glyph_set = c.set;
    if (c.kind != TheoryArmingMusic::kTap) SetFirstNote(host, c.kind, c.kind == TheoryArmingMusic::kMash ? "2.5" : "30");
    OneNote note(host);
    note.Spawn(0);
    note.loaded.status->fever = c.fever ? 1 : 0;
    note.loaded.status->fever_drain = 10;
    note.loaded.status->concentration = c.concentration;
    note.Run(1);
    EXPECT_EQ(note.notes.frames[0], c.frames) << c.kind << " " << c.set << " " << c.fever << " " << c.concentration;
  }
}

TEST(TheoryArmingMusic, TheCoverHidesOddNotesOnlyInAnAttackOfPatternZeroOutsideFever) {
  struct Case {
    int32_t active, pattern;
    bool fever;
    bool odd_visible;
  };
  for (const Case& c :
       {Case{1, 0, false, true}, Case{1, 0, true, false}, Case{1, 1, false, false}, Case{0, 0, false, false}}) {
    TheoryBattleHost host;
    OneNote note(host);
    note.Spawn(0);
    note.music.SpawnNote(note.loaded.param, *note.loaded.status, 0, "BPM000");
    TheoryArmingStatus& st = *note.loaded.status;
    st.attack_active = c.active;
    st.current_attack = 0;
    st.attack_pattern[0] = c.pattern;
    st.fever = c.fever ? 1 : 0;
    note.Run(1);
    EXPECT_EQ(note.music.GetSlot(0).parity, 0);
    EXPECT_EQ(note.music.GetSlot(1).parity, 1);
    EXPECT_FALSE(note.notes.covers[0]) << c.active << c.pattern << c.fever;
    EXPECT_EQ(note.notes.covers[1], c.odd_visible) << c.active << c.pattern << c.fever;
  }
}

}  // namespace
