// The story's event flashes against recorded flash calls: loading into the
// ten layers, the display modes, pinning to the cut-in panels, shake, the
// busy timer and the play-out; and the program pictures' package names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "adventure/adv_program_layers.h"
#include "support/recording_flash_slots.h"

namespace {

class ProgramStoryFake : public AdvProgramStory {
 public:
  int32_t wait = 0, refreshed = -1, gone = -1;
  float speed = 1.0f;
  void GetCutInPanelPosition(int32_t panel, float* x, float* y) const override {
    *x = 100.0f * static_cast<float>(panel + 1);
    *y = 10.0f;
  }
  void RefreshCutInView(int32_t panel) override { refreshed = panel; }
  void SetWait(int32_t frames) override { wait = frames; }
  float SpeedFactor() const override { return speed; }
  // The top of the range, so a test sees the reach of the shake.
  float RandomFloat(float limit) override { return limit; }
  void OnEventFlashGone(int32_t layer) override { gone = layer; }
};

class ProgramLayersTest : public ::testing::Test {
 protected:
  int32_t Load(const char* path = "flash/event/ev_gull_US.ktc", int32_t priority = 400, int32_t camera = 1) {
    return layers.LoadEventFlash(path, "fl_in", priority, camera);
  }
  const AdvProgramLayers::EventLayer& Layer(int32_t slot) { return layers.GetEventLayer(layers.FindLayer(slot)); }
  RecordingFlashSlots flash;
  ProgramStoryFake story;
  AdvProgramLayers layers{flash, story};
};

TEST_F(ProgramLayersTest, AnEventFlashLoadsShowsWithItsModesAndHoldsTheStoryEightFrames) {
  const int32_t slot = Load();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(story.wait, 8);
  layers.SetEventMode(slot, "flmodePos", 0.0f, -120, 0);
  layers.SetEventMode(slot, "flmodeAlpha", 0.5f, 0, 0);
  layers.SetEventMode(slot, "flmodeColor", 1.0f, 0, 1);
  layers.SetEventMode(slot, "flmodeZoom", 2.0f, 3, 0);
  EXPECT_FALSE(layers.AreEventFlashesShown());
  layers.Update();  // loaded
  layers.Update();  // first frame
  for (const char* line : {"Load flash/event/ev_gull_US.ktc 5 -1", "SetPriority 0 400", "SetActive 0 1",
                           "SetLayer 0 1", "SetAlpha 0 0.5", "SetColor 0 1 0 1 1", "GotoLabelName 0 fl_in 1",
                           "SetPosition 0 0 -120", "SetScale 0 2 3"})
    EXPECT_TRUE(flash.HasCall(line)) << line;
  EXPECT_FALSE(flash.HasCall("SetRotation 0 0"));  // a rotation of 0 is none
  EXPECT_TRUE(layers.AreEventFlashesShown());
}

TEST_F(ProgramLayersTest, AnEleventhFlashIsNotLoaded) {
  for (int32_t i = 0; i < AdvProgramLayers::kEventLayers; ++i) EXPECT_GE(Load(), 0);
  EXPECT_EQ(Load(), -1);
  EXPECT_EQ(flash.CountCalls("Load "), AdvProgramLayers::kEventLayers);
}

TEST_F(ProgramLayersTest, PinningFollowsTheCutInPanelsAndRefusesPanelsBeyondThree) {
  struct Case {
    int32_t camera;
    const char* mode;
    float x;
    int32_t a;
    int32_t panel;     // pinned to, after the mode
    int32_t priority;  // after the mode
  } const cases[] = {
      {2, "flcamea", 2, 0, 2, 1002},              // the same panel: nothing changes
      {2, "flcamea", 0, 0, 0, 1000},              // moves to panel 0
      {2, "flcamea", 5, 0, 2, 1002},              // no panel 5: refused
      {2, "flcamea", -1, 0, 2, 1002},             // nor -1
      {1, "flpriority", 400, 0, 0, 1000},         // pinned: another priority pins to panel 0
      {1, "flpriority", 1000, 0, 1, 1001},        // 1000 changes nothing
      {1, "flcameapriority", 2, 1000, 2, 1002},   // to panel 2
      {1, "flcameapriority", 7, 1000, 1, 1001},   // no panel 7: refused
      {1, "flcameapriority", 1, 400, -1, 400},    // unpinned: display layer 1, priority 400
      {9, "flcamea", 0, 0, 0, 1000},              // loaded for a panel 9: panel 0
  };
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    ProgramStoryFake s;
    AdvProgramLayers l(slots, s);
    const int32_t slot = l.LoadEventFlash("flash/event/ev_gull_US.ktc", "fl_in", 1000, c.camera);
    l.SetEventMode(slot, c.mode, c.x, c.a, 0);
    const AdvProgramLayers::EventLayer& e = l.GetEventLayer(l.FindLayer(slot));
    EXPECT_EQ(AdvProgramLayers::PinnedPanel(e), c.panel) << c.mode << " " << c.x << " loaded for " << c.camera;
    EXPECT_EQ(e.priority, c.priority) << c.mode << " " << c.x;
    l.Update();
    l.Update();
    if (c.panel >= 0) {
      char line[64];
      std::snprintf(line, sizeof(line), "SetPosition %d %d 10", slot, 100 * (c.panel + 1));
      EXPECT_TRUE(slots.HasCall(line)) << line;
    }
  }
}

TEST_F(ProgramLayersTest, AnUnpinnedFlashPinsByPriorityToThePanelOfItsLayer) {
  const int32_t slot = Load("flash/event/ev_gull_US.ktc", 400, 2);
  EXPECT_EQ(AdvProgramLayers::PinnedPanel(Layer(slot)), -1);
  EXPECT_EQ(Layer(slot).layer, 2);
  layers.SetEventMode(slot, "flpriority", 1000, 0, 0);
  EXPECT_EQ(AdvProgramLayers::PinnedPanel(Layer(slot)), 2);
}

TEST_F(ProgramLayersTest, ShakeReachesEightTimesItsAmplitudeUntilSwitchedOff) {
  struct Case {
    float amplitude;
    int32_t frames;
    int32_t shaking_after;  // frames still shaking after 5 updates (-1 endless)
  } const cases[] = {{3, 0, -1}, {3, 3, 0}, {0, 5, 0}};
  for (const Case& c : cases) {
    RecordingFlashSlots slots;
    ProgramStoryFake s;
    AdvProgramLayers l(slots, s);
    const int32_t slot = l.LoadEventFlash("flash/event/ev_gull_US.ktc", "fl_in", 400, 0);
    l.SetEventMode(slot, "flmodeVib", c.amplitude, c.frames, 0);
    for (int32_t i = 0; i < 3; ++i) l.Update();
    const AdvProgramLayers::EventLayer& e = l.GetEventLayer(l.FindLayer(slot));
    if (c.amplitude != 0.0f && c.frames != 1) {
      EXPECT_EQ(e.shake_offset[0], 8.0f * c.amplitude);
    }
    for (int32_t i = 0; i < 5; ++i) l.Update();
    EXPECT_EQ(e.shake_frames, c.shaking_after) << c.amplitude << " " << c.frames;
    if (c.shaking_after == 0) {
      EXPECT_EQ(e.shake_offset[0], 0.0f);
    }
  }
  const int32_t slot = Load();
  layers.SetEventMode(slot, "flmodeVib", 3, 0, 0);
  layers.SetEventMode(slot, "flmodeVib", 0, 0, 0);
  EXPECT_EQ(Layer(slot).shake_frames, 0);
}

TEST_F(ProgramLayersTest, ALabelKeepsTheFlashBusyAtMostEightFrames) {
  const int32_t slot = Load();
  layers.Update();
  layers.Update();
  flash.playing = {slot};
  layers.PlayLabel(slot, "fl_wait");
  for (int32_t frame = 0; frame < 7; ++frame) {
    EXPECT_FALSE(layers.AreEventFlashesDone()) << frame;
    layers.Update();
  }
  layers.Update();
  EXPECT_TRUE(layers.AreEventFlashesDone());  // the timer ran out, the animation still plays
  EXPECT_FALSE(layers.AreEventAnimationsEnded());
  layers.PlayLabel(slot, "fl_wait");
  flash.playing.clear();
  EXPECT_TRUE(layers.AreEventFlashesDone());  // ended earlier
}

TEST_F(ProgramLayersTest, FlOutPlaysOutThenTheStoryForgetsTheFlash) {
  const int32_t slot = Load();
  layers.Update();
  layers.Update();
  flash.playing = {slot};
  layers.PlayLabel(slot, "fl_out");
  layers.Update();
  EXPECT_EQ(story.gone, -1);
  flash.playing.clear();
  layers.Update();
  EXPECT_EQ(story.gone, 0);
  EXPECT_TRUE(flash.HasCall("Release 0"));
  EXPECT_EQ(layers.FindLayer(slot), -1);
}

TEST_F(ProgramLayersTest, AFlashThatCannotLoadIsNeverShown) {
  const int32_t slot = Load();
  flash.failed = {slot};
  layers.Update();
  EXPECT_EQ(Layer(slot).state, AdvProgramLayers::kFailed);
  EXPECT_FALSE(layers.AreEventFlashesShown());
  flash.refuse_loads = true;
  EXPECT_EQ(Load(), -1);
}

TEST_F(ProgramLayersTest, CharacterEffectsDrawInTheSceneAndRefreshTheirPanel) {
  const int32_t slot = Load("flash/event/chara_ef_tate.ktc", 1000, 1);
  EXPECT_EQ(story.refreshed, 1);
  layers.Update();
  layers.Update();
  EXPECT_TRUE(flash.HasCall("SetDraw3D 0 1"));
  EXPECT_TRUE(flash.HasCall("Set3DPosition 0 0 0 3 1"));
  EXPECT_TRUE(flash.HasCall("Set3DScale 0 0.1 0.1 1 1"));
  EXPECT_EQ(flash.CountCalls("SetPosition"), 0);
  (void)slot;
}

TEST(ProgramPictureNamesTest, PackagesByNameWithTheLanguageWordWhereListed) {
  struct Case {
    bool (*make)(const char*, const char*, char*, size_t);
    const char* name;
    const char* path;  // null: refused
  } const cases[] = {
      {&AdvProgramLayers::BackgroundPackage, "bg_270", "flash/common/program/bg_data/bg_270_US.ktc"},
      {&AdvProgramLayers::BackgroundPackage, "bg_270_01", "flash/common/program/bg_data/bg_270_01.ktc"},
      {&AdvProgramLayers::BackgroundPackage, "bg_001", "flash/common/program/bg_data/bg_001.ktc"},
      {&AdvProgramLayers::CutInPackage, "cut_5_14_b", "flash/common/program/cutin/cut_5_14_b_US.ktc"},
      {&AdvProgramLayers::CutInPackage, "cutin_001", "flash/common/program/cutin/cutin_001.ktc"},
      {&AdvProgramLayers::KotodamaPackage, "ktd_003_%s", "flash/common/program/kotodama/ktd_003_US.ktc"},
      {&AdvProgramLayers::KotodamaPackage, "ktd_003", "flash/common/program/kotodama/ktd_003.ktc"},
      {&AdvProgramLayers::KotodamaPackage, "ktd_%s_%s", nullptr},  // one word only
      {&AdvProgramLayers::KotodamaPackage, "ktd_%d%n", nullptr},   // never a format
      {&AdvProgramLayers::KotodamaPackage, nullptr, nullptr},      // no row: nothing
  };
  for (const Case& c : cases) {
    char out[256] = "untouched";
    EXPECT_EQ(c.make(c.name, "US", out, sizeof(out)), c.path != nullptr) << (c.name ? c.name : "(none)");
    EXPECT_STREQ(out, c.path != nullptr ? c.path : "untouched");
  }
  char small[16];
  EXPECT_FALSE(AdvProgramLayers::CutInPackage("cutin_001", "US", small, sizeof(small)));
}

}  // namespace
