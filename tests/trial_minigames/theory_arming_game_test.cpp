// The argument battle played whole over the test host: a player who presses
// every note at its impact wins through the final question; an idle one loses
// on the voice gauge or on the timer; a failed question gives the opponent
// its recovery and restarts the section; fever bought with RB ends at the
// break; the phase record is written only for a win and the voice always.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include <algorithm>
#include <string>

#include "support/log_capture.h"
#include "theory_arming_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace theory_arming_game_test {

namespace {

using q7test::PerfectPress;
using q7test::TheoryBattleHost;
using q7test::TheoryRecordingLqView;
using q7test::TheoryRecordingNotes;
using q7test::TheoryRecordingScreen;

// Picks the final question's fragments one a frame: in their order when
// `right`, else the reverse.
TheoryArmingPad Answer(const TheoryArmingGame& game, bool right, int32_t frame) {
  TheoryArmingPad pad;
  const TheoryArmingLq& lq = game.GetQuestion();
  if (game.GetQuestionState() != 4 || lq.GetState() != TheoryArmingLq::kAnswering || (frame & 1) != 0) return pad;
  const int32_t picks = lq.GetPicks();
  pad.pressed = 1u << lq.GetButton(right ? picks : TheoryArmingLq::kAnswers - 1 - picks);
  return pad;
}

struct Battle {
  Battle() : game(host, screen, notes, question) {}
  ~Battle() { game.Destroy(); }
  // Steps until the battle ends or `frames` pass; the step's result.
  int32_t Run(int32_t frames = 20000) {
    int32_t step = TheoryArmingGame::kRunning;
    for (int32_t i = 0; i < frames && step == TheoryArmingGame::kRunning; ++i) {
      host.WaitNextFrame();
      step = game.Step();
    }
    return step;
  }
  // Every note at its impact; the final questions answered right or wrong in turn.
  void PlayPerfectly() {
    host.pad = [this](int32_t frame) {
      if (game.GetPlayState() == 8) {
        const bool right = !answers.empty() && answers.front();
        if (game.GetQuestion().IsAllPicked() && !answers.empty() && !taken) {
          answers.erase(answers.begin());
          taken = true;
        }
        if (game.GetQuestion().GetPicks() == 0) taken = false;
        return Answer(game, right, frame);
      }
      return PerfectPress(game.GetMusic());
    };
  }
  bool Saw(const std::vector<std::string>& lines, const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  TheoryBattleHost host;
  TheoryRecordingScreen screen;
  TheoryRecordingNotes notes;
  TheoryRecordingLqView question;
  std::vector<bool> answers;  // the final questions' answers in turn
  bool taken = false;
  TheoryArmingGame game;
};

// Every note is reported when it spawns, on the frame before its impact and
// once when judged, in spawn order numbers scripted input can wait on; the
// question reports where its fragments lie and each pick. A player who acts
// on the reports alone (the note's button the frame after its impact report,
// the fragments in their order) wins with every note a CRITICAL.
TEST(TheoryArmingGame, APlayerWhoActsOnTheReportsAloneWins) {
  Battle b;
  b.host.difficulty = 1;  // buttons by the chart's rows, random where it says 4
  std::map<uint32_t, int32_t> buttons, spawned, impacts, judged;
  std::vector<int32_t> answer_buttons;
  size_t seen = 0;
  b.host.pad = [&](int32_t) {
    TheoryArmingPad pad;
    for (; seen < b.host.reports.size(); ++seen) {
      const std::string& line = b.host.reports[seen];
      uint32_t note = 0;
      int32_t kind = 0, button = 0, result = 0, answer = 0, pick = 0, a[4] = {};
      if (std::sscanf(line.c_str(), "theory arming: note %u spawned, kind %d, button %d", &note, &kind, &button) == 3) {
        EXPECT_EQ(spawned.count(note), 0u) << line;
        ++spawned[note];
        buttons[note] = button;
      } else if (std::sscanf(line.c_str(), "theory arming: note %u judged, result %d", &note, &result) == 2) {
        EXPECT_EQ(impacts.count(note), 1u) << "judged before its impact: " << line;
        EXPECT_EQ(result, kTheoryCritical) << line;
        ++judged[note];
      } else if (std::sscanf(line.c_str(), "theory arming: note %u at its impact", &note) == 1) {
        EXPECT_EQ(spawned.count(note), 1u) << "an impact before the spawn: " << line;
        ++impacts[note];
        pad.pressed |= 1u << buttons[note];
      } else if (std::sscanf(line.c_str(), "theory arming: question asked, answers on buttons %d %d %d %d", &a[0],
                             &a[1], &a[2], &a[3]) == 4) {
        answer_buttons.assign(a, a + 4);
        pad.pressed = 1u << a[0];
      } else if (std::sscanf(line.c_str(), "theory arming: answer %d picked as pick %d", &answer, &pick) == 2) {
        EXPECT_EQ(answer, pick + 1) << line;
        if (pick < 3) pad.pressed = 1u << answer_buttons[pick + 1];
      } else {
        ADD_FAILURE() << "an unknown report: " << line;
      }
    }
    return pad;
  };
  b.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(b.Run(), TheoryArmingGame::kCleared) << b.game.GetError();
  ASSERT_FALSE(spawned.empty());
  for (const auto& [note, count] : impacts) EXPECT_EQ(count, 1) << "note " << note;
  for (const auto& [note, count] : judged) EXPECT_EQ(count, 1) << "note " << note;
  // Three CRITICALs of 100 break each section of 300; the notes still flying
  // when a section ends are cleared unjudged and reach no impact.
  EXPECT_EQ(judged.size(), 6u);
  EXPECT_EQ(impacts.size(), 6u);
  EXPECT_EQ(answer_buttons.size(), 4u);
  EXPECT_EQ(TheoryArmingStatus::Get()->max_combo, 6);
}

TEST(TheoryArmingGame, APerfectPlayerWinsThroughTheFinalQuestion) {
  Battle b;
  b.PlayPerfectly();
  b.answers = {true};
  b.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(b.Run(), TheoryArmingGame::kCleared) << b.game.GetError();
  EXPECT_FALSE(b.game.IsVoiceLost());
  EXPECT_FALSE(b.game.IsTimeOver());
  // Two sections, each with its music; the attack opened at 150 damage.
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 2);
  EXPECT_TRUE(b.Saw(b.screen.lines, "attack message"));
  EXPECT_EQ(b.question.questions, 1);
  for (const char* line : {"cutin 0", "cutin 1", "opponent finish", "cutin 2"}) {
    EXPECT_TRUE(b.Saw(b.screen.lines, line)) << line;
  }
  EXPECT_FALSE(b.Saw(b.screen.lines, "cutin 4"));
  ASSERT_EQ(b.host.records.size(), 1u) << "the phase record of a win";
  const TheoryArmingResult& r = b.host.records[0];
  EXPECT_EQ(r.kind, 5);
  EXPECT_EQ(r.time_limit, 5400u);
  EXPECT_GT(r.time_left, 0u);
  EXPECT_EQ(r.time, r.time_left / 60 * 10);
  EXPECT_EQ(r.second_difficulty, 0);
  ASSERT_EQ(b.host.voice_written.size(), 1u);
  EXPECT_EQ(b.host.voice_written[0], 10000);
  EXPECT_EQ(b.game.GetStepState(), 0u);
  // The attack opened at 150 damage dealt and closed at 450.
  const TheoryArmingStatus& st = *TheoryArmingStatus::Get();
  EXPECT_EQ(st.next_attack, 1);
  EXPECT_EQ(st.attack_active, 0);
  EXPECT_EQ(st.max_combo, 5) << "every note a CRITICAL of 120";
  EXPECT_EQ(st.finished, 1);
}

TEST(TheoryArmingGame, AnIdlePlayerLosesOnTheVoiceOrOnTheTimer) {
  struct Case {
    int32_t voice;
    const char* play_time;  // the stage's seconds
    bool voice_lost, time_over;
    std::vector<std::string> cutins;
  };
  const Case cases[] = {
      // Every missed note empties the tension; each empty tension is an attack of 1000.
      {3000, "90", true, false, {"cutin 4"}},
      // The time-up is followed by the game over.
      {10000, "2", false, true, {"cutin 3", "cutin 4"}},
  };
  for (const Case& c : cases) {
    Battle b;
    b.host.voice = c.voice;
    b.host.Replace("theory_stage", "theory_stage1\t0\t90\t", std::string("theory_stage1\t0\t") + c.play_time + "\t");
    b.game.SetStageLabel("theory_stage1");
    ASSERT_EQ(b.Run(), TheoryArmingGame::kLost) << b.game.GetError();
    EXPECT_EQ(b.game.IsVoiceLost(), c.voice_lost) << c.voice;
    EXPECT_EQ(b.game.IsTimeOver(), c.time_over) << c.voice;
    std::vector<std::string> cutins;
    for (const std::string& line : b.screen.lines) {
      if (line.rfind("cutin", 0) == 0) cutins.push_back(line);
    }
    EXPECT_EQ(cutins, c.cutins) << c.voice;
    EXPECT_TRUE(b.host.records.empty()) << "no phase record for a loss";
    ASSERT_EQ(b.host.voice_written.size(), 1u) << "the voice is written back";
    if (c.voice_lost) {
      EXPECT_LE(b.host.voice_written[0], 0);
      EXPECT_TRUE(b.Saw(b.screen.lines, "damage 3000 2000"));
    }
    EXPECT_STREQ(b.game.GetError(), "");
  }
}

TEST(TheoryArmingGame, AFailedQuestionGivesTheRecoveryBackAndTheNextBreakAsksAgain) {
  Battle b;
  b.PlayPerfectly();
  b.answers = {false, true};
  b.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(b.Run(), TheoryArmingGame::kCleared) << b.game.GetError();
  EXPECT_EQ(b.question.questions, 2);
  EXPECT_EQ(b.host.Count("se Q7_SE_376"), 1) << "the failure's sound";
  EXPECT_EQ(b.host.Count("se Q7_SE_309"), 1) << "the success's sound";
  EXPECT_TRUE(b.Saw(b.screen.lines, "frames in"));
  // The final question's 2000 (x 1.0) off the voice; the section's music again.
  EXPECT_TRUE(b.Saw(b.screen.lines, "damage 10000 8000"));
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 3);
  ASSERT_EQ(b.host.voice_written.size(), 1u);
  EXPECT_EQ(b.host.voice_written[0], 8000);
}

TEST(TheoryArmingGame, AFailedAnswerOnTheLastVoiceEndsAsVoiceLostAfterTheRestart) {
  Battle b;
  b.PlayPerfectly();
  b.host.voice = 2000;  // the final question's damage empties it
  b.answers = {false};
  b.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(b.Run(), TheoryArmingGame::kLost);
  EXPECT_TRUE(b.game.IsVoiceLost());
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 3) << "the loop passes its restart first";
  EXPECT_TRUE(b.host.records.empty());
}

TEST(TheoryArmingGame, RbWithAFaceButtonStartsFeverAndJudgesNoNote) {
  Battle b;
  bool fever_pressed = false;
  int32_t combo_at_fever = -1;
  b.host.pad = [&](int32_t) {
    TheoryArmingPad pad = PerfectPress(b.game.GetMusic());
    if (pad.pressed != 0 && !fever_pressed) {
      pad.fever = true;
      fever_pressed = true;
      combo_at_fever = TheoryArmingStatus::Get()->combo;
    }
    return pad;
  };
  b.answers = {true};
  b.game.SetStageLabel("theory_stage1");
  // Step to the frame after the fever press.
  for (int32_t i = 0; i < 2000 && !fever_pressed; ++i) b.game.Step();
  b.game.Step();
  const TheoryArmingStatus& st = *TheoryArmingStatus::Get();
  EXPECT_EQ(st.fever, 1u);
  EXPECT_EQ(st.combo, combo_at_fever) << "the note was not judged";
  EXPECT_EQ(st.tension, st.tension_max);
  EXPECT_EQ(b.host.Count("se Q7_SE_446"), 1);
  EXPECT_EQ(b.host.Count("vibrate Riron_Fever"), 1);
  // Breaking the argument in fever ends it, the tension back at its base.
  for (int32_t i = 0; i < 5000 && TheoryArmingStatus::Get()->battle_state != kTheoryBattleBroken; ++i) b.game.Step();
  EXPECT_EQ(TheoryArmingStatus::Get()->fever, 0u);
  EXPECT_EQ(TheoryArmingStatus::Get()->tension, TheoryArmingStatus::Get()->tension_base);
  EXPECT_TRUE(b.Saw(b.screen.lines, "fever out"));
}

TEST(TheoryArmingGame, AStageOfThreeSectionsAsksItsQuestionAtTheThirdBreak) {
  Battle b;
  // Quotas 120, 120, 120, 0; the third section plays the second level's chart again.
  b.host.Replace("theory_stage", "theory_stage1\t0\t90\t300\t300\t0\t0", "theory_stage1\t0\t90\t120\t120\t120\t0");
  b.host.Replace("theory_stage", "chart_level1_a\tchart_level1_b\t\t\t\t\t\t\t\tchart_level2\t\t\t\t\t",
                 "chart_level1_a\tchart_level1_b\t\t\t\t\t\t\t\tchart_level2\tchart_level2\t\t\t\t");
  b.PlayPerfectly();
  b.answers = {true};
  b.game.SetStageLabel("theory_stage1");
  ASSERT_EQ(b.Run(), TheoryArmingGame::kCleared) << b.game.GetError();
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 3);
  EXPECT_EQ(b.question.questions, 1);
}

TEST(TheoryArmingGame, APackageThatNeverLoadsEndsTheBattleWithALine) {
  Battle b;
  b.host.failing = "flash/trial/program/riron_stage1/riron_stage1.ktc";
  b.game.SetStageLabel("theory_stage1");
  int32_t step = 0;
  q7test::CaptureLog(KtLogLevel::kError, [&] { step = b.Run(TheoryArmingGame::kLoadLimitFrames + 100); });
  EXPECT_EQ(step, TheoryArmingGame::kLost);
  EXPECT_NE(std::string(b.game.GetError()).find("did not load in 30 s"), std::string::npos) << b.game.GetError();
  // On a machine whose window thread (which steps the loads) finishes one
  // frame in three, only those frames count: the battle still waits after
  // the limit in logic frames, and ends once the limit of such frames passed.
  Battle slow;
  slow.host.failing = "flash/trial/program/riron_stage1/riron_stage1.ktc";
  slow.host.loads_run_every = 3;
  slow.game.SetStageLabel("theory_stage1");
  q7test::CaptureLog(KtLogLevel::kError, [&] { step = slow.Run(TheoryArmingGame::kLoadLimitFrames + 100); });
  EXPECT_EQ(step, TheoryArmingGame::kRunning);
  EXPECT_STREQ(slow.game.GetError(), "");
  q7test::CaptureLog(KtLogLevel::kError, [&] { step = slow.Run(2 * TheoryArmingGame::kLoadLimitFrames); });
  EXPECT_EQ(step, TheoryArmingGame::kLost);
}

TEST(TheoryArmingGame, ATimeOutDuringTheFinalQuestionEndsAsTimeOverAfterTheRestart) {
  Battle b;
  b.PlayPerfectly();
  b.game.SetStageLabel("theory_stage1");
  for (int32_t i = 0; i < 5000 && b.game.GetQuestionState() != 4; ++i) b.game.Step();
  ASSERT_EQ(b.game.GetQuestionState(), 4);
  TheoryArmingStatus::Get()->time_left = 5;  // runs out while the player thinks
  ASSERT_EQ(b.Run(), TheoryArmingGame::kLost);
  EXPECT_TRUE(b.game.IsTimeOver());
  EXPECT_FALSE(b.game.IsVoiceLost());
  EXPECT_EQ(b.host.Count("bgm bgm_trial"), 3) << "the loop passes its restart first";
  EXPECT_TRUE(b.host.records.empty());
}

TEST(TheoryArmingGame, PauseOpensTheHelpAndPlayGoesOnWhereItWasWhenItCloses) {
  Battle b;
  int32_t paused_at = -1;
  b.host.pad = [&](int32_t frame) {
    TheoryArmingPad pad;
    if (paused_at < 0 && b.game.GetPlayState() == 4 && TheoryArmingStatus::Get()->beat >= 1) {
      paused_at = frame;
      pad.pause = true;
    }
    return pad;
  };
  b.game.SetStageLabel("theory_stage1");
  for (int32_t i = 0; i < 2000 && paused_at < 0; ++i) {
    b.host.WaitNextFrame();
    b.game.Step();
  }
  ASSERT_GE(paused_at, 0);
  EXPECT_EQ(b.game.GetPlayState(), 11u);
  const int32_t time_left = TheoryArmingStatus::Get()->time_left;
  for (int32_t i = 0; i < 3; ++i) b.game.Step();
  EXPECT_EQ(TheoryArmingStatus::Get()->time_left, time_left) << "the clock stands while the help is open";
  b.game.Step();
  EXPECT_EQ(b.game.GetPlayState(), 4u);
  EXPECT_EQ(b.host.Count("sounds paused"), 1);
  EXPECT_EQ(b.host.Count("sounds resumed"), 1);
}

// The final question alone: picks, order, time over and the sentence's bound.
struct Question {
  Question() : lq(host, view) {
    lq.Load();
    lq.Open(u"why?", "v_question", texts);
    for (int32_t i = 0; i < 2; ++i) lq.Update();  // opening -> question -> answering
  }
  void Press(uint32_t pressed) {
    TheoryArmingPad pad;
    pad.pressed = pressed;
    lq.HandleInput(pad);
  }
  uint32_t Bit(int32_t answer) const { return 1u << lq.GetButton(answer); }
  TheoryBattleHost host;
  TheoryRecordingLqView view;
  const char16_t* texts[4] = {u"the ", u"tide ", u"turned ", u"early"};
  TheoryArmingLq lq;
};

TEST(TheoryArmingLq, FragmentsArePickedOnceEachAndOnlyTheTableOrderIsRight) {
  Question q;
  EXPECT_EQ(q.view.questions, 1);
  EXPECT_EQ(q.host.Count("voice v_question"), 1);
  // Four different buttons.
  uint32_t all = 0;
  for (int32_t i = 0; i < 4; ++i) all |= q.Bit(i);
  EXPECT_EQ(all, 0xFu);
  q.Press(q.Bit(0));
  q.Press(q.Bit(0));
  EXPECT_EQ(q.lq.GetPicks(), 1) << "the same button again does nothing";
  // Two buttons at once: only the first in B, A, X, Y order.
  const uint32_t both = q.Bit(1) | q.Bit(2);
  q.Press(both);
  EXPECT_EQ(q.lq.GetPicks(), 2);
  const int32_t first = (both & (~both + 1u)) == q.Bit(1) ? 1 : 2;
  q.Press(q.Bit(3 - first));
  q.Press(q.Bit(3));
  EXPECT_TRUE(q.lq.IsAllPicked());
  EXPECT_EQ(q.lq.IsRight(), first == 1);
  EXPECT_EQ(std::u16string(q.lq.GetSentence()), first == 1 ? u"the tide turned early" : u"the turned tide early");
  EXPECT_EQ(q.host.Count("se Q7_SE_021"), 4);
}

TEST(TheoryArmingLq, TenSecondsWithoutPicksIsTimeOver) {
  Question q;
  for (int32_t i = 0; i < TheoryArmingLq::kAnswerFrames - 1; ++i) q.lq.Update();
  EXPECT_FALSE(q.lq.IsTimeOver());
  q.lq.Update();
  EXPECT_TRUE(q.lq.IsTimeOver());
}

TEST(TheoryArmingLq, TheSentenceKeepsWhatFitsItsBuffer) {
  Question q;
  const std::u16string long_text(100, u'x');
  const char16_t* texts[4] = {long_text.c_str(), long_text.c_str(), u"ab", u"cd"};
  q.lq.Open(u"why?", "", texts);
  for (int32_t i = 0; i < 2; ++i) q.lq.Update();
  for (int32_t i = 0; i < 4; ++i) q.Press(q.Bit(i));
  EXPECT_EQ(std::u16string(q.lq.GetSentence()).size(), size_t(TheoryArmingLq::kSentenceUnits - 1));
  EXPECT_EQ(q.lq.GetPickLength(0), 100);
  EXPECT_EQ(q.lq.GetPickLength(1), 27);
  EXPECT_EQ(q.lq.GetPickLength(3), 0);
}

}  // namespace

}  // namespace theory_arming_game_test
