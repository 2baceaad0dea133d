// The vote screen over recorded flash players and a fake host: the time
// display's digits, the tally by chapter, the grid's cursor, the chapters'
// rules for a vote, the warning and the time-up, the tally page's bars.
#include "trial_hud/vote_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vote_screen_test {

namespace {

class FakeHost : public VoteScreenHost {
 public:
  bool FindVoteRow(int32_t chapter, VoteRow* out) override {
    if (!has_row) return false;
    asked_chapter = chapter;
    *out = row;
    return true;
  }
  int32_t ChapterSaveNumber(const char* label) override { return std::string(label) == "Chapter5" ? 5 : chapter_number; }
  VoteInput ReadInput() override {
    VoteInput keys = next;
    next = {};
    return keys;
  }
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  void PlayVoice(const char* cue) override { voices.push_back(cue); }
  int32_t RandomIntRange(int32_t low, int32_t high) override {
    ranges.push_back({low, high});
    return jitter;
  }
  bool IsPackageLoaded(const char*) override { return true; }
  void Report(const char* line) override { reports.push_back(line); }
  void PlacePlayer(int32_t slot, const float* position, const float* rotation, const float* scale) override {
    placed[slot] = {position[0], position[1], position[2], rotation[0], rotation[1], rotation[2], scale[0], scale[1]};
  }

  void HoldCourtCamera(bool on) override { camera_holds.push_back(on); }

  std::map<int32_t, std::vector<float>> placed;
  std::vector<bool> camera_holds;
  VoteRow row;
  bool has_row = true;
  int32_t asked_chapter = 0, chapter_number = 1, jitter = 0;
  VoteInput next;
  std::vector<std::string> sounds, voices, reports;
  std::vector<std::pair<int32_t, int32_t>> ranges;
};

class VoteScreenTest : public ::testing::Test {
 protected:
  VoteScreenTest() : screen(flash, host) {
    host.row.winner = 2;  // cell 12
    host.row.seconds = 10;
    for (int32_t n = 0; n < 16; ++n) host.row.votes[n] = n == 2 ? 14 : 0;
    screen.RequestResources();
    for (int i = 0; i < 10 && !screen.AreResourcesReady(); ++i) screen.Update();
  }
  // Frames until the selection takes keys.
  void OpenSelection(const char* label = "Chapter1", int32_t allow_any = -1) {
    screen.Open(0, 0, label, allow_any);
    screen.Update();
    for (int i = 0; i < 10 && screen.GetSelect().state != 4; ++i) screen.Update();
    ASSERT_EQ(screen.GetSelect().state, 4);
  }
  void Press(VoteInput keys) {
    host.next = keys;
    screen.Update();
  }
  RecordingFlashSlots flash;
  FakeHost host;
  VoteScreen screen;
};

TEST(VoteRulesTest, TimeDigitsShowMinutesSecondsAndClampedJitteredThousandths) {
  struct Case {
    uint32_t frames;
    int32_t jitter;
    int32_t digits[7];  // thousandths ones..hundreds, seconds ones, tens, minutes ones, tens
  };
  const Case cases[] = {
      {5400, 3, {0, 0, 0, 0, 3, 1, 0}},  // 01:30.000: whole seconds take no jitter
      {1, 0, {6, 1, 0, 0, 0, 0, 0}},     // 00:00.016
      {1, -5, {1, 1, 0, 0, 0, 0, 0}},    // 00:00.011
      {59, 5, {8, 8, 9, 0, 0, 0, 0}},    // 983 + 5
      {3599 * 60 + 30, 0, {0, 0, 5, 9, 5, 9, 5}},  // 59:59.500
      {0, 5, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int32_t digits[7];
    vote::TimeDigits(c.frames, c.jitter, digits);
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(digits[i], c.digits[i]) << c.frames << " digit " << i;
  }
}

TEST(VoteRulesTest, TheTallyAddsThePlayersVoteButInTheLastChapterAndCapsEachBar) {
  VoteRow row;
  row.winner = 1;
  row.votes[1] = 3;
  row.votes[15] = 40;
  // Cell 13 holds character 1.
  vote::Tally tally = vote::CountVotes(row, 0, 13);
  EXPECT_EQ(tally.votes[1], 4);
  EXPECT_EQ(tally.votes[15], 16);
  EXPECT_EQ(tally.winner_cell, 13);
  tally = vote::CountVotes(row, 5, 13);
  EXPECT_EQ(tally.votes[1], 3);
  row.winner = 99;
  EXPECT_EQ(vote::CountVotes(row, 0, 0).winner_cell, 15);
}

TEST_F(VoteScreenTest, TheResourcesLoadFourteenPackagesInTheLanguageAndFourCopies) {
  ASSERT_TRUE(screen.AreResourcesReady());
  EXPECT_EQ(flash.CountCalls("Load flash/trial/"), 14);
  EXPECT_EQ(flash.CountCalls("Load flash/trial/t_tohyo_start_US.ktc 10"), 1);
  EXPECT_EQ(flash.CountCalls("Load flash/trial/t_tosen_memori_US.ktc 10"), 1);
  EXPECT_EQ(flash.CountCalls("CreateInstance"), 4);
}

// A copy is made on the window thread some frames after it was asked for: its
// 3D drawing is set once it is there (set before, the post found no player
// and the page's backdrop never showed), once, and the resources wait for it.
TEST(VoteResourcesTest, CopiesTakeTheirThreeDDrawingOnceMade) {
  class LateCopies final : public RecordingFlashSlots {
   public:
    int32_t CreateInstance(int32_t source_slot, const char* name, int32_t slot) override {
      const int32_t made = RecordingFlashSlots::CreateInstance(source_slot, name, slot);
      if (made >= 0) copies.push_back(made);
      if (made >= 0) pending.insert(made);
      return made;
    }
    std::vector<int32_t> copies;
  };
  LateCopies flash;
  FakeHost host;
  VoteScreen screen(flash, host);
  screen.RequestResources();
  for (int i = 0; i < 10; ++i) screen.Update();
  ASSERT_EQ(flash.copies.size(), 4u);
  EXPECT_FALSE(screen.AreResourcesReady());
  for (int32_t copy : flash.copies) EXPECT_EQ(flash.CountCalls("SetDraw3D " + std::to_string(copy) + " "), 0) << copy;
  flash.pending.clear();
  for (int i = 0; i < 3; ++i) screen.Update();
  EXPECT_TRUE(screen.AreResourcesReady());
  for (int32_t copy : flash.copies) EXPECT_EQ(flash.CountCalls("SetDraw3D " + std::to_string(copy) + " 1"), 1) << copy;
}

// The pages are seen through the courtroom camera: the screen holds it on
// its view from its making to its end.
TEST(VoteResourcesTest, TheScreenHoldsTheCourtCameraWhileItLives) {
  RecordingFlashSlots flash;
  FakeHost host;
  {
    VoteScreen screen(flash, host);
    EXPECT_EQ(host.camera_holds, std::vector<bool>{true});
  }
  EXPECT_EQ(host.camera_holds, (std::vector<bool>{true, false}));
}

// The page's vectors become each player's own placement (what its 3D drawing
// turns into the world matrix), never the flash's extra 3D transform, which
// its drawing leaves off: placed there, the page sat at the scene's origin.
TEST_F(VoteScreenTest, ThePagesVectorsPlaceEveryPlayerOfThePage) {
  const float position[4] = {0.35911f, 0.997f, 1.8054f, 1.0f}, rotation[4] = {60.0f, 191.0f, 0.18f, 1.0f},
              scale[4] = {0.00524f, 0.00524f, 0.0f, 1.0f};
  screen.SetPositionVector(0, position);
  screen.SetRotationVector(0, rotation);
  screen.SetScaleVector(0, scale);
  screen.SetLayer(0, 0);
  screen.SetPriorityBase(0, 100000);
  OpenSelection();
  const std::vector<float> expected = {0.35911f, 0.997f, 1.8054f, 60.0f, 191.0f, 0.18f, 0.00524f, 0.00524f};
  int32_t placed = 0;
  for (int32_t slot : screen.GetSelect().players) {
    if (slot < 0) continue;
    ASSERT_TRUE(host.placed.count(slot)) << slot;
    EXPECT_EQ(host.placed[slot], expected) << slot;
    EXPECT_TRUE(flash.HasCall("SetDepthTest " + std::to_string(slot) + " 0")) << slot;
    ++placed;
  }
  EXPECT_EQ(placed, 10);
  EXPECT_EQ(flash.CountCalls("Set3DPosition"), 0);
  EXPECT_EQ(flash.CountCalls("Set3DAngles"), 0);
  EXPECT_EQ(flash.CountCalls("Set3DScale"), 0);
}

TEST_F(VoteScreenTest, TheCursorIsPlacedByAnyMoveThenWalksAndWrapsTheGrid) {
  OpenSelection();
  struct Step {
    VoteInput keys;
    int32_t cell;
  };
  VoteInput right, right_fresh, wheel_up, down, up_fresh;
  right.right = 1;
  right_fresh.right = right_fresh.right_trigger = 1;
  wheel_up.wheel_up = 1;
  down.down = 1;
  up_fresh.up = up_fresh.up_trigger = 1;
  const Step steps[] = {
      {right, 0},  // the first move only places it
      {right, 1},      {right, 2},    {right, 3},
      {right, 3},      // held at the edge
      {right_fresh, 0},  // a fresh press wraps
      {wheel_up, 15},  // the wheel steps back through the cells
      {down, 15},      // held at the bottom
      {up_fresh, 11},
  };
  for (const Step& s : steps) {
    Press(s.keys);
    EXPECT_EQ(screen.GetCell(), s.cell);
  }
  EXPECT_EQ(host.reports.back(), "vote: cursor on cell 11");
}

TEST_F(VoteScreenTest, TheFifthChapterTakesOnlyCharacterOnesCellUnlessAnyIsAllowed) {
  struct Case {
    const char* label;
    int32_t allow_any;
    int32_t cell;  // walked to with the wheel from cell 0
    bool voted;
  };
  const Case cases[] = {{"Chapter5", -1, 0, false}, {"Chapter5", -1, 13, true}, {"Chapter5", 1, 0, true},
                        {"Chapter1", -1, 0, true}};
  for (const Case& c : cases) {
    host.voices.clear();
    OpenSelection(c.label, c.allow_any);
    VoteInput wheel;
    wheel.wheel_down = 1;
    Press(wheel);  // placed on cell 0
    for (int32_t i = 0; i < c.cell; ++i) Press(wheel);
    VoteInput decide;
    decide.decide = 1;
    Press(decide);
    EXPECT_EQ(screen.GetSelect().state == 6, c.voted) << c.label << " cell " << c.cell;
    EXPECT_EQ(host.voices.size(), c.voted ? 0u : 1u) << c.label;
    for (int i = 0; i < 400 && !screen.IsDone(0); ++i) screen.Update();
  }
}

TEST_F(VoteScreenTest, TheWarningPlaysOnceAndTheTimeRunsOutAfterTheLastFramesVote) {
  host.row.seconds = 6;
  OpenSelection();
  for (int i = 0; i < 59; ++i) screen.Update();
  const auto warnings = [&] { return flash.CountCalls("GotoLabel " + std::to_string(screen.GetSelect().players[7]) + " #" +
                                                      [] { char k[9]; std::snprintf(k, 9, "%08x", KtStringHash("fl_rd_wait")); return std::string(k); }()); };
  EXPECT_EQ(warnings(), 0);
  screen.Update();
  EXPECT_EQ(warnings(), 1);
  for (int i = 0; i < 299; ++i) screen.Update();
  EXPECT_EQ(warnings(), 1);
  EXPECT_EQ(screen.GetSelect().time_left, 1);
  VoteInput decide;
  decide.decide = 1;
  Press(decide);  // voted on the last frame: still a time-up
  EXPECT_EQ(screen.GetSelect().state, 8);
  for (int i = 0; i < 10 && !screen.IsDone(0); ++i) screen.Update();
  EXPECT_TRUE(screen.IsDone(0));
  EXPECT_TRUE(screen.IsTimeUp(0));
  EXPECT_FALSE(screen.IsTimeUp(1));
  EXPECT_EQ(host.sounds.back(), "Q7_SE_332");
}

TEST_F(VoteScreenTest, TheRunningTimeJittersItsThousandthsOnly) {
  OpenSelection();
  host.ranges.clear();
  host.jitter = 4;
  screen.Update();  // 599 frames: 9.983 s
  EXPECT_EQ(host.ranges, (std::vector<std::pair<int32_t, int32_t>>{{-5, 5}}));
  const int32_t time = screen.GetSelect().players[7];
  // 983 + 4 = 987: the hundreds digit child shows 9, the ones 7.
  EXPECT_EQ(flash.LastCall("SetChildTextureByName " + std::to_string(time) + " p_time_num_000 "),
            "t_tohyo_time_num_007.png");
}

TEST_F(VoteScreenTest, TheTallyShowsEachBarsVotesAndNamesTheWinner) {
  OpenSelection();
  VoteInput wheel;
  wheel.wheel_down = 1;
  Press(wheel);
  Press(wheel);  // cell 1: character 3
  VoteInput decide;
  decide.decide = 1;
  Press(decide);
  for (int i = 0; i < 400 && !screen.IsDone(0); ++i) screen.Update();
  ASSERT_FALSE(screen.IsTimeUp(0));
  screen.Open(1, 0, "Chapter1", 0);
  for (int i = 0; i < 20 && screen.GetResult().state != 6; ++i) screen.Update();
  ASSERT_EQ(screen.GetResult().state, 6);
  EXPECT_EQ(screen.GetResult().tally.votes[3], 1);
  EXPECT_EQ(screen.GetResult().tally.winner_cell, 12);
  EXPECT_EQ(host.reports.back(), "vote: tally, winner cell 12");
  const std::string bars = std::to_string(screen.GetResult().players[4]);
  EXPECT_EQ(flash.LastCall("SetChildVisible " + bars + " p_memori_12_013 "), "1");
  EXPECT_EQ(flash.LastCall("SetChildVisible " + bars + " p_memori_12_014 "), "0");
  EXPECT_EQ(flash.LastCall("SetChildVisible " + bars + " p_memori_1_000 "), "1");
  EXPECT_EQ(flash.LastCall("SetChildVisible " + bars + " p_memori_1_001 "), "0");
  // Any key leaves it once two seconds have gone.
  host.next.any = 1;
  screen.Update();
  EXPECT_EQ(screen.GetResult().state, 6);
  for (int i = 0; i < 200 && !screen.IsDone(1); ++i) {
    host.next.any = 1;
    screen.Update();
  }
  EXPECT_TRUE(screen.IsDone(1));
}

// The last chapter's tally adds no vote of the player's, shows no winner
// (no name, no portrait, no gold bar) and brings in the error instead.
TEST_F(VoteScreenTest, TheLastChaptersTallyShowsTheErrorAndNoWinner) {
  host.chapter_number = 6;
  OpenSelection("Chapter6");
  VoteInput decide;
  decide.decide = 1;
  Press(decide);  // places the cursor on cell 0
  Press(decide);
  for (int i = 0; i < 400 && !screen.IsDone(0); ++i) screen.Update();
  screen.Open(1, 0, "Chapter6", 0);
  for (int i = 0; i < 20 && screen.GetResult().state != 6; ++i) screen.Update();
  ASSERT_EQ(screen.GetResult().state, 6);
  EXPECT_EQ(host.asked_chapter, 6);
  EXPECT_EQ(screen.GetResult().tally.votes[2], 14) << "the row's votes alone";
  const int32_t* players = screen.GetResult().players;
  const int32_t name = players[2], bars = players[4], error = players[5];
  ASSERT_GE(error, 0);
  char in[16];
  std::snprintf(in, sizeof(in), "#%08x", KtStringHash("fl_in"));
  EXPECT_TRUE(flash.HasCall("GotoLabel " + std::to_string(error) + " " + in + " 1"));
  EXPECT_TRUE(flash.HasCall("SetVisible " + std::to_string(name) + " 0"));
  EXPECT_EQ(flash.CountCalls("SetChildTextureByName " + std::to_string(bars) + " p_memori_"), 0);
  EXPECT_EQ(flash.CountCalls("SetChildTextureByName " + std::to_string(name) + " p_t_tohyo_name_"), 0);
  EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), "Q7_SE_465"), host.sounds.end());
}

TEST_F(VoteScreenTest, AChapterWithoutItsRowVotesForFiftySecondsWithNoVotes) {
  host.has_row = false;
  OpenSelection();
  EXPECT_EQ(screen.GetSelect().time_left, 50 * 60);
}

}  // namespace

}  // namespace vote_screen_test
