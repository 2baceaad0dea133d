// The scrum debate: the intro's pages, play under the speed modes, the
// climax's rounds up and down (with "DUET"), the gauge's modes, the win with
// its phase record, time up, voice gone, and the waits that can never end.
#include "trial/scrum_debate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "save/save_data.h"
#include "save/save_gauges.h"
#include "save/save_options.h"
#include "save/save_skills.h"
#include "save/save_trial_results.h"
#include "scrum_debate_fixture.h"
#include "postprocess/crash.h"
#include "postprocess/fade_screen_manager.h"
#include "saiban_test_tables.h"
#include "trial/saiban_manager.h"
#include "trial/statement_board.h"

namespace {

using q7test::ScrumCallLog;

bool Has(const ScrumCallLog& log, const std::string& call) { return std::find(log.begin(), log.end(), call) != log.end(); }

using ScrumDebateTest = q7test::ScrumDebateTest;

TEST_F(ScrumDebateTest, OpeningRunsTheStandsThenFadesOut) {
  scrum.StartOpening();
  Frame();
  EXPECT_EQ(log, (ScrumCallLog{"performance 0", "fade in"}));
  ASSERT_EQ(court.cameras.size(), 1u);
  EXPECT_EQ(court.cameras[0].pattern, 1131);
  EXPECT_EQ(court.cameras[0].character, 20);
  Frames(359);
  EXPECT_FALSE(Has(log, "performance 3"));
  Frame();
  EXPECT_TRUE(Has(log, "performance 3"));
  Frames(510);
  EXPECT_EQ(log.back(), "fade out");
  Frames(3);  // the fade runs
  EXPECT_EQ(scrum.IsOpeningDone(), 0);
  Frame();
  EXPECT_EQ(scrum.IsOpeningDone(), 1);
  EXPECT_EQ(log.back(), "performance 0");
}

TEST_F(ScrumDebateTest, IntroPagesSkipByAnyKeyButNotTheLastWait) {
  ASSERT_EQ(scrum.Start(&data, 3), 1);
  Frame();  // the first page
  EXPECT_TRUE(Has(log, "scrum 2"));
  EXPECT_TRUE(Has(log, "look 0/2 scrum_0.ppp"));
  for (int32_t page = 3; page <= 5; ++page) {
    Frame(0x40);
    EXPECT_TRUE(Has(log, "scrum " + std::to_string(page))) << page;
  }
  EXPECT_EQ(scrum.step, 9);
  for (int32_t i = 0; i < 119; ++i) Frame(0x40);  // the last wait is not skipped
  EXPECT_EQ(scrum.step, 9);
  Frame();
  Frame();
  EXPECT_EQ(scrum.IsReady(), 1);
  EXPECT_EQ(scrum.accepting, 1);
  const std::vector<int32_t> patterns = {1084, 1085, 1086, 1087};
  std::vector<int32_t> seen;
  for (const auto& c : court.cameras) seen.push_back(c.pattern);
  EXPECT_EQ(seen, patterns);
  EXPECT_EQ(sound.played,
            (std::vector<std::string>{"Q7_SE_363", "Q7_SE_364", "Q7_SE_364", "Q7_SE_365", "Q7_SE_356", "Q7_SE_359"}));
}

TEST_F(ScrumDebateTest, SpeedModesInTheScrum) {
  struct Case {
    const char* name;
    int32_t modeBefore, concentration;
    uint32_t held;  // R1 concentration, the cancel button fast
    int32_t lock, timerRunning;
    int32_t mode, concentrationAfter;
    float timeLeft, elapsed;
  };
  const uint32_t fast = input->GetCancelMask(), focus = 0x200;
  const Case cases[] = {
      {"2000 cannot enter", 0, 2000, focus, 0, 1, 0, 2020, 99, 1},
      {"2001 enters, leaving 1", 0, 2001, focus, 0, 1, 2, 1, 99.9f, 0.1f},
      {"49 left falls back, refilled", 2, 49, focus, 0, 1, 0, 69, 99, 1},
      {"fast over concentration", 0, 3000, fast | focus, 0, 1, 1, 3040, 98, 2},
      {"the lock refuses concentration", 0, 3000, focus, 1, 1, 0, 3020, 99, 1},
      {"the timer stopped, elapsed still counts", 0, 3000, fast, 0, 0, 1, 3040, 100, 2},
  };
  ASSERT_TRUE(RunToReady());
  ASSERT_EQ(scrum.StartStatement(statement, 0), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scrum.Resume(c.lock);
    scrum.SetSpeedMode(c.modeBefore);
    scrum.speed.concentration = c.concentration;
    scrum.speed.concentrationMax = 5000;
    scrum.speed.timeLeft = 100.0f;
    scrum.elapsed = 0.0f;
    scrum.timerRunning = c.timerRunning;
    log.clear();
    Frame(c.held);
    EXPECT_EQ(scrum.speed.mode, c.mode);
    EXPECT_EQ(scrum.speed.concentration, c.concentrationAfter);
    EXPECT_FLOAT_EQ(scrum.speed.timeLeft, c.timeLeft);
    EXPECT_FLOAT_EQ(scrum.elapsed, c.elapsed);
    EXPECT_EQ(data.speedMode, c.mode);
    EXPECT_FLOAT_EQ(court.speed, scrum.speed.factor);
    // The scrum's own rules: no vibration, no timer on the HUD.
    EXPECT_FALSE(Has(log, "vibration Seishin"));
    for (const std::string& call : log) EXPECT_NE(call.rfind("timer", 0), 0u) << call;
    if (c.mode == 1 && c.modeBefore != 1) {
      EXPECT_TRUE(Has(log, "look 0/4 nonstop_giron_fast.ppp"));
    }
    if (c.mode == 2 && c.modeBefore != 2) {
      EXPECT_TRUE(Has(log, "look 0/2 -"));  // the concentration look
      EXPECT_TRUE(Has(log, "shading 2"));
    }
    scrum.SetSpeedMode(0);
  }
}

TEST_F(ScrumDebateTest, StatementsEndByTimeOrByTheAnswer) {
  ASSERT_TRUE(RunToReady());
  EXPECT_EQ(scrum.StartStatement(statement, 1), 1);
  EXPECT_EQ(scrum.StartStatement(statement, 1), 0);  // not accepting
  EXPECT_EQ(court.cameras.back().pattern, 900);
  EXPECT_EQ(court.cameras.back().character, 4);
  scrum.Resume(0);
  scrum.timerRunning = 1;
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultNone);
  scrum.EndStatement();
  Frame();
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultStatementDone);
  EXPECT_EQ(scrum.accepting, 1);
  EXPECT_EQ(scrum.StartStatement(statement, 0), 1);
  Frames(29);
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultNone);
  Frames(40);
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultStatementDone);
}

TEST_F(ScrumDebateTest, ClimaxRoundsGoUpAndDown) {
  struct Case {
    const char* name;
    const char* skill;
    const char* presses;  // r right, w wrong, . none; a round needs 2 right, allows 2 wrong
    int32_t round, step;
    float target;
  };
  const Case cases[] = {
      {"one round up", nullptr, "rr", 1, 16, 25},
      {"three rounds up", nullptr, "rrrrrr", 3, 16, 55},
      {"up then back", nullptr, "rrrrww", 1, 16, 25},
      {"a wrong press alone keeps the round", nullptr, "rrw", 1, 16, 25},
      {"round 0 lost ends the climax", nullptr, "ww", 0, 18, 10},
      {"all five won", nullptr, "rrrrrrrrrr", 5, 17, 70},
      {"DUET counts twice", "DUET", "rrr", 3, 16, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.skill != nullptr) SaveSkills::SetSkillEquipped(c.skill, 1);
    ASSERT_TRUE(RunToReady());
    ASSERT_TRUE(RunToPrompt());
    for (const char* p = c.presses; *p != '\0'; ++p) {
      if (*p == 'r') PressRight();
      if (*p == 'w') PressWrong();
      if (*p == '.') Frame();
      if (scrum.step == 14) Frame();  // the next round starts
    }
    EXPECT_EQ(scrum.climaxRound, c.round);
    EXPECT_EQ(scrum.step, c.step);
    EXPECT_FLOAT_EQ(scrum.gaugeTarget, c.target);
    if (c.skill != nullptr) {
      EXPECT_EQ(scrum.promptIndex, 0);  // every completed prompt goes back to the first
      SaveSkills::SetSkillEquipped(c.skill, 0);
    }
    scrum.Release();
  }
}

TEST_F(ScrumDebateTest, ARoundRunsOutOfTimeAndPromptsMoveOn) {
  data.rounds[0].timeLimit = 20.0f;
  data.rounds[1].timeLimit = 20.0f;
  for (auto& p : data.prompts) p.longestTime = p.shortestTime = 5.0f;
  ASSERT_TRUE(RunToReady());
  ASSERT_TRUE(RunToPrompt());
  PressRight();
  PressRight();
  Frame();
  EXPECT_EQ(scrum.climaxRound, 1);
  const int32_t index = scrum.promptIndex;
  Frames(5);
  EXPECT_EQ(scrum.promptIndex, (index + 1) % 10);  // the prompt's time ran out
  Frames(20);
  EXPECT_EQ(scrum.climaxRound, 0);  // the round's time ran out
  EXPECT_TRUE(Has(log, "flash red"));
  EXPECT_TRUE(Has(log, "flash blue"));
}

TEST_F(ScrumDebateTest, GaugeModes) {
  struct Case {
    const char* name;
    int32_t mode;
    float value, target;
    int32_t frames;
    int32_t modeAfter;
    float low, high;  // the value's range over the last half of the frames (hovering turns one
                      // unit past the target, carried a little further by its speed)
    const char* lookCall;
  };
  const Case cases[] = {
      {"rises to the target and hovers", 1, 0, 10, 400, 2, 7.0f, 13.0f, "jet 11"},
      {"falls to a lower target and hovers", 1, 40, 25, 400, 2, 22.0f, 28.5f, nullptr},
      {"an equal target stays still", 1, 40, 40, 50, 1, 40.0f, 40.0f, nullptr},
      {"rises to 100 and settles", 3, 70, 70, 200, 0, 100.0f, 100.0f, "jet 13"},
      {"falls to 0 and settles", 4, 20, 10, 200, 0, 0.0f, 0.0f, "jet 13"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RunToReady());
    scrum.gaugeMode = c.mode;
    scrum.gaugeValue = c.value;
    scrum.gaugeTarget = c.target;
    scrum.gaugeVelocity = 0.0f;
    scrum.gaugeLook = 0;
    log.clear();
    float low = 1000.0f, high = -1000.0f;
    for (int32_t f = 0; f < c.frames; ++f) {
      Frame();
      if (f >= c.frames / 2) {
        low = std::min(low, scrum.gaugeValue);
        high = std::max(high, scrum.gaugeValue);
      }
    }
    EXPECT_EQ(scrum.gaugeMode, c.modeAfter);
    EXPECT_GE(low, c.low);
    EXPECT_LE(high, c.high);
    EXPECT_FLOAT_EQ(hud.slide, scrum.gaugeValue);
    if (c.lookCall != nullptr) {
      EXPECT_TRUE(Has(log, c.lookCall));
    }
    scrum.Release();
  }
}

TEST_F(ScrumDebateTest, WinByScriptedPressesKeepsThePhaseRecord) {
  SaveOptions::SetFirstDifficulty(2);
  SaveOptions::SetSecondDifficulty(1);
  ASSERT_TRUE(RunToReady(7));
  scrum.Resume(0);
  ASSERT_EQ(scrum.StartStatement(statement, 0), 1);
  scrum.timerRunning = 1;
  Frames(10);
  scrum.EndPlay();
  ASSERT_TRUE(RunToPrompt());
  for (int32_t i = 0; i < 10; ++i) {
    PressRight();
    if (scrum.step == 14) Frame();
  }
  ASSERT_EQ(scrum.step, 17);
  const float time_left = scrum.speed.timeLeft;
  for (int32_t i = 0; i < 400 && scrum.GetResult() == ScrumDebate::kResultNone; ++i) Frame();
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultWon);
  EXPECT_EQ(scrum.gaugeValue, 100.0f);
  EXPECT_EQ(scrum.GetBoard(), nullptr);
  EXPECT_EQ(scrum.active, 0);
  for (const char* call :
       {"scrum 16", "vibration Sc_Climax", "scrum 17", "cutin 0/0", "vibration Sc_AllVekto", "cutin 0/1", "crash clear",
        "cutin 0/3", "cutin 0/4", "crash 0 960,540", "cutin 0/5", "cutin 0/7", "look 0/2 -"}) {
    EXPECT_TRUE(Has(log, call)) << call;
  }
  const TrialPhaseRecord* record = SaveTrialResults::GetTrialPhaseResult(7);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 6);
  EXPECT_EQ(record->time_tenths, static_cast<int32_t>(std::ceil(time_left / 6.0f)));
  EXPECT_EQ(record->value, 3600);
  EXPECT_EQ(record->time_frames, static_cast<int32_t>(time_left));
  EXPECT_EQ(record->first_difficulty, 2);
  EXPECT_EQ(record->second_difficulty, 1);
  EXPECT_EQ(record->route_flag, 0);
}

TEST_F(ScrumDebateTest, TimeUpAndVoiceGoneEndPlay) {
  struct Case {
    const char* name;
    float timeLeft;
    int32_t voice;
    int32_t result;
    const char* call;
  };
  const Case cases[] = {
      {"time up", 1.0f, 10, ScrumDebate::kResultTimeUp, "start cutin 14"},
      {"voice gone", 100.0f, 0, ScrumDebate::kResultVoiceGone, "fade out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RunToReady());
    scrum.Resume(0);
    ASSERT_EQ(scrum.StartStatement(statement, 0), 1);
    scrum.timerRunning = 1;
    scrum.speed.timeLeft = c.timeLeft;
    SaveGauges::SetVoice(c.voice);
    log.clear();
    for (int32_t i = 0; i < 300 && scrum.GetResult() <= ScrumDebate::kResultStatementDone; ++i) Frame();
    EXPECT_EQ(scrum.GetResult(), c.result);
    EXPECT_TRUE(Has(log, c.call));
    EXPECT_EQ(scrum.active, 0);
    SaveGauges::SetVoice(10);
  }
}

// A cut-in or the HUD that can never load ends the debate with a failure
// for the story, instead of holding the trial; a phase outside 0-49 keeps
// no record.
TEST_F(ScrumDebateTest, LoadsThatNeverComeEndWithAFailure) {
  struct Case {
    const char* name;
    bool timeUp, cutinFails, hudFails;
    const char* words;
  };
  const Case cases[] = {
      {"time-up cut-in", true, true, false, "time-up cut-in"},
      {"refutation cut-in", false, true, false, "refutation cut-in"},
      {"scrum HUD", false, false, true, "scrum HUD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RunToReady(50));
    cutin.ready = 0;
    cutin.failed = c.cutinFails ? 1 : 0;
    hud.failed = c.hudFails ? 1 : 0;
    hud.idle = 0;
    if (c.timeUp) {
      scrum.Resume(0);
      ASSERT_EQ(scrum.StartStatement(statement, 0), 1);
      scrum.timerRunning = 1;
      scrum.speed.timeLeft = 1.0f;
    } else {
      scrum.StartClimax();
      scrum.state = ScrumDebate::kWinning;
      scrum.step = 19;
    }
    Frames(5);
    EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultFailed);
    EXPECT_NE(std::string(scrum.GetFailure()).find(c.words), std::string::npos) << scrum.GetFailure();
    EXPECT_EQ(scrum.active, 0);
    cutin.ready = 1;
    cutin.failed = 0;
    hud.failed = 0;
    hud.idle = 1;
  }
  // Phase 50 was given: no record anywhere was written.
  for (int32_t n = 0; n < 50; ++n) EXPECT_NE(SaveTrialResults::GetTrialPhaseResult(n)->kind, 6) << n;
}

// The trial manager steps the scrum it was given and releases it when it goes.
TEST_F(ScrumDebateTest, TheTrialManagersSlotStepsAndReleasesIt) {
  SaibanCourtWorld world;
  SaibanManager* manager = SaibanManager::Create(SaibanTableImages{}, world);
  ASSERT_NE(manager, nullptr);
  auto owned =
      std::make_unique<ScrumDebate>(ScrumDebateLinks{hud, cutin, sound, court, sprites, DefaultDebateBoardHost()});
  ScrumDebate* scrum_in_court = owned.get();
  manager->SetScrumDebate(std::move(owned));
  EXPECT_EQ(manager->GetScrumDebate(), scrum_in_court);
  ASSERT_EQ(scrum_in_court->Start(&data, 0), 1);
  SaibanViewLook look;
  manager->Update({}, look);
  EXPECT_EQ(scrum_in_court->step, 6);  // the intro's first page was shown
  log.clear();
  SaibanManager::Destroy();
  EXPECT_TRUE(Has(log, "look 0/2 -"));  // released
}

// The game's courtroom: the manager's camera of the view, the screen's fade
// and shatter.
TEST(GameScrumDebateCourt, ReachesTheCamerasTheFadeAndTheShatter) {
  q7test::CourtTables tables;
  tables.camera = q7test::CameraTable({{.id = 0, .frame = 10.0f}, {.id = 1, .frame = 10.0f}});
  SaibanCourtWorld world;
  SaibanManager* manager = SaibanManager::Create(tables.Images(), world);
  ASSERT_NE(manager, nullptr);
  manager->SetStage(1);
  GameScrumDebateCourt court(*manager);
  court.StartCamera(2, 1, -1, 15);
  EXPECT_EQ(manager->GetCameraDirector().GetController(2).IsActive(), 1);
  EXPECT_EQ(manager->GetCameraDirector().GetController(0).IsActive(), 0);
  court.ShakeCamera(2, 10, 0.05f);
  court.StartStandPerformance(4);  // no stands: nothing to do
  SaibanManager::Destroy();

  FadeScreenManager* fade = FadeScreenManager::GetInstance();
  fade->Reset();
  court.FadeOut(2.0f);
  EXPECT_EQ(court.IsFading(), 1);
  EXPECT_EQ(fade->direction(), FadeScreenManager::kOut);
  court.FlashColor(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(fade->color()[2], 1.0f);
  fade->Reset();

  Crash* crash = Crash::GetInstance();
  const int32_t clears = crash->GetClearCount();
  court.ClearCrash();
  EXPECT_EQ(crash->GetClearCount(), clears + 1);
  EXPECT_EQ(court.IsCrashReady(), 1);
  court.StartCrash(0, 960.0f, 540.0f);
  EXPECT_EQ(crash->GetPattern(), 0);
  EXPECT_FLOAT_EQ(crash->GetY(), 540.0f);
  EXPECT_EQ(court.RandomInt(3, 3), 3);
  EXPECT_FLOAT_EQ(court.RandomFloat(5.0f, 5.0f), 5.0f);
}

TEST_F(ScrumDebateTest, RefusesToStartOrClimaxWithoutData) {
  EXPECT_EQ(scrum.Start(nullptr, 0), 0);
  scrum.StartClimax();
  EXPECT_EQ(scrum.state, ScrumDebate::kIdle);
  Frame();
  EXPECT_EQ(scrum.GetResult(), ScrumDebate::kResultNone);
}

}  // namespace
