// The rebuttal showdown played frame by frame over recorded HUD, cut-ins and
// game calls, with statements on the board's fake sprites: rounds won,
// repeated, emptied and lost, the sword-lock both ways, strokes that cut a
// statement once, the capped combo bonus, the thrust's endings, the speed
// modes, and the waits that can never end.
#include <gtest/gtest.h>

#include <cmath>

#include "rebuttal_fixture.h"
#include "saiban_test_tables.h"
#include "trial/saiban_dof_request.h"
#include "trial/saiban_manager.h"

namespace {

using q7test::FakeBoardHost;
using q7test::FakeStatementSprites;
using q7test::RebuttalCutins;
using q7test::RebuttalHud;
using q7test::ScriptedRebuttalHost;

class RebuttalShowdownTest : public q7test::RebuttalTest {
 protected:
  void SetUp() override {
    RebuttalTest::SetUp();
    MakeDebateStatementText(u"AB[CD]E", kDebateTagPlain, kDebateTagWeak, 0, &text_);
    MakeDebateStatementText(u"A[B]C", kDebateTagPlain, kDebateTagMarked, 0, &noise_);
    sprite_record_.lifetime = 30;
    sprite_record_.weak_spot = 0;
    data_.time_limit = 3600;
    round_.last_statement = 0;
    round_.lock_presses = 6;
    round_.lock_frames = 30;
    statement_.number = 0;
    statement_.display_length = 30;
    statement_.expected[0] = 2;
    statement_.speaker = 7;
    statement_.view = 1;
    showdown_ = std::make_unique<RebuttalShowdown>(
        RebuttalShowdownParts{hud_, cutins_, host_, sprites_board_, board_host_, *sprites_, texts_});
  }
  void TearDown() override {
    showdown_.reset();
    RebuttalTest::TearDown();
  }
  void Frames(int32_t n) {
    for (int32_t f = 0; f < n; ++f) showdown_->Update();
  }
  // Runs frames until the showdown reports a result (at most `limit`).
  int32_t RunToResult(int32_t limit = 600) {
    for (int32_t f = 0; f < limit && showdown_->GetResult() == 0; ++f) showdown_->Update();
    return showdown_->GetResult();
  }
  void ToReady(int32_t kind = 0) {
    showdown_->Start(kind, &data_);
    for (int32_t f = 0; f < 20 && showdown_->IsReady() == 0; ++f) showdown_->Update();
    ASSERT_EQ(showdown_->IsReady(), 1);
  }
  // The round set and its statement fed; returns the statement's board slot.
  int32_t Feed(const RebuttalStatementData& data) {
    showdown_->SetRoundData(&round_);
    EXPECT_EQ(showdown_->StartStatement(&text_, &sprite_record_, &data), 1);
    return LastSlot();
  }
  int32_t LastSlot() {
    for (int32_t s = StatementBoard::kSlots - 1; s >= 0; --s)
      if (showdown_->board->Get(s) != nullptr) return s;
    return -1;
  }
  FakeStatementSprites::Sprite& SpriteOf(int32_t slot) {
    return sprites_board_.At(showdown_->board->Get(slot)->sprite);
  }
  // Makes the statement hittable on character `c` at the sprite's line y.
  void Aim(int32_t slot, int32_t c, float y = 540.0f) {
    showdown_->board->Get(slot)->elapsed = 10.0f;
    SpriteOf(slot).hit_character = c;
    SpriteOf(slot).y = y;
  }

  FakeStatementSprites sprites_board_;
  FakeBoardHost board_host_;
  RebuttalHud hud_;
  RebuttalCutins cutins_;
  ScriptedRebuttalHost host_;
  RebuttalData data_;
  RebuttalRoundData round_;
  RebuttalStatementData statement_;
  DebateStatementText text_, noise_;
  DebateStatementRecord sprite_record_;
  std::unique_ptr<RebuttalShowdown> showdown_;
};


TEST_F(RebuttalShowdownTest, TheIntroPlaysTheStartCutinAndWaitsForTheBladeHud) {
  showdown_->Start(0, &data_);
  EXPECT_EQ(showdown_->active, 1);
  EXPECT_FLOAT_EQ(showdown_->speed.timeLeft, 3600.0f);
  Frames(6);
  EXPECT_EQ(showdown_->IsReady(), 1);
  EXPECT_EQ(cutins_.starts, (std::vector<int32_t>{6, 7, 8}));
  // The default patterns on both views and the play look.
  ASSERT_GE(host_.cameras.size(), 2u);
  EXPECT_EQ(host_.cameras[0].pattern, 721);
  EXPECT_EQ(host_.cameras[1].pattern, 723);
  EXPECT_EQ(host_.looks[0], "0:2:hanron_l_0.ppp");
  EXPECT_EQ(host_.looks[1], "1:2:hanron_r_0.ppp");
  EXPECT_EQ(hud_.cylinder_phases, (std::vector<int32_t>{1}));
}

TEST_F(RebuttalShowdownTest, StatementsAreRefusedBeforeTheRoundDataWhileNotAcceptingAndWhileLocked) {
  showdown_->Start(0, &data_);
  showdown_->SetRoundData(&round_);
  EXPECT_EQ(showdown_->StartStatement(&text_, &sprite_record_, &statement_), 0) << "still in the intro";
  Frames(6);
  ASSERT_EQ(showdown_->IsReady(), 1);
  showdown_->SetRoundData(nullptr);
  EXPECT_EQ(showdown_->StartStatement(&text_, &sprite_record_, &statement_), 0);
  EXPECT_EQ(showdown_->SetCurrentStatement(&statement_), 0);
  EXPECT_EQ(showdown_->IsReady(), 1) << "a refused statement starts nothing";
  EXPECT_EQ(showdown_->board->GetStarted(), 0);
  Feed(statement_);
  EXPECT_EQ(showdown_->state, RebuttalShowdown::kPlay);
  showdown_->locked = 1;
  showdown_->resume = 0;
  EXPECT_EQ(showdown_->StartStatement(&text_, &sprite_record_, &statement_), 0);
  EXPECT_EQ(showdown_->AddNoise(&noise_, &sprite_record_, nullptr), 0);
}

TEST_F(RebuttalShowdownTest, TheGaugeAtTheLoopsEndDecidesTheRound) {
  struct Case {
    int16_t start, threshold;
    uint8_t lock_on_win;
    int32_t state, result;
  };
  const Case cases[] = {
      {70, 70, 0, RebuttalShowdown::kRoundWon, RebuttalShowdown::kWon},  // exactly at the threshold
      {75, 70, 1, RebuttalShowdown::kSwordLock, 0},                       // a won round asked to duel
      {60, 70, 0, RebuttalShowdown::kSwordLock, 0},                       // 10 below
      {59, 70, 0, RebuttalShowdown::kRoundRepeat, RebuttalShowdown::kRepeat},
      {0, 70, 0, RebuttalShowdown::kRoundEmptied, RebuttalShowdown::kEmptied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gauge " << c.start << " threshold " << c.threshold);
    hud_ = RebuttalHud();
    host_.sounds.clear();
    round_.gauge_start = c.start;
    round_.gauge_threshold = c.threshold;
    round_.lock_on_win = c.lock_on_win;
    ToReady();
    Feed(statement_);
    for (int32_t f = 0; f < 200 && showdown_->state == RebuttalShowdown::kPlay; ++f) showdown_->Update();
    EXPECT_EQ(showdown_->state, c.state);
    EXPECT_EQ(showdown_->GetResult(), c.result);
    EXPECT_EQ(showdown_->resume, 1);
    EXPECT_EQ(hud_.cylinder_phases.back(), 3) << "the play HUD hidden";
    if (c.start == 0) {
      EXPECT_EQ(showdown_->locked, 1);
      EXPECT_EQ(host_.Count("Q7_SE_317"), 1);
      EXPECT_EQ(showdown_->accepting, 1);
    }
    if (c.state == RebuttalShowdown::kRoundRepeat || c.state == RebuttalShowdown::kRoundEmptied) {
      EXPECT_FLOAT_EQ(showdown_->gauge->tweenTarget, 50.0f);
    }
    showdown_->Release();
  }
}

TEST_F(RebuttalShowdownTest, TheSwordLockIsWonByPressesInTimeAndLostOtherwise) {
  struct Case {
    bool press;
    bool life_or_death;
    int32_t presses_needed, result, cue;
    float gauge;
  };
  const Case cases[] = {
      {true, false, 6, RebuttalShowdown::kWon, 38, 80.0f},
      {true, true, 3, RebuttalShowdown::kWon, 38, 80.0f},
      {false, false, 6, RebuttalShowdown::kEmptied, 39, 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press << " skill " << c.life_or_death);
    hud_ = RebuttalHud();
    Equip("THE_POWER_OF_LIFE_OR_DEATH", c.life_or_death ? 1 : 0);
    round_.gauge_start = 65;
    round_.gauge_threshold = 70;
    ToReady();
    Feed(statement_);
    for (int32_t f = 0; f < 200 && showdown_->state == RebuttalShowdown::kPlay; ++f) showdown_->Update();
    ASSERT_EQ(showdown_->state, RebuttalShowdown::kSwordLock);
    host_.decide = c.press ? 1 : 0;
    const int32_t result = RunToResult(100);
    host_.ClearInput();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(showdown_->lockPressesNeeded, c.presses_needed);
    EXPECT_EQ(showdown_->lockPresses, c.press ? c.presses_needed : 0);
    EXPECT_EQ(showdown_->lockFrames, c.press ? c.presses_needed : 30);
    EXPECT_TRUE(hud_.HasEvent(32) && hud_.HasEvent(33) && hud_.HasEvent(35) && hud_.HasEvent(c.cue));
    EXPECT_EQ(std::count(hud_.events.begin(), hud_.events.end(), 34), c.press ? c.presses_needed : 0);
    EXPECT_EQ(host_.stopped, (std::vector<std::string>{"Q7_SE_378"}));
    host_.stopped.clear();
    EXPECT_FLOAT_EQ(showdown_->gauge->tweenTarget, c.gauge);
    EXPECT_EQ(showdown_->accepting, 1);
    showdown_->Release();
  }
}

TEST_F(RebuttalShowdownTest, OutcomeCuesEndWhenTheirHudEventHasFinished) {
  for (const int32_t n : {1, 2}) {
    ToReady();
    showdown_->StartOutcome(n);
    hud_.busy_events[n == 1 ? 36 : 37] = 1;
    Frames(5);
    EXPECT_EQ(showdown_->IsOutcomeDone(), 0);
    hud_.busy_events.clear();
    Frames(1);
    EXPECT_EQ(showdown_->IsOutcomeDone(), 1);
    EXPECT_EQ(showdown_->accepting, 1);
    EXPECT_EQ(host_.Count(n == 1 ? "Q7_SE_329" : "Q7_SE_332"), 1);
    showdown_->Release();
  }
}

TEST_F(RebuttalShowdownTest, OneStrokeCutsAStatementOnceAndTheThirdCutBreaksItThrough) {
  round_.gauge_start = 50;
  ToReady();
  sprite_record_.break_length = 3;
  sprite_record_.lifetime = 1000;
  statement_.gauge_push = 20;
  const int32_t slot = Feed(statement_);
  Frames(20);  // the gauge has settled at the round's start
  Aim(slot, 0);
  for (int32_t stroke = 1; stroke <= 3; ++stroke) {
    SCOPED_TRACE(stroke);
    host_.decide = 1;
    Frames(1);
    host_.ClearInput();
    Frames(25);  // the whole sweep: every frame's three lines meet the statement
    EXPECT_EQ(hud_.Effects(23).size() + hud_.Effects(24).size(), size_t(stroke)) << "one cut per stroke";
  }
  EXPECT_EQ(hud_.Effects(24).size(), 1u) << "the third cut breaks it through";
  EXPECT_EQ(host_.Count("Q7_SE_375"), 3);
  EXPECT_EQ(host_.Vibrations("Hanron_Hit"), 3);
  EXPECT_FLOAT_EQ(showdown_->gauge->tweenTarget, 70.0f);
  ASSERT_FALSE(host_.shakes.empty());
  EXPECT_EQ(host_.shakes.back().view, 0) << "a push for the player shakes its side";
  EXPECT_FLOAT_EQ(host_.shakes.back().amplitude, 0.1f);
}

TEST_F(RebuttalShowdownTest, TheComboGivesTwoSecondsPerCutAfterTheFirstNeverBeyondTheLimit) {
  round_.gauge_start = 50;
  ToReady();
  RebuttalStatementData other = statement_;
  const int32_t a = Feed(statement_);
  EXPECT_EQ(showdown_->AddNoise(&text_, &sprite_record_, &other), 1);
  const int32_t b = LastSlot();
  showdown_->SetRoundData(&round_);
  EXPECT_EQ(showdown_->StartStatement(&text_, &sprite_record_, &other), 1);
  const int32_t c = LastSlot();
  for (const int32_t s : {a, b, c}) Aim(s, 0);
  // Some time gone: the bonus comes back up to the limit and no further.
  showdown_->speed.timeLeft = 3500.0f;
  host_.decide = 1;
  Frames(1);
  host_.ClearInput();
  Frames(3);
  EXPECT_EQ(showdown_->combo, 3);
  EXPECT_EQ(hud_.combos, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(hud_.hit_numbers, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(host_.Count("Q7_SE_375"), 1) << "only the stroke's first cut sounds";
  EXPECT_LE(showdown_->speed.timeLeft, 3600.0f);
  EXPECT_GT(showdown_->speed.timeLeft, 3590.0f);
}

TEST_F(RebuttalShowdownTest, TheThrustEndsTheShowdownByItsBladeAndAim) {
  struct Case {
    int32_t kind, blade;
    float line_y;  // the weak spot's line: on the thrust line (540) or off it
    int32_t phase;
    int32_t result, perfect;
    std::vector<int32_t> achievements;
    size_t records;
  };
  const Case cases[] = {
      {0, 2, 540.0f, 3, RebuttalShowdown::kRefutedResult, 1, {17, 20}, 1},
      {0, 2, 100.0f, 3, RebuttalShowdown::kRefutedResult, 0, {17}, 1},
      {0, 3, 540.0f, 3, RebuttalShowdown::kWrongBladeResult, 0, {}, 0},
      {1, 3, 100.0f, 3, RebuttalShowdown::kRefutedResult, 0, {17}, 0},  // any blade; no record
      {0, 2, 540.0f, 50, RebuttalShowdown::kRefutedResult, 1, {17, 20}, 0},  // a phase outside 0-49
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " blade " << c.blade << " y " << c.line_y);
    hud_ = RebuttalHud();
    cutins_.commands.clear();
    host_.achievements.clear();
    host_.records.clear();
    host_.vibrations.clear();
    host_.phase = c.phase;
    hud_.blade = c.blade;
    round_.gauge_start = 50;
    ToReady(c.kind);
    const int32_t slot = Feed(statement_);
    Frames(2);
    Aim(slot, 2, c.line_y);
    host_.thrust = 1;
    Frames(1);
    host_.ClearInput();
    const int32_t result = RunToResult(400);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(showdown_->perfect, c.perfect);
    EXPECT_EQ(host_.achievements, c.achievements);
    EXPECT_EQ(showdown_->GetHitInfo().bladeId, c.blade);
    EXPECT_EQ(showdown_->GetHitInfo().statement, 0);
    ASSERT_EQ(host_.records.size(), c.records);
    if (c.result == RebuttalShowdown::kWrongBladeResult) {
      EXPECT_EQ(hud_.Effects(25), (std::vector<int32_t>{kDebateTagWeak}));
      EXPECT_EQ(host_.Count("Q7_SE_377"), 1);
      EXPECT_EQ(showdown_->accepting, 1);
      showdown_->Release();
      continue;
    }
    EXPECT_EQ(host_.Vibrations("Hanron_Finish"), 1);
    EXPECT_EQ(showdown_->active, 0) << "released at the end";
    const int32_t v = c.perfect;
    EXPECT_EQ(cutins_.commands, (std::vector<std::pair<int32_t, int32_t>>{{v, 0}, {v, 1}, {v, 3}, {v, 4}, {v, 5},
                                                                          {v, 7}}));
    EXPECT_EQ(hud_.Effects(26).size(), 1u);
    EXPECT_EQ(hud_.Effects(15).size(), size_t(c.perfect));
    if (c.records == 1) {
      const TrialPhaseRecord& r = host_.records[0].second;
      EXPECT_EQ(host_.records[0].first, 3);
      EXPECT_EQ(r.kind, 1);
      EXPECT_EQ(r.value, 3600);
      EXPECT_GT(r.time_frames, 3590);
      const int32_t score = int32_t(std::ceil(float(r.time_frames) / 6.0f));
      EXPECT_NEAR(r.time_tenths, c.perfect != 0 ? int32_t(std::ceil(score * 1.5f)) : score, 1);
      EXPECT_EQ(r.first_difficulty, 1);
      EXPECT_EQ(r.second_difficulty, 2);
      EXPECT_EQ(r.route_flag, 0);
    }
  }
}

TEST_F(RebuttalShowdownTest, NoiseStopsTheWordsCuttingButNotItsFlight) {
  round_.gauge_start = 50;
  hud_.blade = 2;
  ToReady();
  Feed(statement_);
  EXPECT_EQ(showdown_->AddNoise(&noise_, &sprite_record_, nullptr), 1);
  const int32_t noise = LastSlot();
  Aim(noise, 1);
  host_.thrust = 1;
  Frames(1);
  host_.ClearInput();
  Frames(4);
  EXPECT_EQ(hud_.Effects(13).size(), 1u);
  EXPECT_EQ(showdown_->cut, 1);
  ASSERT_NE(showdown_->blade, nullptr);
  EXPECT_EQ(showdown_->blade->finished, 0);
  EXPECT_EQ(showdown_->state, RebuttalShowdown::kPlay);
}

TEST_F(RebuttalShowdownTest, TimeUpAndVoiceGoneEndTheShowdown) {
  data_.time_limit = 20;
  round_.gauge_start = 50;
  ToReady();
  Feed(statement_);
  EXPECT_EQ(RunToResult(), RebuttalShowdown::kTimeUpResult);
  EXPECT_EQ(cutins_.starts, (std::vector<int32_t>{6, 7, 8, 12, 13, 14}));
  EXPECT_EQ(showdown_->active, 0);

  data_.time_limit = 3600;
  ToReady();
  Feed(statement_);
  Frames(2);
  SaveGauges::SetVoice(0);
  EXPECT_EQ(RunToResult(), RebuttalShowdown::kVoiceGoneResult);
  EXPECT_EQ(showdown_->active, 0);
}

TEST_F(RebuttalShowdownTest, ALoadThatCanNeverComeEndsTheStoryInsteadOfHoldingIt) {
  enum Where { kStart, kTimeUp, kRefutation };
  for (const Where where : {kStart, kTimeUp, kRefutation}) {
    SCOPED_TRACE(where);
    host_.failures.clear();
    cutins_.failed = 0;
    cutins_.loaded = 1;
    data_.time_limit = where == kTimeUp ? 20 : 3600;
    hud_.blade = 2;
    round_.gauge_start = 50;
    if (where == kStart) {
      cutins_.loaded = 0;
      cutins_.failed = 1;
      showdown_->Start(0, &data_);
    } else {
      ToReady();
      const int32_t slot = Feed(statement_);
      if (where == kRefutation) {
        Frames(2);
        Aim(slot, 2);
        host_.thrust = 1;
        Frames(1);
        host_.ClearInput();
      }
      cutins_.loaded = 0;
      cutins_.failed = 1;
    }
    EXPECT_EQ(RunToResult(400), RebuttalShowdown::kFailedResult);
    EXPECT_EQ(host_.failures.size(), 1u);
    EXPECT_EQ(showdown_->active, 0);
  }
}

TEST_F(RebuttalShowdownTest, SpeedModesScaleTimeAndSpendConcentration) {
  struct Case {
    bool fast, focus, allow;
    int32_t concentration;
    int32_t mode;
    float time_step;
    int32_t concentration_after;
  };
  const Case cases[] = {
      {false, true, true, 2000, kDebateSpeedNormal, 1.0f, 2020},  // exactly 2000: refused, refilled
      {false, true, true, 2001, kDebateSpeedConcentration, 0.1f, 1},
      {true, true, true, 5000, kDebateSpeedFast, 2.0f, 5040},  // fast wins; refill times 2
      {false, true, false, 5000, kDebateSpeedNormal, 1.0f, 5020},  // not allowed here
      {false, false, true, 5000, kDebateSpeedNormal, 1.0f, 5020},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fast " << c.fast << " focus " << c.focus << " at " << c.concentration);
    showdown_->Start(0, &data_);
    showdown_->speed.concentrationMax = 10000;
    showdown_->speed.concentration = c.concentration;
    host_.fast = c.fast;
    host_.focus = c.focus;
    EXPECT_EQ(showdown_->StepSpeedAndTime(c.allow, true), 0);
    EXPECT_EQ(showdown_->speed.mode, c.mode);
    EXPECT_FLOAT_EQ(showdown_->speed.timeLeft, 3600.0f - c.time_step);
    EXPECT_EQ(showdown_->speed.concentration, c.concentration_after);
    EXPECT_FLOAT_EQ(showdown_->gauge->speed, c.time_step);
    EXPECT_FLOAT_EQ(host_.camera_scale, c.time_step);
    EXPECT_EQ(data_.speed_mode, c.mode);
    host_.ClearInput();
    showdown_->SetSpeedMode(kDebateSpeedNormal);
    showdown_->Release();
  }
  // In concentration with 49 left the next frame falls back, and its refill counts.
  hud_.controls.clear();
  host_.vibrations.clear();
  showdown_->Start(0, &data_);
  showdown_->speed.concentrationMax = 10000;
  showdown_->speed.concentration = 2049;
  host_.focus = 1;
  showdown_->StepSpeedAndTime(true, true);
  ASSERT_EQ(showdown_->speed.mode, kDebateSpeedConcentration);
  EXPECT_EQ(showdown_->speed.concentration, 49);
  EXPECT_EQ(hud_.controls, (std::vector<int32_t>{6}));
  EXPECT_EQ(host_.Vibrations("Seishin"), 1);
  showdown_->StepSpeedAndTime(true, true);
  EXPECT_EQ(showdown_->speed.mode, kDebateSpeedNormal);
  EXPECT_EQ(showdown_->speed.concentration, 69);
  EXPECT_EQ(hud_.controls, (std::vector<int32_t>{6, 7}));
  // Time runs out exactly once it reaches 0.
  host_.ClearInput();
  showdown_->speed.timeLeft = 1.5f;
  EXPECT_EQ(showdown_->StepSpeedAndTime(true, true), 0);
  EXPECT_EQ(showdown_->StepSpeedAndTime(true, true), 1);
  EXPECT_FLOAT_EQ(showdown_->speed.timeLeft, 0.0f);
}

TEST_F(RebuttalShowdownTest, TheTrialManagerStepsItInItsSlotAndReleasesItWithItself) {
  q7test::CourtTables files;
  SaibanCourtWorld world;
  SaibanManager* manager = SaibanManager::Create(files.Images(), world);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetRebuttalShowdown(), nullptr);
  manager->SetRebuttalShowdown(std::move(showdown_));
  RebuttalShowdown* showdown = manager->GetRebuttalShowdown();
  ASSERT_NE(showdown, nullptr);
  showdown->Start(0, &data_);
  SaibanViewLook look;
  for (int32_t f = 0; f < 6; ++f) manager->Update(SaibanLookInput{}, look);
  EXPECT_EQ(showdown->IsReady(), 1);
  SaibanManager::Destroy();
  EXPECT_EQ(host_.all_stopped, 1) << "released with the manager";
}

}  // namespace
