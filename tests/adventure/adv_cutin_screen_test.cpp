// The cut-in screen against a recording host and story: opening, labels,
// rotations, shake, closing, the view slots, and numbers from the story that
// fall outside its tables.
#include "adventure/adv_cutin_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"

namespace {

// The view targets and captures; every call is noted as one line, the flash
// slots' calls too (see CutInFlashSlots).
class RecordingHost : public AdvCutInScreenHost {
 public:
  void EnableViewTargets() override { Note("TargetsOn"); }
  void DisableViewTargets() override { Note("TargetsOff"); }
  void CreateViewTarget(int32_t view) override { Note("CreateTarget %d", view); }
  void DestroyViewTarget(int32_t view) override { Note("DestroyTarget %d", view); }
  void CaptureView(int32_t view) override { Note("CaptureView %d", view); }
  void ShowViewCapture(int32_t view) override { Note("ShowCapture %d", view); }
  void HideViewTarget(int32_t view) override { Note("HideTarget %d", view); }
  void RequestScreenCapture() override { Note("ScreenCapture"); }
  bool IsScreenCaptureDone() const override { return capture_done; }

  bool Saw(const std::string& line) const { return std::find(calls.begin(), calls.end(), line) != calls.end(); }

  std::vector<std::string> calls;
  bool capture_done = true;

  template <typename... Args>
  void Note(const char* format, Args... args) {
    char line[160];
    std::snprintf(line, sizeof(line), format, args...);
    calls.emplace_back(line);
  }
};

// Slots 10, 11, ... in load order, loaded at once unless made to fail;
// animations play until the test ends them. The lines go to the host's.
class CutInFlashSlots : public RecordingFlashSlots {
 public:
  explicit CutInFlashSlots(RecordingHost& host) {
    next_slot = 10;
    sink = [&host](const std::string& line) { host.calls.push_back(line); };
    EndPlays(false);
  }
  void EndPlays(bool end) { playing = end ? std::set<int32_t>{} : std::set<int32_t>{10, 11, 12, 13, 14}; }
};

class RecordingStory : public AdvCutInStory {
 public:
  void SetCutInBusy(int32_t on) override { busy = on; }
  void StorePanelLabel(int32_t panel, const char* label) override {
    stored.push_back(std::to_string(panel) + " " + label);
  }
  void SetCameraView(int32_t camera, int32_t view) override {
    cameras.push_back(std::to_string(camera) + ">" + std::to_string(view));
  }
  void ShowOnlyChara(int32_t view, int32_t chara) override { shown.push_back({view, chara}); }
  float RandomFloat(float max) override { return max * random_fraction; }

  int32_t busy = 0;
  float random_fraction = 1.0f;
  std::vector<std::string> stored, cameras;
  std::vector<std::pair<int32_t, int32_t>> shown;
};

// Slots of the resources as the recording host hands them out.
constexpr int32_t kPanel0 = 10, kDots = 11, kBackground = 12, kPanel1 = 13, kPanel2 = 14;

class AdvCutInScreenTest : public ::testing::Test {
 protected:
  // Frames until the screen is open, or `limit`.
  int32_t RunUntilOpen(int32_t limit = 100) {
    for (int32_t frame = 1; frame <= limit; ++frame) {
      screen_.Update();
      if (screen_.IsOpen() || screen_.GetState() == 8) return frame;
    }
    return -1;
  }

  RecordingHost host_;
  CutInFlashSlots flash_{host_};
  RecordingStory story_;
  AdvCutInScreen screen_{host_, flash_, story_};
};

TEST(AdvCutInRotationTest, TurnsFollowTheirTargetsAndWholeTurnsEndWhereTheyStarted) {
  struct Case {
    const char* name;
    float start;
    int32_t value, frames;
    std::vector<float> angles;  // after each frame
  };
  const Case cases[] = {
      {"through 0 the short way", 350.0f, 10, 4, {355.0f, 360.0f, 365.0f, 370.0f}},
      {"back through 0", 10.0f, 350, 4, {5.0f, 0.0f, 355.0f, 350.0f}},
      {"400 leaves it", 45.0f, 400, 3, {45.0f, 45.0f, 45.0f}},
      {"frames at least 1", 0.0f, 90, 0, {90.0f, 90.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvCutInRotation r;
    r.angle = c.start;
    r.Set(c.value, c.frames);
    for (float expected : c.angles) {
      r.Advance();
      EXPECT_FLOAT_EQ(r.angle, expected);
    }
  }
  // A whole turn backwards over 60 frames: half-way opposite, then exactly the start.
  for (int32_t value : {360, 361}) {
    AdvCutInRotation r;
    r.angle = 30.0f;
    r.Set(value, 60);
    for (int32_t i = 0; i < 30; ++i) r.Advance();
    EXPECT_NEAR(r.angle, 210.0f, 1e-3f) << value;
    const float step = value == 360 ? -6.0f : 6.0f;
    AdvCutInRotation next = r;
    next.Advance();
    EXPECT_NEAR(std::fmod(next.angle - r.angle + 360.0f, 360.0f), std::fmod(step + 360.0f, 360.0f), 1e-3f);
    for (int32_t i = 30; i < 60; ++i) r.Advance();
    EXPECT_EQ(r.angle, 30.0f) << value;
    EXPECT_EQ(r.frames, 0);
  }
}

TEST_F(AdvCutInScreenTest, OpensOverTheViewsPlaysLabelsAndCloses) {
  screen_.SetMode(1, 3, 4);  // blue, coloured background with the dot filter
  const int32_t frames = RunUntilOpen();
  ASSERT_GT(frames, 0);
  EXPECT_EQ(screen_.GetState(), 10);  // mode 1 stands open at once
  EXPECT_EQ(story_.busy, 0);          // 18 frames after the capture
  for (const char* line :
       {"TargetsOn", "CreateTarget 0", "CreateTarget 1", "CreateTarget 2", "SetTextureRemap 10 5 1 0",
        "SetTextureRemap 13 4 1 1", "SetTextureRemap 14 6 1 2", "SetTextureRemap 12 0 1 0",
        "GotoLabelName 12 fl_wait 1", "GotoLabelName 11 fl_in 1", "ScreenCapture", "SetColor 12 0 0 1 1"})
    EXPECT_TRUE(host_.Saw(line)) << line;
  EXPECT_EQ(story_.cameras.front(), "0>0");
  EXPECT_EQ(story_.cameras.back(), "0>-1");  // camera 0 leaves view 0 once open

  // View slots: a panel in use and loaded shapes its view.
  EXPECT_EQ(screen_.GetViewFlashSlot(0), kPanel0);
  EXPECT_EQ(screen_.GetViewFlashSlot(1), kPanel1);
  EXPECT_EQ(screen_.GetViewFlashSlot(2), kPanel2);
  EXPECT_EQ(screen_.GetViewFlashSlot(3), -1);

  // A label plays at once, holds the story and ends when the animation does.
  screen_.PlayPanel(1, "fl_talk");
  EXPECT_TRUE(host_.Saw("GotoLabelName 13 fl_talk 1"));
  EXPECT_EQ(screen_.GetState(), 11);
  EXPECT_EQ(story_.busy, 1);
  EXPECT_EQ(story_.stored.back(), "1 fl_talk");
  screen_.Update();
  EXPECT_EQ(screen_.GetState(), 11);
  flash_.EndPlays(true);
  screen_.Update();
  EXPECT_EQ(screen_.GetState(), 10);
  EXPECT_EQ(story_.busy, 0);

  // Closing: the panels stop, panel 0 plays its way out, the views go back.
  flash_.EndPlays(false);
  screen_.SetMode(0, 0, 0);
  EXPECT_EQ(screen_.GetState(), 12);
  EXPECT_TRUE(host_.Saw("GotoLabelName 13 fl_fadeoutModeEnd 1"));  // the panel that played fades out
  EXPECT_TRUE(host_.Saw("GotoLabelName 14 fl_stop 1"));
  for (int32_t i = 0; i < 30 && screen_.GetState() != 14; ++i) screen_.Update();
  EXPECT_TRUE(host_.Saw("GotoLabelName 10 fl_out_2 1"));
  EXPECT_EQ(screen_.GetState(), 14);
  EXPECT_FALSE(screen_.IsClosed());
  flash_.EndPlays(true);
  screen_.Update();
  EXPECT_TRUE(screen_.IsClosed());
  for (const char* line : {"TargetsOff", "DestroyTarget 1", "DestroyTarget 2", "SetColor 12 1 1 1 1"})
    EXPECT_TRUE(host_.Saw(line)) << line;
  EXPECT_EQ(story_.cameras.back(), "2>2");
  EXPECT_EQ(screen_.GetViewFlashSlot(0), -1);
}

TEST_F(AdvCutInScreenTest, ModeTwoWaitsForItsFirstLabelAndShrinksToTheCentre) {
  screen_.SetMode(2, 0, 3);
  screen_.SetCenter(1160.0f, 640.0f);
  ASSERT_GT(RunUntilOpen(), 0);
  EXPECT_EQ(screen_.GetState(), 8);
  EXPECT_TRUE(host_.Saw("GotoLabelName 13 fl_in_1 1"));  // panel 1 comes in with the opening
  EXPECT_FLOAT_EQ(screen_.GetCenterX(), 200.0f);
  screen_.PlayPanel(0, "fl_talk");
  EXPECT_EQ(screen_.GetState(), 9);
  screen_.Update();  // the label plays at the script's speed, the centre offset starts to shrink
  EXPECT_TRUE(host_.Saw("GotoLabelName 10 fl_talk 1"));
  EXPECT_FLOAT_EQ(screen_.GetCenterX(), 200.0f - 200.0f / 16.0f);
  for (int32_t i = 0; i < 16; ++i) screen_.Update();
  EXPECT_EQ(screen_.GetState(), 10);
  EXPECT_FLOAT_EQ(screen_.GetCenterX(), 0.0f);
}

TEST_F(AdvCutInScreenTest, ShakeSlotsMoveByUpToEightTimesTheStrengthForTheirFrames) {
  screen_.SetShake(0, 2, 3);
  screen_.SetShake(5, 1, 0);  // endless
  screen_.SetShake(6, 9, 9);  // no such slot
  story_.random_fraction = 1.0f;
  screen_.Update();
  EXPECT_EQ(screen_.GetShake(0).x, 16.0f);
  EXPECT_EQ(screen_.GetShake(0).y, 16.0f);
  story_.random_fraction = 0.25f;
  screen_.Update();
  EXPECT_EQ(screen_.GetShake(0).x, 4.0f);
  screen_.Update();
  screen_.Update();  // three frames have run
  EXPECT_EQ(screen_.GetShake(0).x, 0.0f);
  EXPECT_EQ(screen_.GetShake(0).strength, 0);
  for (int32_t i = 0; i < 50; ++i) screen_.Update();
  EXPECT_EQ(screen_.GetShake(5).x, 2.0f);
  screen_.SetShake(5, 0, 0);  // strength 0 stops it
  screen_.Update();
  EXPECT_EQ(screen_.GetShake(5).x, 0.0f);
}

TEST_F(AdvCutInScreenTest, RotationsGoToEveryPlayerForThePanelsInUse) {
  screen_.SetPanelKinds(0, 0, AdvCutInScreen::kKindUnused);
  screen_.SetMode(1, 0, 3);
  ASSERT_GT(RunUntilOpen(), 0);
  host_.calls.clear();
  screen_.SetRotationA(400, 90, 400, 2);
  screen_.SetRotationB(10, 400, 400, 1);
  screen_.Update();
  EXPECT_TRUE(host_.Saw("SetChildRotation 10 i_mask 45"));  // panel 1's mask in panel 0's player
  EXPECT_TRUE(host_.Saw("SetChildRotation 13 i_waku 45"));
  EXPECT_TRUE(host_.Saw("SetChildRotation 13 p_bg_001 10"));    // panel 0's background
  EXPECT_FALSE(host_.Saw("SetChildRotation 10 i_mask_002 0"));  // panel 2 is not used
  EXPECT_EQ(screen_.GetViewFlashSlot(2), -1);
  screen_.Update();
  EXPECT_TRUE(host_.Saw("SetChildRotation 14 i_mask 90"));
  host_.calls.clear();
  screen_.Update();  // nothing turns: nothing posted
  EXPECT_FALSE(host_.Saw("SetChildRotation 10 i_mask 90"));
}

TEST_F(AdvCutInScreenTest, SpeechLinesFollowTheSpeakingPanel) {
  screen_.SetMode(1, 0, 3);
  ASSERT_GT(RunUntilOpen(), 0);
  EXPECT_TRUE(host_.Saw("SetChildVisible 13 p_line_000 1"));  // panel 1 speaks after the opening
  EXPECT_TRUE(host_.Saw("SetChildVisible 10 p_line_002 0"));
  EXPECT_TRUE(host_.Saw("SetChildVisible 10 i_waku_001 1"));
  EXPECT_TRUE(host_.Saw("SetChildVisible 10 i_waku 0"));
  host_.calls.clear();
  screen_.SetSpeakerPanel(0);
  screen_.SetSpeakerPanel(7);  // no such panel
  screen_.Update();
  EXPECT_EQ(screen_.GetSpeakerPanel(), 0);
  EXPECT_TRUE(host_.Saw("SetChildVisible 10 p_line_002 1"));
  EXPECT_TRUE(host_.Saw("SetChildVisible 10 p_line_003 1"));
  EXPECT_TRUE(host_.Saw("SetChildVisible 13 p_line_000 0"));
}

TEST_F(AdvCutInScreenTest, ViewsFreezeAfterFifteenFramesAndCharactersShowInTheirPanels) {
  screen_.SetMode(1, 0, 3);
  screen_.SetLiveViews(1, 0, 0);
  screen_.SetPanelChara(2, 7, 8);
  screen_.SetPanelChara(1, 998, 8);  // above 997: ignored
  ASSERT_GT(RunUntilOpen(), 0);
  EXPECT_EQ(screen_.GetPanel(2).first_chara, 1);
  EXPECT_EQ(story_.shown, (std::vector<std::pair<int32_t, int32_t>>{{2, 7}}));
  host_.calls.clear();
  for (int32_t i = 0; i < 16; ++i) screen_.Update();
  EXPECT_TRUE(host_.Saw("CaptureView 1"));
  EXPECT_TRUE(host_.Saw("CaptureView 2"));
  EXPECT_FALSE(host_.Saw("CaptureView 0"));  // live
  EXPECT_EQ(screen_.GetPanel(1).freeze, 2);
  screen_.RequestViewRefresh(1, 1, 3);
  screen_.Update();
  EXPECT_EQ(screen_.GetPanel(1).freeze, 0);  // live again until its next capture
}

TEST_F(AdvCutInScreenTest, AViewStillFrozenWhenTheScreenClosesRunsLiveAgain) {
  screen_.SetMode(1, 0, 3);
  ASSERT_GT(RunUntilOpen(), 0);
  for (int32_t i = 0; i < 16; ++i) screen_.Update();
  ASSERT_TRUE(host_.Saw("ShowCapture 1"));
  ASSERT_TRUE(host_.Saw("ShowCapture 2"));
  screen_.SetMode(0, 0, 0);
  flash_.EndPlays(true);
  host_.calls.clear();
  for (int32_t i = 0; i < 30 && !screen_.IsClosed(); ++i) screen_.Update();
  ASSERT_TRUE(screen_.IsClosed());
  // Their captures would otherwise cover whatever the story draws on those views next.
  EXPECT_TRUE(host_.Saw("HideTarget 1"));
  EXPECT_TRUE(host_.Saw("HideTarget 2"));
  EXPECT_EQ(screen_.GetPanel(1).freeze, 0);
  host_.calls.clear();
  screen_.Update();
  EXPECT_FALSE(host_.Saw("HideTarget 1"));  // once
}

TEST_F(AdvCutInScreenTest, NumbersOutsideTheTablesAreIgnored) {
  screen_.SetMode(1, 42, 9);  // layout and type out of range: the defaults stay
  EXPECT_EQ(screen_.GetLayout(), 8);
  EXPECT_EQ(screen_.GetType(), 0);
  screen_.SetMode(5, 0, 0);
  EXPECT_EQ(screen_.GetMode(), 1);
  ASSERT_GT(RunUntilOpen(), 0);
  const size_t before = host_.calls.size();
  screen_.SetLayout(-1, 1);
  screen_.SetLayout(2, 6);
  screen_.PlayPanel(3, "fl_talk");
  screen_.PlayPanel(-1, "fl_talk");
  screen_.SetPanelChara(5, 1, 1);
  screen_.RequestViewRefresh(-2, 1, 1);
  screen_.SetShake(-1, 1, 1);
  screen_.SetShake(AdvCutInScreen::kShakeSlots, 1, 1);
  screen_.RequestViewRefresh(3, 1, 1);
  EXPECT_EQ(host_.calls.size(), before);
  for (int32_t slot = 0; slot < AdvCutInScreen::kShakeSlots; ++slot) EXPECT_EQ(screen_.GetShake(slot).strength, 0) << slot;
  float x = 1.0f, y = 1.0f;
  EXPECT_FALSE(screen_.GetPanelPosition(3, &x, &y));
  EXPECT_EQ(x, 0.0f);
}

TEST_F(AdvCutInScreenTest, APanelStandsWhereItsBackgroundChildIsOnTheScreen) {
  screen_.SetPanelKinds(0, 0, AdvCutInScreen::kKindUnused);
  screen_.SetMode(1, 0, 3);
  ASSERT_GT(RunUntilOpen(), 0);
  float x = 1.0f, y = 1.0f;
  // Before the players' window frame has placed the child: no place yet.
  EXPECT_FALSE(screen_.GetPanelPosition(0, &x, &y));
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  auto child = [](float cx, float cy) {
    FlashChildState state;
    state.position[0] = cx;
    state.position[1] = cy;
    return state;
  };
  flash_.children[{kPanel0, "p_bg_001"}] = child(120.0f, -40.0f);
  flash_.children[{kPanel1, "p_bg_000"}] = child(960.0f, 20.5f);
  flash_.children[{kPanel1, "p_bg_002"}] = child(1700.0f, 60.0f);
  flash_.children[{kPanel2, "p_bg_002"}] = child(-5.0f, -5.0f);  // panel 2 is not used: its player is not asked
  struct Case {
    int32_t panel;
    float x, y;
  };
  // Each panel's background child in the player of the panel, or of the
  // nearest panel in use before it.
  for (const Case& c : {Case{0, 120.0f, -40.0f}, Case{1, 960.0f, 20.5f}, Case{2, 1700.0f, 60.0f}}) {
    SCOPED_TRACE(c.panel);
    ASSERT_TRUE(screen_.GetPanelPosition(c.panel, &x, &y));
    EXPECT_FLOAT_EQ(x, c.x);
    EXPECT_FLOAT_EQ(y, c.y);
  }
}

TEST_F(AdvCutInScreenTest, APanelThatNeverLoadsCountsAsIdleAndTheScreenStillCloses) {
  flash_.failed = {kPanel0};  // "flash/adv/adv_kinemax_3.ktc": panel 0, and with it its two copies
  screen_.SetMode(1, 0, 4);
  ASSERT_GT(RunUntilOpen(), 0);
  for (int32_t p = 0; p < 3; ++p) {
    EXPECT_EQ(screen_.GetResourceState(p), AdvCutInScreen::kResFailed) << p;
    EXPECT_EQ(screen_.GetViewFlashSlot(p), -1) << p;
  }
  screen_.PlayPanel(0, "fl_talk");  // nothing to play: the story is not held
  EXPECT_EQ(story_.busy, 0);
  screen_.SetMode(0, 0, 0);
  for (int32_t i = 0; i < 4 && !screen_.IsClosed(); ++i) screen_.Update();
  EXPECT_TRUE(screen_.IsClosed());
}

TEST_F(AdvCutInScreenTest, ClosingWaitsForAFadeToEnd) {
  screen_.SetMode(1, 0, 3);
  ASSERT_GT(RunUntilOpen(), 0);
  screen_.PlayPanel(2, "fl_fadeout");
  screen_.SetMode(0, 0, 0);
  EXPECT_EQ(screen_.GetState(), 12);
  int32_t frames = 0;
  while (screen_.GetState() == 12 && frames < 50) {
    screen_.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 10);  // alpha 1 down by 0.1 a frame
  EXPECT_EQ(screen_.GetResourceState(2), AdvCutInScreen::kResStopped);
}

TEST_F(AdvCutInScreenTest, ClosedBeforeItsOpeningBeganItIsClosedAtOnce) {
  screen_.SetMode(1, 0, 3);
  screen_.SetMode(0, 0, 0);
  EXPECT_TRUE(screen_.IsClosed());
  screen_.Update();
  EXPECT_FALSE(host_.Saw("TargetsOn"));
}

TEST_F(AdvCutInScreenTest, TheOpeningWaitsForTheScreenCapture) {
  host_.capture_done = false;
  screen_.SetMode(1, 0, 3);
  for (int32_t i = 0; i < 30; ++i) screen_.Update();
  EXPECT_EQ(screen_.GetState(), 6);
  EXPECT_EQ(story_.busy, 1);
  host_.capture_done = true;
  EXPECT_GT(RunUntilOpen(), 0);
}

}  // namespace
