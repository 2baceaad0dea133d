// The nonstop debate by scripted pad input over recording links: the intro
// of each kind, the five results, the bullets (right, perfect, agreeing,
// lying, wrong), mass panic's hits, kokovekto's any bullet, and the phase
// record a refutation writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <cmath>

#include "nonstop_debate_fixture.h"
#include "save/save_data.h"
#include "save/save_options.h"
#include "save/save_trial_results.h"

namespace q7test {
// Named so that the file can share a chunk with the folder's other test files.
namespace nonstop_debate_test {
namespace {

constexpr float kPerfectX = 140.0f, kPerfectY = 100.0f;  // the fake sprite's third character
constexpr float kOffX = 600.0f, kOffY = 600.0f;

TEST_F(NonstopDebateTest, TheIntroPlaysTheStartCutinOfItsKind) {
  struct Case {
    int32_t kind;
    std::vector<std::string> cutins;
    const char* look;
  };
  const Case cases[] = {
      {NonstopDebate::kNonstop, {"cutin 0", "cutin 1", "cutin 2"}, "look 0 2 nonstop_giron_0.ppp"},
      {NonstopDebate::kMassPanic, {"cutin 3", "cutin 4", "cutin 5"}, "look 2 2 panic_0.ppp"},
      {NonstopDebate::kKokovekto, {"cutin 9", "cutin 10", "cutin 11"}, "look 0 2 kokovekto_0.ppp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    log_.lines.clear();
    ASSERT_TRUE(StartAndReady(c.kind));
    std::vector<std::string> cutins;
    for (const std::string& l : log_.lines)
      if (l.rfind("cutin", 0) == 0) cutins.push_back(l);
    EXPECT_EQ(cutins, c.cutins);
    EXPECT_EQ(log_.Count(c.look), 1);
    EXPECT_EQ(log_.Count("camera 0 4 706"), c.kind == NonstopDebate::kNonstop ? 1 : 0) << "the intro pattern";
    EXPECT_EQ(log_.Count("camera 0 4 710"), c.kind == NonstopDebate::kNonstop ? 1 : 0) << "the ready pattern";
    EXPECT_EQ(log_.Count("cylinder 1"), 1);
    debate_.Release();
  }
  EXPECT_FALSE(debate_.Start(NonstopDebate::kNonstop, nullptr, &panic_, 0));
  EXPECT_FALSE(debate_.Start(NonstopDebate::kMassPanic, &data_, nullptr, 0));
  EXPECT_FALSE(debate_.Start(3, &data_, &panic_, 0));
}

TEST_F(NonstopDebateTest, EachEndReportsItsResult) {
  struct Case {
    const char* name;
    std::function<void(NonstopDebateTest&)> before, play;
    int32_t result;
  };
  const Case cases[] = {
      {"the loop ends",
       [](NonstopDebateTest& t) { t.data_.statementCount = 1; },
       [](NonstopDebateTest& t) { t.Feed(u"AB[CD]E", kDebateTagWeak, t.Statement(0, 3), -1, 30); },
       NonstopDebate::kLoopEnd},
      {"refuted", [](NonstopDebateTest&) {},
       [](NonstopDebateTest& t) {
         t.Feed(u"AB[CD]E", kDebateTagWeak, t.Statement(0, 3), 2);
         t.hud_.bullet = 3;
         t.FireAt(kOffX, kOffY);
       },
       NonstopDebate::kRefutation},
      {"wrong bullet", [](NonstopDebateTest&) {},
       [](NonstopDebateTest& t) {
         t.Feed(u"AB[CD]E", kDebateTagWeak, t.Statement(0, 3), 2, 200);
         t.hud_.bullet = 7;
         t.FireAt(kOffX, kOffY);
       },
       NonstopDebate::kWrong},
      {"time up", [](NonstopDebateTest& t) { t.data_.timeLimit = 30; },
       [](NonstopDebateTest& t) { t.Feed(u"AB[CD]E", kDebateTagWeak, t.Statement(0, 3), -1); },
       NonstopDebate::kTimeOver},
      {"voice gone", [](NonstopDebateTest&) { SaveGauges::SetVoice(0); },
       [](NonstopDebateTest& t) { t.Feed(u"AB[CD]E", kDebateTagWeak, t.Statement(0, 3), -1, 200); },
       NonstopDebate::kNoVoice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_ = NonstopDebateData{};
    data_.timeLimit = 3600;
    data_.statementCount = 3;
    SaveGauges::FillVoice();
    c.before(*this);
    ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop));
    c.play(*this);
    EXPECT_EQ(RunToResult(), c.result);
    // Play goes on after a loop's end or a wrong bullet: statements are taken again.
    const bool goes_on = c.result == NonstopDebate::kLoopEnd || c.result == NonstopDebate::kWrong;
    EXPECT_EQ(debate_.accepting, goes_on ? 1 : 0);
    debate_.ReleaseIfActive();
  }
}

TEST_F(NonstopDebateTest, BulletsAreRightPerfectAgreeingLyingOrWrong) {
  struct Case {
    const char* name;
    int32_t kind;
    uint8_t tag;
    int32_t bullet, expected;
    bool lie, perfect;
    int32_t result, variant, answer;
    std::vector<int32_t> effects;  // of the HUD, in order
  };
  const Case cases[] = {
      {"right", NonstopDebate::kNonstop, kDebateTagWeak, 3, 3, false, false, 2, 0, 0, {5}},
      {"second answer", NonstopDebate::kNonstop, kDebateTagWeak, 4, 3, false, false, 2, 0, 1, {5}},
      {"perfect", NonstopDebate::kNonstop, kDebateTagWeak, 3, 3, false, true, 2, 1, 0, {5, 15}},
      {"agreeing", NonstopDebate::kNonstop, kDebateTagWeakSecond, 3, 3, false, false, 2, 2, 0, {5, 16}},
      {"agreeing perfectly", NonstopDebate::kNonstop, kDebateTagWeakSecond, 3, 3, false, true, 2, 3, 0, {5, 18}},
      {"lying", NonstopDebate::kNonstop, kDebateTagWeak, 1003, 1003, true, false, 2, 4, 0, {5, 17}},
      {"lying perfectly", NonstopDebate::kNonstop, kDebateTagWeak, 1003, 1003, true, true, 2, 5, 0, {5, 19}},
      {"wrong", NonstopDebate::kNonstop, kDebateTagWeak, 9, 3, false, false, 3, -1, -1, {11}},
      {"no bullet", NonstopDebate::kNonstop, kDebateTagWeak, -1, 3, false, false, 3, -1, -1, {11}},
      {"kokovekto: any bullet", NonstopDebate::kKokovekto, kDebateTagWeak, 9, 3, false, false, 2, 0, -1, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_.lieAllowed = c.lie ? 1 : 0;
    SaveGauges::FillVoice();
    ASSERT_TRUE(StartAndReady(c.kind));
    hud_.effects.clear();
    log_.lines.clear();
    ASSERT_EQ(Feed(u"AB[CD]E", c.tag, Statement(5, int16_t(c.expected)), 2), 1);
    hud_.bullet = c.bullet;
    debate_.GetCursor()->aimX = c.perfect ? kPerfectX : kOffX;
    debate_.GetCursor()->aimY = c.perfect ? kPerfectY : kOffY;
    if (c.lie) {
      for (int32_t i = 0; i < 62; ++i) Frame(TrialTestPad::kFire);
      EXPECT_EQ(debate_.step, NonstopDebate::kLieHeldStep);
      EXPECT_EQ(hud_.damage, 7);
      Frame();
    } else {
      FireAt(debate_.GetCursor()->aimX, debate_.GetCursor()->aimY);
    }
    EXPECT_EQ(RunToResult(), c.result);
    std::vector<int32_t> effects;
    for (const auto& e : hud_.effects)
      if (e.type != 2) effects.push_back(e.type);  // the reticle's hide comes and goes with the HUD
    EXPECT_EQ(effects, c.effects);
    EXPECT_EQ(debate_.GetHitInfo().answer, c.answer);
    EXPECT_EQ(debate_.GetHitInfo().number, 5);
    if (c.result == NonstopDebate::kRefutation) {
      EXPECT_EQ(log_.Count("refute " + std::to_string(c.variant) + " 0"), 1);
      EXPECT_EQ(log_.Count("refute " + std::to_string(c.variant) + " 7"), 1);
      EXPECT_EQ(log_.Count("achieve 20"), c.perfect ? 1 : 0);
      EXPECT_EQ(log_.Count(c.lie ? "achieve 19" : "achieve 17"), 1);
      EXPECT_EQ(log_.Count("camera 0 10 712"), 1) << "the refutation camera on the speaker";
    } else {
      EXPECT_EQ(log_.Count("Q7_SE_311"), 1);
    }
    debate_.ReleaseIfActive();
  }
}

TEST_F(NonstopDebateTest, AWrongBulletWhileLyingFirstCostsTheLie) {
  data_.lieAllowed = 1;
  SaveGauges::SetVoice(100);
  ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop));
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), 2, 200);
  hud_.bullet = 1009;
  // 60 frames to charge, one to turn the bullet, three held and the release: four that cost.
  for (int32_t i = 0; i < 64; ++i) Frame(TrialTestPad::kFire);
  Frame();
  EXPECT_EQ(RunToResult(), NonstopDebate::kWrong);
  EXPECT_EQ(SaveGauges::GetVoice(), 100 - 4 * 7);
  EXPECT_EQ(log_.Count("voice flash"), 1);
  EXPECT_EQ(log_.Count("vibrate Damage"), 1);
}

TEST_F(NonstopDebateTest, ReleasingFireBeforeTheLieIsChargedFiresATruthBullet) {
  data_.lieAllowed = 1;
  ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop));
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), 2);
  hud_.bullet = 3;
  for (int32_t i = 0; i < 59; ++i) Frame(TrialTestPad::kFire);
  Frame();
  EXPECT_EQ(RunToResult(), NonstopDebate::kRefutation);
  EXPECT_EQ(log_.Count("refute 0 0"), 1);
  EXPECT_EQ(log_.Count("Q7_SE_340"), 1) << "the charge started once";
}

TEST_F(NonstopDebateTest, MassPanicCountsThreeHitsOnTheLanes) {
  panic_.timeLimit = 3600;
  panic_.hitsNeeded = 3;
  for (auto& lane : panic_.lanes) lane.statementCount = 5;
  ASSERT_TRUE(StartAndReady(NonstopDebate::kMassPanic));
  EXPECT_EQ(debate_.strictBullets, 0) << "more than one hit needed: any bullet";
  EXPECT_EQ(Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3, 3), 2), 0) << "lane 3 is not one of the three";
  for (int32_t lane = 0; lane < 3; ++lane) {
    SCOPED_TRACE(lane);
    for (auto& s : sprites_.sprites) s.hit_character = -1;
    ASSERT_EQ(Feed(u"AB[CD]E", kDebateTagWeak, Statement(int16_t(lane), 3, lane), 2), 1);
    hud_.bullet = 40 + lane;
    FireAt(kOffX, kOffY);
    for (int32_t i = 0; i < 80 && debate_.hits == lane; ++i) Frame();
    EXPECT_EQ(debate_.hits, lane + 1);
    EXPECT_EQ(debate_.state, lane < 2 ? NonstopDebate::kPlay : NonstopDebate::kPanicRefute);
    for (int32_t i = 0; i < 80 && debate_.step != NonstopDebate::kAimStep && lane < 2; ++i) Frame();
  }
  EXPECT_EQ(debate_.hitLane, 2);
  EXPECT_EQ(RunToResult(), NonstopDebate::kRefutation);
  EXPECT_EQ(log_.Count("camera 2 12 712"), 1) << "the refutation camera of the hit lane";
  EXPECT_EQ(log_.Count("Q7_SE_348"), 1);
  EXPECT_EQ(log_.Count("crash 1"), 1);
  EXPECT_EQ(SaveTrialResults::GetTrialPhaseResult(3)->kind, NonstopDebate::kPhaseKindPanic);
}

TEST_F(NonstopDebateTest, KokovektoIgnoresTheBulletList) {
  ASSERT_TRUE(StartAndReady(NonstopDebate::kKokovekto));
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), -1);
  Frame(TrialTestPad::kList);
  EXPECT_EQ(debate_.step, NonstopDebate::kAimStep);
  EXPECT_EQ(log_.Count("Q7_SE_302"), 0);
  debate_.Release();

  ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop));
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), -1);
  Frame(TrialTestPad::kList);
  EXPECT_EQ(debate_.step, NonstopDebate::kListStep);
  Frame(TrialTestPad::kList);
  Frame();
  Frame();
  EXPECT_EQ(debate_.step, NonstopDebate::kAimStep);
  EXPECT_EQ(log_.Count("cylinder input 0 60"), 1);
  EXPECT_EQ(log_.Count("cylinder input 2 60"), 1);
}

// A refutation writes the phase record: kind, score in tenths of a second
// left (half as much again when perfect, rounded up), the limit and the
// frames left, the two difficulties.
TEST_F(NonstopDebateTest, TheRefutationWritesThePhaseRecordsBytes) {
  SaveOptions::SetFirstDifficulty(2);
  SaveOptions::SetSecondDifficulty(1);
  data_.timeLimit = 1000;
  ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop, 7));
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), 2);
  hud_.bullet = 3;
  for (int32_t i = 0; i < 8; ++i) Frame();
  FireAt(kPerfectX, kPerfectY);
  ASSERT_EQ(RunToResult(), NonstopDebate::kRefutation);
  const int32_t left = int32_t(debate_.speed.timeLeft);
  ASSERT_EQ(float(left), debate_.speed.timeLeft) << "whole frames at normal speed";
  const int32_t score = int32_t(std::ceil(std::ceil(float(left) / 6.0f) * 1.5f));
  uint8_t expected[24] = {0};
  auto put = [&](int32_t offset, int32_t v) { std::memcpy(expected + offset, &v, 4); };
  put(4, score);
  put(8, 1000);
  put(12, left);
  expected[16] = 2;
  expected[17] = 1;
  const auto* actual = reinterpret_cast<const uint8_t*>(SaveTrialResults::GetTrialPhaseResult(7));
  EXPECT_EQ(std::vector<uint8_t>(actual, actual + 24), std::vector<uint8_t>(expected, expected + 24));
  EXPECT_GT(score, 0);
}

TEST_F(NonstopDebateTest, APhaseOutsideTheRecordsWritesNothing) {
  ASSERT_TRUE(StartAndReady(NonstopDebate::kNonstop, 50));
  EXPECT_EQ(debate_.phase, -1);
  Feed(u"AB[CD]E", kDebateTagWeak, Statement(0, 3), 2);
  hud_.bullet = 3;
  FireAt(kOffX, kOffY);
  EXPECT_EQ(RunToResult(), NonstopDebate::kRefutation);
  for (int32_t n = 0; n < TrialResultBlock::kPhaseCount; ++n)
    EXPECT_EQ(SaveTrialResults::GetTrialPhaseResult(n)->kind, TrialPhaseRecord::kNoPhase) << n;
}

}  // namespace
}  // namespace nonstop_debate_test
}  // namespace q7test
