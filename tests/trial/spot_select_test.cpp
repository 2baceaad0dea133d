#include "trial/spot_select.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial/spot_select_world.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace spot_select_test {

namespace {

// A 480 x 272 mask: the left third spot 1 (blue in the texel's order), the
// middle third spot 2, the right third black; texel colours may be replaced.
std::vector<uint8_t> ThirdsMask() {
  std::vector<uint8_t> texels(size_t{spot_mask::kWidth} * spot_mask::kHeight * 4, 0);
  for (uint32_t y = 0; y < spot_mask::kHeight; ++y) {
    for (uint32_t x = 0; x < spot_mask::kWidth; ++x) {
      uint8_t* t = &texels[(size_t{y} * spot_mask::kWidth + x) * 4];
      t[3] = 255;
      if (x < 160) t[2] = 255;
      else if (x < 320) t[1] = 255;
    }
  }
  return texels;
}

// Packages load on the frame after their request, but for those listed as
// failing; the mask's texels are the test's.
class FakeWorld : public SpotSelectWorld {
 public:
  SpotSelectInput ReadInput() override {
    SpotSelectInput keys = next;
    next = {};
    return keys;
  }
  void MoveCursor(SaibanAimCursor& cursor) override {
    cursor.aimX = std::min(std::max(cursor.aimX + dx, cursor.minX), cursor.maxX);
    cursor.aimY = std::min(std::max(cursor.aimY + dy, cursor.minY), cursor.maxY);
    dx = dy = 0.0f;
  }
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  void SetLookAround(int32_t on) override { look_around = on; }
  const char16_t* GetAdventureLine(int32_t line) override { return line == 2 ? u"closed" : u"open"; }
  void RequestPackage(const char* path) override { requested[path] = 0; }
  bool IsPackageLoaded(const char* path) override {
    auto it = requested.find(path);
    return it != requested.end() && failing.count(path) == 0 && ++it->second > 1;
  }
  bool IsPackageFailed(const char* path) override { return failing.count(path) != 0; }
  const uint8_t* GetTexels(const char* path, uint32_t* width, uint32_t* height) override {
    *width = *height = 0;
    if (std::string(path).find("_sel") == std::string::npos || mask.empty()) return nullptr;
    *width = mask_width;
    *height = mask_height;
    return mask.data();
  }
  void ReleasePackage(const char* path) override { released.push_back(path); }
  void Report(const char* line) override { reports.push_back(line); }

  SpotSelectInput next;
  float dx = 0.0f, dy = 0.0f;
  std::vector<std::string> sounds, released, reports;
  std::map<std::string, int> requested;
  std::map<std::string, int> failing;
  int32_t look_around = 1;
  std::vector<uint8_t> mask = ThirdsMask();
  uint32_t mask_width = spot_mask::kWidth, mask_height = spot_mask::kHeight;
};

class RecordingCutins : public TrialCutinLink {
 public:
  void StartCutinCommand(int32_t type) override { commands.push_back(type); }
  std::vector<int32_t> commands;
};

class RecordingHud : public TrialHudLink {
 public:
  void ShowTimer(int32_t frames) override { shown.push_back(frames); }
  void SetTimerValue(int32_t frames) override { values.push_back(frames); }
  void HideTimer() override { ++hidden; }
  std::vector<int32_t> shown, values;
  int32_t hidden = 0;
};

class SpotSelectTest : public ::testing::Test {
 protected:
  SpotSelectTest() : spot(flash, world) { spot.SetLinks(hud, cutins); }
  // Frames until the selection takes the player's keys (or 200 frames).
  void OpenUp() {
    for (int i = 0; i < 200 && spot.GetState() == SpotSelectController::kOpening; ++i) spot.Update();
    ASSERT_EQ(spot.GetState(), SpotSelectController::kSelecting);
  }
  void RunToEnd() {
    for (int i = 0; i < 200 && spot.GetResult() == 0; ++i) spot.Update();
  }
  // Moves the cursor to the screen point (the world's move clamps it to the picture).
  void MoveTo(float x, float y) {
    world.dx = x - spot.GetCursor()->aimX;
    world.dy = y - spot.GetCursor()->aimY;
    spot.Update();
  }
  RecordingFlashSlots flash;
  FakeWorld world;
  RecordingHud hud;
  RecordingCutins cutins;
  SpotSelectController spot;
};

TEST(SpotMaskTest, ColoursWithinSevenOfAnEntryNameTheirSpot) {
  struct Case {
    uint8_t r, g, b;
    int32_t spot;
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {0, 0, 255, 1},     {5, 250, 3, 2},     {255, 0, 0, 3},     {0, 255, 255, 4},
      {255, 255, 0, 5},   {255, 0, 255, 6},   {255, 255, 255, 7}, {200, 200, 200, 8}, {0, 145, 250, 9},
      {200, 0, 200, 10},  {0, 150, 240, 0},   {100, 100, 100, 0}, {7, 248, 7, 2},     {8, 255, 0, 0},
      {193, 207, 200, 8}, {192, 200, 200, 0},
  };
  for (const Case& c : cases) {
    const uint8_t texel[4] = {c.r, c.g, c.b, 17};
    EXPECT_EQ(spot_mask::SpotOfTexel(texel), c.spot) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(SpotMaskTest, ScreenPointsMapOntoTheMaskInsideThePictureOnly) {
  const std::vector<uint8_t> mask = ThirdsMask();
  const auto at = [&](float x, float y) { return spot_mask::SpotAtScreen(mask.data(), 480, 272, x, y); };
  EXPECT_EQ(at(300, 500), 1);
  EXPECT_EQ(at(960, 500), 2);
  EXPECT_EQ(at(1600, 500), 0);
  // The right and bottom edges are outside (the cursor reaches them: its clamp is inclusive).
  EXPECT_EQ(at(1632, 500), 0);
  EXPECT_EQ(at(300, 923), 0);
  EXPECT_EQ(at(287.9f, 500), 0);
  // (288, 163) is the picture's first texel; 1631.9 its last column.
  EXPECT_EQ(at(288, 163), 1);
  // A mask of another size is read as all spot 0, never past its end.
  EXPECT_EQ(spot_mask::SpotAtScreen(mask.data(), 240, 136, 300, 500), 0);
  EXPECT_EQ(spot_mask::SpotAtScreen(nullptr, 480, 272, 300, 500), 0);
}

TEST_F(SpotSelectTest, AConfirmedPlaceIsTheMasksSpotAndEndsTheRun) {
  spot.Begin(1, 600, u"Where?");
  EXPECT_EQ(spot.IsActive(), 1);
  OpenUp();
  EXPECT_EQ(world.look_around, 0);
  EXPECT_EQ(world.requested.count("minigame/spot_select/bgd_001.KTC"), 1u);
  EXPECT_EQ(world.requested.count("minigame/spot_select/spot_001_sel.KTC"), 1u);
  EXPECT_EQ(flash.CountCalls("Load flash/trial/t_sub_title_OTHER.ktc"), 1);
  EXPECT_EQ(flash.CountCalls("Load flash/trial/t_sub_spot_bg.ktc"), 1);
  EXPECT_EQ(hud.shown, std::vector<int32_t>{600});
  MoveTo(300, 500);
  EXPECT_EQ(spot.GetHud()->on_spot, 1);
  world.next.decide = 1;
  spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kConfirmed);
  RunToEnd();
  EXPECT_EQ(spot.GetResult(), 1);
  EXPECT_EQ(spot.GetSelectedSpot(), 1);
  EXPECT_EQ(spot.IsActive(), 0);
  EXPECT_EQ(world.look_around, 1);
  EXPECT_EQ(world.sounds, std::vector<std::string>{"Q7_SE_001"});
  EXPECT_EQ(world.released.size(), 2u);
  EXPECT_EQ(hud.hidden, 1);
  EXPECT_EQ(world.reports.back(), "spot select: spot 1 chosen");
}

TEST_F(SpotSelectTest, OffThePictureOrOnBlackTheChoiceIsSpotZeroAndTheStoredPlaceStays) {
  struct Case {
    float x, y;
    float stored_x, stored_y;
  };
  // The cursor clamps to x 288-1632, y 163-923: the far edges are reachable and outside.
  const Case cases[] = {{2000, 500, 960, 540}, {960, 1000, 960, 540}, {1600, 400, 1600, 400}};
  for (const Case& c : cases) {
    spot.Begin(1, 600, u"Where?");
    OpenUp();
    MoveTo(c.x, c.y);
    world.next.decide = 1;
    spot.Update();
    RunToEnd();
    EXPECT_EQ(spot.GetResult(), 1) << c.x << "," << c.y;
    EXPECT_EQ(spot.GetSelectedSpot(), 0) << c.x << "," << c.y;
    EXPECT_EQ(spot.GetStoredX(), c.stored_x);
    EXPECT_EQ(spot.GetStoredY(), c.stored_y);
  }
}

TEST_F(SpotSelectTest, TimeCountsOnlyWhileSelectingAndZeroTimesOutBeforeInput) {
  spot.Begin(1, 0, u"Where?");
  OpenUp();
  world.next.decide = 1;
  spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kTimingOut);
  EXPECT_TRUE(world.sounds.empty());
  RunToEnd();
  EXPECT_EQ(spot.GetResult(), 2);
  EXPECT_EQ(cutins.commands, (std::vector<int32_t>{12, 13, 14}));
  EXPECT_EQ(world.reports.back(), "spot select: time up");

  world.next = {};
  spot.Begin(1, 3, u"Where?");
  OpenUp();
  EXPECT_EQ(spot.GetRemainingTime(), 3.0f);  // the opening took none of it
  spot.Update();
  spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kSelecting);
  spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kTimingOut);
}

TEST_F(SpotSelectTest, XAndYInOneFrameOnlyToggleTheHint) {
  spot.Begin(1, 600, u"Where?");
  OpenUp();
  world.next = {1, 1};
  spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kSelecting);
  EXPECT_EQ(spot.GetHud()->IsHintShown(), 1);
  EXPECT_EQ(world.sounds, std::vector<std::string>{"Q7_SE_005"});
  world.next.hint = 1;
  spot.Update();
  EXPECT_EQ(spot.GetHud()->IsHintShown(), 0);
}

TEST_F(SpotSelectTest, ARetryStartsTheCursorWhereItLastWasInThePictureWithTheFullTime) {
  spot.Begin(1, 100, u"Where?");
  OpenUp();
  MoveTo(1000, 300);
  MoveTo(1700, 300);  // clamped to 1632: outside, the stored place stays
  world.next.decide = 1;
  spot.Update();
  RunToEnd();
  ASSERT_EQ(spot.GetResult(), 1);
  spot.Retry();
  OpenUp();
  EXPECT_EQ(spot.GetCursor()->aimX, 1000.0f);
  EXPECT_EQ(spot.GetCursor()->aimY, 300.0f);
  EXPECT_EQ(spot.GetRemainingTime(), 100.0f);
}

TEST_F(SpotSelectTest, AMaskOfAnotherSizeOrAPackageThatNeverLoadsGivesSpotZeroWithoutHanging) {
  world.mask_width = 240;
  world.mask_height = 136;
  world.mask.resize(240 * 136 * 4, 255);
  spot.Begin(1, 600, u"Where?");
  OpenUp();
  MoveTo(300, 500);
  EXPECT_EQ(spot.GetHud()->on_spot, 0);

  world.failing["minigame/spot_select/spot_002_sel.KTC"] = 1;
  world.failing["minigame/spot_select/bgd_002.KTC"] = 1;
  spot.Begin(2, 600, u"Where?");
  OpenUp();
  MoveTo(300, 500);
  world.next.decide = 1;
  spot.Update();
  RunToEnd();
  EXPECT_EQ(spot.GetResult(), 1);
  EXPECT_EQ(spot.GetSelectedSpot(), 0);
}

TEST_F(SpotSelectTest, TheCursorPartLocksOnASpotAndUnlocksOffIt) {
  spot.Begin(1, 600, u"Where?");
  OpenUp();
  spot.Update();
  const int32_t cursor = spot.GetHud()->GetPart(SpotSelectHud::kCursor).GetSlot();
  ASSERT_GE(cursor, 0);
  // It comes in plain on the first active frame (no spot read yet), then
  // locks on the centre's spot 2.
  EXPECT_EQ(spot.GetHud()->GetCursorAnim(), SpotSelectHud::kLocked);
  const auto played = [&](const char* label) {
    char key[16];
    std::snprintf(key, sizeof(key), "#%08x", KtStringHash(label));
    return flash.CountCalls("GotoLabel " + std::to_string(cursor) + " " + key);
  };
  EXPECT_EQ(played("fl_in"), 1);
  EXPECT_EQ(played("fl_lock"), 1);
  MoveTo(1600, 500);  // black
  EXPECT_EQ(spot.GetHud()->GetCursorAnim(), SpotSelectHud::kShown);
  EXPECT_EQ(played("fl_unlock"), 1);
  MoveTo(960, 500);
  EXPECT_EQ(spot.GetHud()->GetCursorAnim(), SpotSelectHud::kLocked);
  // Confirmed: the cursor hides from its locked look (its label ends in a blank).
  world.next.decide = 1;
  spot.Update();
  spot.Update();
  EXPECT_EQ(played("fl_lock_out "), 1);
}

}  // namespace

namespace {

// The scene that handed the HUD ends in the middle of a selection: the run
// ends with it, and the frames after touch neither the freed HUD nor its
// cut-ins (the trial manager goes on stepping the controller).
TEST(SpotSelectLinksTest, ReleasedLinksEndTheRunAndAreNeverReachedAgain) {
  RecordingFlashSlots flash;
  FakeWorld world;
  RecordingCutins cutins;
  SpotSelectController spot(flash, world);
  auto hud = std::make_unique<RecordingHud>();
  spot.SetLinks(*hud, cutins);
  spot.Begin(1, 600, u"Where?");
  for (int i = 0; i < 200 && spot.GetState() == SpotSelectController::kOpening; ++i) spot.Update();
  ASSERT_EQ(spot.GetState(), SpotSelectController::kSelecting);
  spot.Update();
  ASSERT_FALSE(hud->values.empty());

  RecordingHud other;
  spot.ReleaseLinks(other);  // not the links in force: nothing changes
  EXPECT_EQ(spot.GetState(), SpotSelectController::kSelecting);

  spot.ReleaseLinks(*hud);
  hud.reset();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kIdle);
  EXPECT_EQ(spot.IsActive(), 0);
  EXPECT_EQ(spot.GetHud(), nullptr);
  EXPECT_EQ(world.look_around, 1);
  EXPECT_EQ(world.released.size(), 2u);  // the picture and its mask
  const size_t commands = cutins.commands.size();
  for (int i = 0; i < 5; ++i) spot.Update();
  EXPECT_EQ(cutins.commands.size(), commands);

  // A new scene's links work as before.
  RecordingHud next;
  spot.SetLinks(next, cutins);
  spot.Begin(2, 300, u"Where?");
  for (int i = 0; i < 200 && spot.GetState() == SpotSelectController::kOpening; ++i) spot.Update();
  EXPECT_EQ(spot.GetState(), SpotSelectController::kSelecting);
  EXPECT_EQ(next.shown, std::vector<int32_t>{300});
}

}  // namespace

}  // namespace spot_select_test
