// The minigame overlays and the screen freeze over a recording host: the
// waits on the resident switch, the capture and the shatter, and the ends a
// failed screen or a quitting program make.
#include "trial/minigame_break_overlay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/recording_flash_slots.h"
#include "trial/minigame_overlay_host.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace minigame_break_overlay_test {

namespace {

class RecordingHost : public MinigameOverlayHost {
 public:
  void RequestModeResident(int32_t mode) override { Note("resident " + std::to_string(mode)); }
  bool IsModeResidentReady() override { return resident_ready; }
  bool IsModeSoundReady() override { return sound_ready; }
  void UpdateModeResident() override { Note("switch"); }
  void PostSe(const char* cue) override { Note(cue); }
  void FillConcentration() override { Note("concentration"); }
  void StartShatter(int32_t, float x, float y) override {
    Note("shatter " + std::to_string(int(x)) + " " + std::to_string(int(y)));
  }
  bool IsShatterReady() override { return shatter_ready; }
  void StopQuadAnimation() override { Note("quads stop"); }
  void RequestScreenCapture() override { Note("capture"); }
  bool IsCaptureDone() override { return frames >= capture_frames; }
  void FreezeScreen() override { Note("freeze"); }
  void UnfreezeScreen() override { Note("unfreeze"); }
  void WaitFrame() override { ++frames; }
  bool IsQuitting() override { return frames >= quit_frame; }

  void Note(const std::string& line) { calls.push_back(line); }

  bool resident_ready = true, sound_ready = true, shatter_ready = true;
  int32_t frames = 0, capture_frames = 3, quit_frame = 1000;
  std::vector<std::string> calls;
};

// The overlays' flash slots, from 20, loaded at once and playing until
// ended; their calls go into the host's trace.
class OverlayFlashRig {
 public:
  OverlayFlashRig() {
    flash.next_slot = 20;
    flash.sink = [this](const std::string& line) { host.Note(line); };
    EndPlays(false);
  }
  void EndPlays(bool end) { flash.playing = end ? std::set<int32_t>{} : std::set<int32_t>{-1, 20, 21, 22}; }
  void FailLoads() { flash.failed = {20, 21, 22}; }

  RecordingHost host;
  RecordingFlashSlots flash;
};

TEST(MinigameBreakOverlayTest, FreezeWaitsForTheCaptureAndEndsWhenTheProgramQuits) {
  RecordingHost host;
  EXPECT_TRUE(FreezeScreenForMinigame(host));
  EXPECT_EQ(host.frames, 3);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"resident 5", "quads stop", "capture", "freeze"}));

  RecordingHost never;
  never.capture_frames = 1 << 30;  // a capture that never completes
  never.quit_frame = 5;
  EXPECT_FALSE(FreezeScreenForMinigame(never));
  EXPECT_EQ(never.frames, 5);
  EXPECT_EQ(never.calls.back(), "capture");  // left unfrozen
}

TEST(MinigameBreakOverlayTest, TheStartScreenWaitsForTheModePackageAndItsSoundsThenUnfreezes) {
  OverlayFlashRig rig;
  RecordingHost& host = rig.host;
  MinigameBreakOverlay overlay(host, rig.flash);
  overlay.Load("flash/minigame/start.ktc");
  host.resident_ready = false;
  overlay.Update();
  host.resident_ready = true;
  host.sound_ready = false;
  overlay.Update();
  EXPECT_EQ(overlay.GetState(), MinigameBreakOverlay::kLoading);  // loaded, but the bank is busy
  host.sound_ready = true;
  overlay.Update();
  EXPECT_EQ(overlay.GetState(), MinigameBreakOverlay::kPlayingIn);
  overlay.Update();
  rig.EndPlays(true);
  overlay.Update();
  EXPECT_TRUE(overlay.IsDone());
  EXPECT_FALSE(overlay.HasFailed());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Load flash/minigame/start.ktc 13 -1", "switch", "SetLayer 20 -2",
                                                  "SetPriority 20 300", "GotoLabelName 20 fl_in 0", "Q7_SE_323",
                                                  "concentration", "unfreeze"}));
  overlay.Release();
  EXPECT_EQ(overlay.GetState(), MinigameBreakOverlay::kIdle);
  EXPECT_EQ(host.calls.back(), "Release 20");
}

TEST(MinigameBreakOverlayTest, AStartScreenThatFailsEndsTheWaitWithAnError) {
  for (bool no_slot : {true, false}) {
    OverlayFlashRig rig;
    RecordingHost& host = rig.host;
    rig.flash.refuse_loads = no_slot;
    rig.FailLoads();
    MinigameBreakOverlay overlay(host, rig.flash);
    overlay.Load("flash/minigame/missing.ktc");
    overlay.Update();
    EXPECT_TRUE(overlay.IsDone()) << no_slot;
    EXPECT_TRUE(overlay.HasFailed());
    EXPECT_EQ(host.calls.back(), "unfreeze");
    EXPECT_EQ(overlay.GetSlot(), -1);
  }
}

TEST(MinigameEndOverlayTest, TheBreakEndsOnlyAfterTheShatterAndTheTrialPackage) {
  OverlayFlashRig rig;
  RecordingHost& host = rig.host;
  MinigameEndOverlay overlay(host, rig.flash);
  overlay.Load();
  overlay.Update();
  EXPECT_EQ(host.calls[0], "Load flash/event/t_gameover_US.ktc 13 -1");
  EXPECT_EQ(host.calls[2], "Load flash/event/t_minigame_break_US.ktc 13 -1");
  overlay.Update();
  EXPECT_TRUE(overlay.IsIdle());
  host.calls.clear();
  overlay.PlayCrack();
  rig.EndPlays(true);
  overlay.Update();
  EXPECT_EQ(overlay.GetState(), MinigameEndOverlay::kBreak);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"GotoLabelName 21 fl_in 0", "Q7_SE_327", "resident 2", "shatter 960 540",
                                      "GotoLabelName 21 fl_stop 0", "GotoLabelName 22 fl_in 0", "Q7_SE_448"}));
  host.shatter_ready = false;
  overlay.Update();
  host.shatter_ready = true;
  host.resident_ready = false;
  overlay.Update();
  EXPECT_EQ(overlay.GetState(), MinigameEndOverlay::kBreak);
  host.resident_ready = true;
  overlay.Update();
  EXPECT_TRUE(overlay.IsIdle());
  EXPECT_EQ(host.calls.back(), "switch");
}

TEST(MinigameEndOverlayTest, GameOverCountsFramesAndLeavingWaitsForThem) {
  OverlayFlashRig rig;
  RecordingHost& host = rig.host;
  MinigameEndOverlay overlay(host, rig.flash);
  EXPECT_TRUE(overlay.CanLeave());
  overlay.PlayGameOver();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"GotoLabelName -1 fl_in 0", "Q7_SE_324", "resident 2"}));
  host.sound_ready = false;
  for (int32_t n = 0; n < 29; ++n) overlay.Update();
  EXPECT_FALSE(overlay.CanLeave());
  overlay.Update();
  EXPECT_TRUE(overlay.CanLeave());
  rig.EndPlays(true);
  overlay.Update();
  EXPECT_TRUE(overlay.IsIdle());
}

TEST(MinigameEndOverlayTest, ScreensThatFailAreDroppedAndANeverLoadedOverlayReleasesNothing) {
  OverlayFlashRig rig;
  RecordingHost& host = rig.host;
  {
    MinigameEndOverlay overlay(host, rig.flash);
    overlay.Destroy();
  }
  EXPECT_TRUE(host.calls.empty());
  rig.FailLoads();
  MinigameEndOverlay overlay(host, rig.flash);
  overlay.Load();
  overlay.Update();
  overlay.Update();
  EXPECT_TRUE(overlay.IsIdle());
  EXPECT_TRUE(overlay.HasFailed());
  EXPECT_EQ(overlay.GetSlot(MinigameEndOverlay::kCrackScreen), -1);
}

}  // namespace

}  // namespace minigame_break_overlay_test
