// The chapter-6 chains over the sample tables (changed per case) and a view
// that keeps what the draw task would get.
#include "trial_minigames/theory_arming_chain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

using q7test::TheoryBattleHost;

class RecordingChainView final : public TheoryArmingChainView {
 public:
  void CreateTask() override { lines.push_back("create"); }
  bool HasTask() override { return task_ready; }
  void SetTexture(Kt2ResourceFile* file) override { lines.push_back(file != nullptr ? "texture" : "no texture"); }
  void SetModelSlot(int32_t slot) override { lines.push_back("slot " + std::to_string(slot)); }
  void SetCommon(const TheoryArmingChainCommon& c) override { common = c; }
  void Push(const TheoryArmingChainDraw (&chains)[kChains]) override {
    ++pushes;
    for (int32_t i = 0; i < kChains; ++i) last[i] = chains[i];
  }
  void Kill() override { lines.push_back("kill"); }

  bool task_ready = true;
  int32_t pushes = 0;
  TheoryArmingChainCommon common;
  TheoryArmingChainDraw last[kChains];
  std::vector<std::string> lines;
};

const char* const kChainHeader =
    "X座標:f32\tY座標:f32\tZ座標:f32\t破壊する段階:s32\tキャラ側のジョイント名:ASCII\tイン開始フレーム:s16\t"
    "インフレーム数:s16\tイン終了アニメ開始フレーム:s16\tイン開始速度:f32\tイン終了速度:f32\t"
    "通常アニメ開始フレーム:s16\t破壊アニメ開始フレーム:s16\n";
const char* const kStepHeader =
    "コマンド:s16\tフレーム数:s16\tパターン番号０:s16\tパターン番号１:s16\tアルファ０:f32\tアルファベクトル０:f32\t"
    "アルファ１:f32\tアルファベクトル１:f32\n";

// A chain row: section, in delay, in frames, in-end start.
std::string ChainRow(int32_t section, int32_t delay = 0, int32_t frames = 10, int32_t in_end = 99,
                     const char* joint = "joint_chest") {
  return "0\t100\t0\t" + std::to_string(section) + "\t" + joint + "\t" + std::to_string(delay) + "\t" +
         std::to_string(frames) + "\t" + std::to_string(in_end) + "\t1.0\t1.0\t0\t0\n";
}

struct ChainFixture {
  explicit ChainFixture(const std::string& chains = "", const std::string& steps = "") {
    if (!chains.empty()) host.texts["theory_chain_ep6"] = kChainHeader + chains;
    if (!steps.empty()) {
      for (const char* list : {"theory_chain_anm_in_ep6", "theory_chain_anm_in_end_ep6", "theory_chain_anm_normal_ep6",
                               "theory_chain_anm_break_ep6", "theory_chain_anm_final_ep6"}) {
        host.texts[list] = kStepHeader + steps;
      }
    }
  }
  // Loads the tables and steps the chains to ready.
  void Ready() {
    param.StartLoad();
    for (int32_t i = 0; i < 5 && !param.IsReady(); ++i) param.Update();
    ASSERT_TRUE(param.IsReady()) << param.GetError();
    chain.SetModelSlot(3);
    chain.Load();
    for (int32_t i = 0; i < 4 && !chain.IsReady(); ++i) chain.Update();
    ASSERT_TRUE(chain.IsReady());
  }
  void Steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) chain.Update();
  }

  TheoryBattleHost host;
  TheoryArmingParam param{host};
  RecordingChainView view;
  TheoryArmingChain chain{host, param, view};
};

TEST(TheoryArmingChain, LoadsFliesInAlongTheCurveRunsNormalAndEnds) {
  ChainFixture f(ChainRow(0, 0, 10) + ChainRow(1, 3, 10));
  f.Ready();
  EXPECT_EQ(f.host.requested.back(), TheoryArmingChain::kPackage);
  EXPECT_EQ(f.view.lines, (std::vector<std::string>{"create", "no texture", "slot 3"}));
  EXPECT_EQ(f.chain.GetCount(), 2);
  EXPECT_EQ(f.view.pushes, 1);
  EXPECT_EQ(f.view.last[0].state, TheoryArmingChain::kLoaded);
  EXPECT_EQ(f.view.last[0].texture, 0);
  EXPECT_STREQ(f.view.last[0].joint, "joint_chest");
  EXPECT_FLOAT_EQ(f.view.last[0].target[1], 100.0f);

  f.chain.Start();
  f.Steps(2);
  f.chain.FlyIn();
  f.chain.Update();  // every chain starts flying in
  EXPECT_EQ(f.host.Count("se Q7_SE_553"), 1);
  EXPECT_EQ(f.chain.GetChain(0).state, TheoryArmingChain::kFlying);
  EXPECT_EQ(f.chain.GetChain(1).state, TheoryArmingChain::kWaiting);
  EXPECT_TRUE(f.chain.IsFlying());
  f.Steps(5);  // chain 0 at frame 5 of 10: tangents 1 and 1 make the curve a straight line
  EXPECT_NEAR(f.chain.GetChain(0).progress, 0.5f, 1e-5f);
  f.Steps(5);
  EXPECT_EQ(f.chain.GetChain(0).state, TheoryArmingChain::kIn);
  EXPECT_FLOAT_EQ(f.view.last[0].progress, 1.0f);
  EXPECT_TRUE(f.chain.IsFlying());  // the delayed one is still on its way
  f.Steps(4);
  EXPECT_FALSE(f.chain.IsFlying());
  EXPECT_FLOAT_EQ(f.chain.GetChain(1).progress, 1.0f);

  f.chain.Normal();
  f.chain.Update();
  EXPECT_EQ(f.chain.GetState(), TheoryArmingChain::kRunningNormal);
  EXPECT_EQ(f.chain.GetChain(0).state, TheoryArmingChain::kShown);

  f.chain.StartSound(0);
  f.chain.End();
  f.Steps(3);
  EXPECT_EQ(f.chain.GetState(), TheoryArmingChain::kIdle);
  EXPECT_EQ(f.view.lines.back(), "kill");
  EXPECT_EQ(f.host.releases, 1);
}

TEST(TheoryArmingChain, ChainSoundBySectionAndItsStopAtTheEnd) {
  const struct {
    int32_t section;
    const char* cue;
  } kCases[] = {{0, "se Q7_SE_552"}, {1, "se Q7_SE_551_2"}, {2, "se Q7_SE_551_3"}, {3, "se Q7_SE_551_4"},
                {7, "se Q7_SE_551_4"}};
  for (const auto& c : kCases) {
    TheoryBattleHost host;
    TheoryArmingParam param{host};
    RecordingChainView view;
    {
      TheoryArmingChain chain{host, param, view};
      chain.StartSound(c.section);
      EXPECT_EQ(host.lines, (std::vector<std::string>{c.cue})) << c.section;
    }
    // The destructor stops the looping sound; no task was made, none is killed.
    EXPECT_EQ(host.lines.back(), "stop se 7") << c.section;
    EXPECT_TRUE(view.lines.empty());
  }
}

TEST(TheoryArmingChain, TheDeathCommandIsPostedOnceWhenTheChainGoesFirst) {
  TheoryBattleHost host;
  TheoryArmingParam param{host};
  RecordingChainView view;
  {
    ChainFixture f;
    f.Ready();
    f.chain.End();
    f.chain.Update();
    EXPECT_EQ(f.view.lines.back(), "kill");
  }
  {
    TheoryArmingChain chain{host, param, view};
    chain.Load();
    chain.Update();
    chain.Update();  // the task is asked for
    view.task_ready = false;
    chain.Update();
    EXPECT_EQ(chain.GetState(), TheoryArmingChain::kCreating);
  }
  EXPECT_EQ(view.lines, (std::vector<std::string>{"create", "kill"}));
}

TEST(TheoryArmingChain, BreakBySectionAndFinalOnlyOnChainsStillShown) {
  ChainFixture f(ChainRow(0) + ChainRow(1) + ChainRow(1));
  f.Ready();
  f.chain.Start();
  f.chain.FlyIn();
  f.Steps(12);
  f.chain.BreakSection(1);
  EXPECT_EQ(f.chain.GetChain(0).state, TheoryArmingChain::kIn);
  EXPECT_EQ(f.chain.GetChain(1).state, TheoryArmingChain::kBreakAsked);
  f.chain.Update();
  EXPECT_EQ(f.chain.GetChain(1).state, TheoryArmingChain::kPlaying);
  EXPECT_EQ(f.chain.GetChain(2).state, TheoryArmingChain::kPlaying);
  // A section already broken is not broken again (its chains restart nothing).
  f.chain.BreakSection(1);
  EXPECT_EQ(f.chain.GetChain(1).state, TheoryArmingChain::kPlaying);
  // The final takes the chains still shown only.
  f.chain.Final();
  EXPECT_EQ(f.chain.GetChain(0).state, TheoryArmingChain::kFinalAsked);
  EXPECT_EQ(f.chain.GetChain(1).state, TheoryArmingChain::kPlaying);
}

TEST(TheoryArmingChain, StepListsFadeHoldRestartAndEnd) {
  // Row 0 fades layer 0 out over 4 frames; then by case the next row.
  const struct {
    const char* name;
    std::string next;
    int32_t frames;
    int32_t state;      // chain state after `frames` steps (the list runs from the normal animation)
    int32_t pattern0;   // the row in force
    float alpha0;
  } kCases[] = {
      {"end", "2\t0\t0\t0\t-1\t0\t-1\t0\n", 4, TheoryArmingChain::kLoaded, 1, 0.0f},
      {"keep the row", "1\t0\t0\t0\t-1\t0\t-1\t0\n2\t0\t0\t0\t-1\t0\t-1\t0\n", 6, TheoryArmingChain::kShown, 1, 0.0f},
      {"next row", "0\t4\t2\t2\t0.5\t0\t-1\t0\n2\t0\t0\t0\t-1\t0\t-1\t0\n", 5, TheoryArmingChain::kShown, 2, 0.5f},
      {"again from the top", "3\t4\t2\t2\t-1\t0\t-1\t0\n", 5, TheoryArmingChain::kShown, 1, 0.75f},
      // A row of 0 frames holds the list on it: no division, no step.
      {"row of 0 frames", "0\t0\t3\t3\t0.25\t-1\t-1\t0\n2\t0\t0\t0\t-1\t0\t-1\t0\n", 30, TheoryArmingChain::kShown,
       3, 0.25f},
  };
  for (const auto& c : kCases) {
    // Row 0 with no frame of delay in the normal list (normal start 0).
    ChainFixture f(ChainRow(0, 0, 1), std::string("0\t4\t1\t1\t1.0\t-1.0\t-1\t0\n") + c.next);
    f.Ready();
    f.chain.Start();
    f.chain.FlyIn();
    f.Steps(2);
    f.chain.Normal();
    f.chain.Update();  // the normal list starts, its first frame plays
    f.Steps(c.frames - 1);
    const TheoryArmingChain::Chain& chain = f.chain.GetChain(0);
    EXPECT_EQ(chain.state, c.state) << c.name;
    EXPECT_EQ(chain.pattern[0], c.pattern0) << c.name;
    EXPECT_NEAR(chain.colour[0][3], c.alpha0, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(chain.colour[1][3], 1.0f) << c.name;
    EXPECT_TRUE(std::isfinite(chain.colour[0][3])) << c.name;
  }
}

TEST(TheoryArmingChain, DataItCannotDrawWithIsKeptUsable) {
  // 33 rows: the 33rd is left out.
  std::string rows;
  for (int32_t i = 0; i < 33; ++i) rows += ChainRow(i % 4);
  ChainFixture many(rows);
  many.Ready();
  EXPECT_EQ(many.chain.GetCount(), 32);

  // A pattern count and a reference length of 0 read 1; a fly-in of 0 frames is in at once.
  ChainFixture zero(ChainRow(0, 0, 0));
  zero.host.Replace("theory_chain_common_ep6", "CHAIN_COMMON\t4\t0.8", "CHAIN_COMMON\t0\t0.0");
  zero.Ready();
  EXPECT_FLOAT_EQ(zero.view.common.pattern_step, 1.0f);
  EXPECT_FLOAT_EQ(zero.view.common.length, 1.0f);
  zero.chain.Start();
  zero.chain.FlyIn();
  zero.Steps(2);
  EXPECT_EQ(zero.chain.GetChain(0).state, TheoryArmingChain::kIn);
  EXPECT_FLOAT_EQ(zero.chain.GetChain(0).progress, 1.0f);
  EXPECT_FALSE(zero.chain.IsFlying());

  // A step list that ends before the fly-in does leaves the chain flying in to its end.
  ChainFixture early(ChainRow(0, 0, 10), "0\t2\t1\t1\t-1\t0\t-1\t0\n2\t0\t0\t0\t-1\t0\t-1\t0\n");
  early.Ready();
  early.chain.Start();
  early.chain.FlyIn();
  early.Steps(11);
  EXPECT_EQ(early.chain.GetChain(0).state, TheoryArmingChain::kIn);
  EXPECT_FALSE(early.chain.IsFlying());
}

TEST(TheoryArmingChain, TheChainPackageThatFailsIsReportedAndNeverReady) {
  ChainFixture f;
  f.param.StartLoad();
  for (int32_t i = 0; i < 5 && !f.param.IsReady(); ++i) f.param.Update();
  f.host.failing = TheoryArmingChain::kPackage;
  f.host.fails = true;
  f.chain.Load();
  f.Steps(5);
  EXPECT_TRUE(f.chain.HasFailed());
  EXPECT_FALSE(f.chain.IsReady());
  EXPECT_TRUE(f.view.lines.empty());
}

TEST(TheoryArmingChainStrip, GrowsFromTheTargetAndFacesTheCamera) {
  const float target[3] = {0, 0, 0}, joint[3] = {0, 10, 0}, camera[3] = {0, 5, 10};
  const TheoryArmingChainCommon common{0.25f, 4.0f, 2.0f};
  const int32_t patterns[2] = {1, 3};
  TheoryArmingChainVertex v[4];
  BuildTheoryArmingChainStrip(target, joint, 0.5f, camera, common, patterns, v);
  // E - T = (0, 5, 0); the sides are along x, the thickness split both ways.
  const float expect[4][3] = {{-1, 5, 0}, {1, 5, 0}, {1, 0, 0}, {-1, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::fabs(v[k].position[i]), std::fabs(expect[k][i]), 1e-5f) << k;
  }
  EXPECT_NEAR(v[0].position[0], -v[1].position[0], 1e-6f);
  EXPECT_NEAR(v[2].position[0], -v[3].position[0], 1e-6f);
  // u runs 0 .. |E - T| / L, v over the pattern's band of each layer.
  EXPECT_FLOAT_EQ(v[2].uv0[0], 1.25f);
  EXPECT_FLOAT_EQ(v[0].uv0[0], 0.0f);
  EXPECT_FLOAT_EQ(v[0].uv0[1], 0.5f);
  EXPECT_FLOAT_EQ(v[1].uv0[1], 0.25f);
  EXPECT_FLOAT_EQ(v[0].uv1[1], 1.0f);
  EXPECT_FLOAT_EQ(v[3].uv1[1], 0.75f);

  // A camera on the chain's line gives zero sides, not NaN.
  const float on_line[3] = {0, 20, 0};
  BuildTheoryArmingChainStrip(target, joint, 1.0f, on_line, common, patterns, v);
  for (const TheoryArmingChainVertex& vertex : v) {
    for (float p : vertex.position) EXPECT_TRUE(std::isfinite(p));
  }
  EXPECT_FLOAT_EQ(v[2].position[0], 0.0f);
  EXPECT_FLOAT_EQ(v[0].position[1], 10.0f);
}

}  // namespace
