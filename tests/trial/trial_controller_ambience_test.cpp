// The courtroom ambience of the trial controller over a fake story: the
// mascots' idle poses (entries by their durations, the reset, a program
// past the table), the statement lighting with its 15-frame blend, the lane
// speakers, the glide, the nico sub-event's loop and the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trial/trial_controller.h"
#include "trial/trial_minigame_link.h"

namespace {

class FakeAmbience : public TrialAmbienceStory {
 public:
  int32_t GetSplitCount() override { return split; }
  int32_t GetIdleProgram() override { return program; }
  const int16_t* GetIdlePoseRow(int32_t p) override { return p < rows ? row : nullptr; }
  int32_t GetLightingId() override { return lighting; }
  int32_t GetCameraCharacter(int32_t view) override { return view == 0 ? camera : 4; }
  bool IsCharaPresent(int32_t chara) override { return chara != absent; }
  void RequestFace(int32_t chara, int32_t face) override { Log("face", chara, face); }
  void PlayMotion(int32_t chara, int32_t motion) override { Log("motion", chara, motion); }
  void ResetMotion(int32_t chara) override { Log("reset", chara, 0); }
  void SetCharaLight(int32_t chara, int32_t highlight, const float (&rgba)[4], int32_t lane) override {
    lights.push_back({chara, highlight, lane});
    last_colour[0] = rgba[0];
    last_colour[1] = rgba[1];
    last_colour[2] = rgba[2];
  }
  void SetGlidePosition(const float (&xyz)[3]) override { glide.push_back(xyz[0]); }
  int32_t GetScriptInt(int32_t n) override { return n == 8801 ? first : n == 8802 ? last : 0; }
  void StartStatementStream() override { log.push_back("stream"); }
  void PresentStatement(int32_t index, const TrialStatementData&, int32_t recolour) override {
    presented.push_back(recolour != 0 ? -index : index);
  }
  void ShowRing() override { log.push_back("show ring"); }
  void HideRing() override { log.push_back("hide ring"); }
  bool IsRingHidden() override { return hidden_after-- <= 0; }
  void Log(const char* what, int32_t a, int32_t b) {
    log.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
  }

  int16_t row[90] = {};
  int32_t rows = 1, program = 0, split = 0, lighting = -1, camera = 7, absent = -1, first = 2, last = 4;
  int32_t hidden_after = 2;
  std::vector<std::string> log;
  struct Light {
    int32_t chara, highlight, lane;
  };
  std::vector<Light> lights;
  float last_colour[3] = {};
  std::vector<float> glide;
  std::vector<int32_t> presented;
};

class AmbienceTest : public ::testing::Test {
 protected:
  AmbienceTest() { trial.SetAmbienceStory(story); }
  // Block of character 21 + i: faces, motions, durations.
  void Entry(int32_t i, int32_t k, int16_t face, int16_t motion, int16_t duration) {
    story.row[i * 18 + k] = face;
    story.row[i * 18 + 6 + k] = motion;
    story.row[i * 18 + 12 + k] = duration;
  }
  FakeAmbience story;
  TrialController trial;
};

TEST_F(AmbienceTest, IdleEntriesFollowTheirDurationsAndWrapAfterSix) {
  for (int32_t k = 0; k < 6; ++k) Entry(0, k, static_cast<int16_t>(10 + k), k == 1 ? -1 : 50 + k, 2);
  story.absent = 23;  // skipped: its timer stays
  std::vector<std::string> faces;
  for (int32_t frame = 0; frame < 15; ++frame) trial.StepIdlePoses();
  for (const std::string& line : story.log)
    if (line.rfind("face 21", 0) == 0 || line.rfind("motion 21", 0) == 0) faces.push_back(line);
  // First frame arms entry 0's 2 frames; then an entry every 2 frames.
  EXPECT_EQ(faces, (std::vector<std::string>{"face 21 10", "motion 21 50", "face 21 11", "face 21 12", "motion 21 52",
                                             "face 21 13", "motion 21 53", "face 21 14", "motion 21 54", "face 21 15",
                                             "motion 21 55", "face 21 10", "motion 21 50"}));
  EXPECT_EQ(trial.GetIdleTimer(2), 0);
}

TEST_F(AmbienceTest, AllZeroDurationsNeverApplyAndTheResetReturnsFacesOnce) {
  for (int32_t frame = 0; frame < 10; ++frame) trial.StepIdlePoses();
  EXPECT_TRUE(story.log.empty());
  EXPECT_EQ(trial.GetIdleStep(0), 0);

  Entry(1, 0, 5, 7, 3);
  for (int32_t frame = 0; frame < 4; ++frame) trial.StepIdlePoses();  // character 22 applied entry 0
  story.log.clear();
  story.program = -1;
  trial.StepIdlePoses();
  trial.StepIdlePoses();
  EXPECT_EQ(story.log, (std::vector<std::string>{"face 22 0", "reset 22 0"}));
  EXPECT_EQ(trial.GetIdleTimer(1), 0);
}

TEST_F(AmbienceTest, AProgramPastTheTableStopsThePosesAndASplitViewHoldsThem) {
  Entry(0, 0, 5, -1, 3);
  trial.StepIdlePoses();
  story.split = 1;
  trial.StepIdlePoses();
  EXPECT_EQ(trial.GetIdleTimer(0), 3);
  story.split = 0;
  story.program = 5;  // the table has one row
  trial.StepIdlePoses();
  EXPECT_EQ(trial.GetIdleTimer(0), 0);
  EXPECT_EQ(story.log, (std::vector<std::string>{"face 21 0", "reset 21 0"}));
}

TEST_F(AmbienceTest, LightingTintsEveryoneAndHighlightsTheFocusedSpeakerAfterTheBlend) {
  trial.talk_state = 1;
  trial.StepLighting();
  EXPECT_EQ(trial.talk_state, 2);
  EXPECT_TRUE(story.lights.empty());
  story.lighting = -1;
  trial.StepLighting();
  EXPECT_EQ(story.last_colour[0], 0.0f);
  story.lighting = 1;
  trial.SetLaneSpeaker(0);  // no split views: lane 0 follows the camera character
  EXPECT_EQ(trial.GetLaneSpeaker(0), 7);
  trial.camera_blend = 15;
  for (int32_t frame = 0; frame < 15; ++frame) trial.StepLighting();
  for (const FakeAmbience::Light& l : story.lights) EXPECT_EQ(l.highlight, 0);
  EXPECT_FLOAT_EQ(story.last_colour[1], 0.8f);
  story.lights.clear();
  trial.StepLighting();
  ASSERT_EQ(story.lights.size(), 2u);
  EXPECT_EQ(story.lights[1].chara, 7);
  EXPECT_EQ(story.lights[1].highlight, 1);
  story.lighting = 2;
  trial.StepLighting();
  EXPECT_FLOAT_EQ(story.last_colour[2], 0.525f);
}

TEST_F(AmbienceTest, AGlideEasesInAndTheNextStartsFromItsTarget) {
  trial.SetGlideTarget({10.0f, 0.0f, 0.0f}, 4);  // the first glide stands there at once
  EXPECT_EQ(trial.IsIdle(), 0);
  for (int32_t i = 0; i < 4; ++i) trial.StepGlide();
  EXPECT_EQ(trial.IsIdle(), 1);
  EXPECT_FLOAT_EQ(trial.GetGlideCurrent()[0], 10.0f);
  trial.SetGlideTarget({20.0f, 0.0f, 0.0f}, 4);
  story.glide.clear();
  for (int32_t i = 0; i < 5; ++i) trial.StepGlide();
  // A quarter, a third, a half of what is left, then the rest; then it stays.
  EXPECT_EQ(story.glide, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f, 20.0f}));
}

TEST_F(AmbienceTest, TheBattlesEndResetsTheGlideSoTheNextOneJumps) {
  trial.SetGlideTarget({10.0f, 2.0f, 3.0f}, 2);
  trial.SetGlideTarget({20.0f, 4.0f, 6.0f}, 2);
  TrialMinigameLink battle;  // the battle's own work does nothing here
  trial.SetMinigameLink(battle);
  trial.phase = 111;
  trial.Frame();
  EXPECT_EQ(trial.phase, 1);
  const float* current = trial.GetGlideCurrent();
  const float* target = trial.GetGlideTarget();
  EXPECT_EQ((std::vector<float>{current[0], current[1], current[2], target[0], target[1], target[2]}),
            (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 6.0f}));
  // The next battle's first glide stands at its place at once, not easing in from the last.
  trial.SetGlideTarget({-5.0f, 1.0f, 1.0f}, 3);
  EXPECT_FLOAT_EQ(trial.GetGlideCurrent()[0], -5.0f);
  EXPECT_FLOAT_EQ(trial.GetGlideCurrent()[2], 1.0f);
}

TEST_F(AmbienceTest, TheNicoSubEventLoopsItsStatementsFirstToLast) {
  TrialDebateArea& nico = trial.NicoArea();
  nico.count = 6;
  for (int32_t i = 0; i < 6; ++i) nico.statements[i].duration = 2.0f;
  nico.statements[3].type = 1;
  trial.debate_state = 4;  // the fonts are ready
  EXPECT_EQ(trial.SetSubEventMode(1), 1);
  for (int32_t frame = 0; frame < 16; ++frame) trial.StepSubEvent();
  EXPECT_EQ(story.log, std::vector<std::string>{"stream"});
  // The first statement has the one frame the timer starts behind with; each then its two.
  EXPECT_EQ(story.presented, (std::vector<int32_t>{2, -3, 4, 2, -3, 4, 2, -3}));
  // A last statement past the file's is held to its last.
  story.first = 4;
  story.last = 40;
  story.presented.clear();
  for (int32_t frame = 0; frame < 6; ++frame) trial.StepSubEvent();
  EXPECT_EQ(story.presented, (std::vector<int32_t>{4, 5, 4}));
  EXPECT_EQ(trial.SetSubEventMode(6), 1);
  trial.StepSubEvent();
  trial.StepSubEvent();
  EXPECT_EQ(trial.GetSubEventMode(), 0);
  EXPECT_EQ(trial.debate_state, 5);
}

TEST_F(AmbienceTest, TheRingShowsHidesAndMakesAShowWaitWhileHiding) {
  EXPECT_EQ(trial.SetRingWanted(1), 1);
  trial.StepRing();
  trial.StepRing();
  EXPECT_EQ(trial.GetRingState(), 3);
  EXPECT_EQ(trial.SetRingWanted(0), 1);
  trial.StepRing();
  EXPECT_EQ(trial.SetRingWanted(1), 0);  // the hide is under way
  trial.StepRing();
  trial.StepRing();
  EXPECT_EQ(trial.SetRingWanted(1), 0);
  trial.StepRing();
  EXPECT_EQ(trial.GetRingState(), 0);
  EXPECT_EQ(trial.SetRingWanted(1), 1);
  EXPECT_EQ(story.log, (std::vector<std::string>{"show ring", "hide ring"}));
}

}  // namespace
