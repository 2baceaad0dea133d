// The dig kit's background and cursor: the background's package and task
// steps (a package still loading keeps it busy, one that failed ends it as
// broken data; unshown it draws nothing)
// and the cursor's looks as a table of frames (aiming on the first still
// frame, moving on the first move, the button look over an uncovered
// picture, the hit holding the cursor until it has played, the leave).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "media/pad_input_manager.h"
#include "kernel/task.h"
#include "resource/resource_file.h"
#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "support/recording_flash_slots.h"
#include "trial_minigames/dig_game_bg.h"
#include "trial_minigames/dig_game_cursor.h"

namespace {

class DigPackageHost final : public DigKitHost {
 public:
  void RequestPackage(const char* path) override { calls.push_back(std::string("request ") + path); }
  bool IsPackageLoaded(const char* path) override { return loaded.count(path) != 0; }
  bool IsPackageFailed(const char* path) override { return failed.count(path) != 0; }
  void ReleasePackage(const char* path) override { calls.push_back(std::string("release ") + path); }
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override {
    calls.push_back(std::string("resource ") + path + " " + name);
    return &resource;
  }
  DigDrawPlace GetBackgroundView() override {
    ++view_asks;
    return {};
  }
  void ShowPadButton(int32_t slot, const char* child) override {
    calls.push_back("button " + std::to_string(slot) + " " + child);
  }

  std::set<std::string> loaded, failed;
  std::vector<std::string> calls;
  Kt2ResourceFile resource;
  int32_t view_asks = 0;
};

TEST(DigGameBgTest, LoadsShowsAndReleasesItsPackage) {
  DigPackageHost host;
  DigGameBg bg(host);
  bg.Setup("imagination", "bg_dig");
  const std::string package = "minigame/imagination/bg_dig.KTC";
  EXPECT_EQ(bg.GetPackage(), package);
  for (int32_t frame = 0; frame < 50; ++frame) bg.Step();
  EXPECT_EQ(bg.GetState(), DigGameBg::kLoading) << "a package that never loads keeps it waiting";
  EXPECT_FALSE(bg.IsIdle());
  host.loaded.insert(package);
  bg.Step();
  EXPECT_EQ(bg.GetState(), DigGameBg::kCreating);
  bg.Step();
  EXPECT_TRUE(bg.IsIdle());
  ASSERT_NE(bg.GetTask(), nullptr);

  bg.GetTask()->SetResource(&host.resource);
  bg.GetTask()->PrePhase3();
  EXPECT_EQ(host.view_asks, 0) << "never shown: the task exists but draws nothing";

  bg.Show();
  bg.Step();
  EXPECT_EQ(bg.GetState(), DigGameBg::kShown);
  EXPECT_EQ(bg.GetTask()->GetEnabled(), 1);
  EXPECT_EQ(bg.GetTask()->GetResource(), &host.resource);
  bg.GetTask()->PrePhase3();
  EXPECT_EQ(host.view_asks, 1);

  bg.Finish();
  EXPECT_EQ(bg.GetTask(), nullptr);
  bg.Step();
  EXPECT_TRUE(bg.IsIdle());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"request " + package, "resource " + package + " bg_dig.srd",
                                                  "release " + package}));
}

TEST(DigGameBgTest, APackageThatFailedToLoadEndsTheWaitAsBrokenData) {
  DigPackageHost host;
  DigGameBg bg(host);
  bg.Setup("imagination", "bg_dig");
  const std::string package = "minigame/imagination/bg_dig.KTC";
  bg.Step();
  bg.Step();
  ASSERT_EQ(bg.GetState(), DigGameBg::kLoading);
  host.failed.insert(package);
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { bg.Step(); });
  EXPECT_TRUE(bg.IsIdle());
  EXPECT_TRUE(bg.HasFailed());
  EXPECT_EQ(bg.GetTask(), nullptr) << "no task for a picture that is not there";
  EXPECT_NE(log.find(package), std::string::npos) << log;
  EXPECT_EQ(host.calls, (std::vector<std::string>{"request " + package, "release " + package}));
  // A new set-up starts clean.
  bg.Setup("imagination", "bg_dig2");
  EXPECT_FALSE(bg.HasFailed());
}

// The minigame can end while the background's creation is still queued for
// the window thread: the creation runs after the holder is gone, into a slot
// of its own rather than freed memory, and the task it made is killed by the
// command the holder's end posted behind it.
TEST(DigGameBgTest, TheHolderCanGoWhileItsTaskIsStillQueuedForCreation) {
  class ParentHost final : public DigKitHost {
   public:
    KtTask* GetTaskParent() override { return &parent; }
    bool IsPackageLoaded(const char*) override { return true; }
    KtTask parent{static_cast<KtTask*>(nullptr), "DigTestParent"};
  } host;
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  auto* bg = new DigGameBg(host);  // on the heap, so that a write into it once freed is caught
  bg->Setup("imagination", "bg_dig");
  bg->Step();
  bg->Step();
  ASSERT_EQ(bg->GetState(), DigGameBg::kCreating);
  ASSERT_EQ(poster.size(), 1u) << "the creation is queued";
  delete bg;
  poster.RunAll();
  KtSetWindowCommandPoster(nullptr);
  KtTask* made = host.parent.GetFirstChild();
  ASSERT_NE(made, nullptr) << "the queued creation ran";
  EXPECT_TRUE(made->IsDead()) << "the task made after its holder went is killed";
  host.parent.DestroyChildrenNow();
}

class DigCursorTest : public testing::Test {
 protected:
  void SetUp() override {
    cursor_.Reset();
    cursor_.Step(flash_);
    cursor_.Step(flash_);
    cursor_.Load(flash_, kData, sizeof(kData), nullptr);
    cursor_.Step(flash_);
    ASSERT_EQ(cursor_.GetState(), DigGameCursor::kLoaded);
  }

  static constexpr char kData[8] = {};
  DigPackageHost host_;
  RecordingFlashSlots flash_;
  PadInputManager input_;
  DigGameCursor cursor_;
};

TEST_F(DigCursorTest, LooksFollowWhatLiesUnderAStillOrMovingCursor) {
  enum Action { kUpdate, kMove, kHit, kRelease, kLeave };
  struct Frame {
    Action action;  // before the frame's update; a hit or leave keeps playing until released
    int32_t mode;
    int32_t look;
    const char* label;  // the one label played this frame, or null
  };
  using C = DigGameCursor;
  const Frame frames[] = {
      {kUpdate, C::kOverPiece, C::kMoving, "fl_move"},     // the entrance has played
      {kUpdate, C::kOverNothing, C::kMoving, nullptr},     // still, over nothing
      {kUpdate, C::kOverRemovable, C::kAiming, "fl_aim"},  // still over a piece
      {kUpdate, C::kOverRemovable, C::kAiming, nullptr},
      {kMove, C::kOverRemovable, C::kMoving, "fl_move"},   // the first frame it moves
      {kMove, C::kOverRemovable, C::kMoving, nullptr},     // still moving
      {kUpdate, C::kOverUncovered, C::kButton, "fl_bt"},   // still over an uncovered picture
      {kUpdate, C::kOverCovered, C::kButton, nullptr},
      {kHit, C::kOverNothing, C::kHit, "fl_hit"},
      {kUpdate, C::kOverNothing, C::kHit, nullptr},        // the hit still plays
      {kRelease, C::kOverNothing, C::kMoving, "fl_move"},  // and has ended
      {kLeave, C::kOverNothing, C::kLeaving, "fl_out"},
      {kRelease, C::kOverNothing, C::kOff, "fl_stop"},
      {kMove, C::kOverPiece, C::kOff, nullptr},            // off: nothing happens
  };
  const int32_t slot = cursor_.GetSlot();
  cursor_.Show(flash_);
  EXPECT_EQ(cursor_.GetLook(), C::kEntering);
  int32_t index = 0;
  for (const Frame& f : frames) {
    SCOPED_TRACE(index++);
    flash_.ClearCalls();
    switch (f.action) {
      case kMove:
        cursor_.GetCursor().aimX += 10.0f;
        cursor_.GetCursor().shownX += 10.0f;
        break;
      case kHit:
        flash_.playing.insert(slot);
        cursor_.Hit(flash_);
        EXPECT_EQ(cursor_.GetCursor().active, 0) << "the hit holds the cursor";
        break;
      case kRelease:
        flash_.playing.erase(slot);
        break;
      case kLeave:
        flash_.playing.insert(slot);
        cursor_.Leave(flash_);
        break;
      default:
        break;
    }
    cursor_.Update(flash_, host_, input_, f.mode);
    EXPECT_EQ(cursor_.GetLook(), f.look);
    std::vector<std::string> gotos;
    for (const std::string& line : flash_.Calls())
      if (line.rfind("GotoLabel ", 0) == 0) gotos.push_back(line);
    if (f.label == nullptr) {
      EXPECT_TRUE(gotos.empty()) << gotos.front();
    } else {
      ASSERT_EQ(gotos.size(), 1u);
      char hash[16];
      std::snprintf(hash, sizeof(hash), "#%08x", KtStringHash(f.label));
      EXPECT_NE(gotos[0].find(hash), std::string::npos) << f.label << ": " << gotos[0];
    }
  }
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(),
                      "button " + std::to_string(slot) + " " + DigGameCursor::kButtonChild),
            host_.calls.end());
  EXPECT_EQ(cursor_.GetCursor().active, 0);
  cursor_.Unload();
  cursor_.Step(flash_);
  EXPECT_TRUE(cursor_.IsIdle());
  EXPECT_EQ(cursor_.GetSlot(), -1);
}

}  // namespace
