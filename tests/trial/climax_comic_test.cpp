// The closing-argument comic played by scripted hands over recording links:
// solved, time-up and voice-gone runs with their phase record and replay
// labels; the rules' cases (time under "PONDER", damage under "VIABILITY",
// hearts, shelf moves, the hit test, pieces given by "TWO_DIMENSIONAL_LOVE");
// data the game cannot index refused with the story's error line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "support/log_capture.h"
#include "trial/climax_comic.h"
#include "trial/climax_comic_game.h"
#include "trial/climax_comic_game_links.h"
#include "trial/trial_controller.h"
#include "climax_comic_fakes.h"

namespace {

using climax_test::RecordingFlash;
using climax_test::ScriptedHost;

// Two pages; three slots in screen coordinates (the links' projection is
// the identity); four pieces, the last a decoy locked until two are placed;
// two replay pages, the first with a story scene after its second panel.
ClimaxData SampleData(int16_t time_limit = 300, int16_t pieces = 4) {
  ClimaxData d;
  d.header = {time_limit, 2, pieces, 3, 2, pieces};
  const int16_t boxes[3][4] = {{850, 250, 1000, 400}, {1200, 250, 1400, 400}, {1200, 550, 1400, 700}};
  const int16_t correct[3] = {2, 0, 1};
  const int16_t page[3] = {0, 0, 1};
  for (int32_t s = 0; s < 3; ++s) {
    const int16_t* b = boxes[s];
    d.slots[s] = {correct[s], page[s], static_cast<int16_t>(s), {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}},
                  static_cast<int16_t>(s + 1), {b[0], static_cast<int16_t>(b[1] - 40)}};
  }
  d.replay[0] = {1, {20, 1030}};
  d.replay[1] = {0, {1005}};
  for (int32_t p = 0; p < pieces; ++p) d.pieces[p] = {0, {0, 0, 0}};
  d.pieces[3] = {0, {0, 2, 2}};
  return d;
}

float Centre(const ClimaxData& d, int32_t slot, int32_t axis) {
  return (d.slots[slot].corners[0][axis] + d.slots[slot].corners[2][axis]) / 2.0f;
}

class ClimaxComicTest : public ::testing::Test {
 protected:
  void Begin(const ClimaxData& data) {
    data_ = data;
    host_.SetData(data);
    comic_->Open("chapter_1", labels_, texts_);
    for (int32_t i = 0; i < 40 && Game().GetState() != 8; ++i) Step();
    ASSERT_EQ(Game().GetState(), 8) << host_.error;
  }
  // A new comic over fresh links, for the next case of a table.
  void Fresh() {
    comic_.reset();
    flash_ = RecordingFlash{};
    host_ = ScriptedHost{};
    comic_ = std::make_unique<ClimaxComic>(flash_, host_);
  }
  const ClimaxComicGame& Game() const { return comic_->GetGame(); }
  void Step(const ClimaxComicInput& input = {}) {
    comic_->Update(input);
    ++frames_;
  }
  // The cursor driven to a point, as a stick would.
  void MoveTo(float x, float y) {
    for (int32_t i = 0; i < 200; ++i) {
      const float* c = Game().GetCursor();
      if (std::fabs(c[0] - x) < 0.5f && std::fabs(c[1] - y) < 0.5f) return;
      ClimaxComicInput in;
      in.cursor_move[0] = std::clamp((x - c[0]) / 10.0f, -4.0f, 4.0f);
      in.cursor_move[1] = std::clamp((y - c[1]) / 10.0f, -4.0f, 4.0f);
      Step(in);
    }
    FAIL() << "the cursor never reached " << x << ", " << y;
  }
  void ShelfTo(int32_t piece) {
    for (int32_t i = 0; i < 20 && Game().GetPieceAt(Game().GetShelfIndex()) != piece; ++i) {
      ClimaxComicInput in;
      in.shelf_right = 1;
      Step(in);
    }
  }
  // Piece `piece` placed into `slot`: the bullet flies and the judging ends.
  void Place(int32_t piece, int32_t slot) {
    ShelfTo(piece);
    MoveTo(Centre(data_, slot, 0), Centre(data_, slot, 1));
    ClimaxComicInput in;
    in.place = 1;
    Step(in);
    for (int32_t i = 0; i < 40 && Game().GetJudging() != 0; ++i) Step();
  }
  void TurnForward() {
    ClimaxComicInput in;
    in.page_prev = 1;
    Step(in);
  }
  void RunToEnd() {
    for (int32_t i = 0; i < 400 && !comic_->IsFinished(); ++i) Step();
    ASSERT_TRUE(comic_->IsFinished());
  }

  RecordingFlash flash_;
  ScriptedHost host_;
  std::unique_ptr<ClimaxComic> comic_ = std::make_unique<ClimaxComic>(flash_, host_);
  ClimaxData data_;
  int32_t frames_ = 0;
  const char* labels_[7] = {"1000", "1001", "1002", "1003", "2000", "2001", nullptr};
  const char16_t* texts_[7] = {u"knife", u"rope", u"key", u"mask", u"first bubble", u"second bubble", nullptr};
};

TEST_F(ClimaxComicTest, SolvedRunWritesItsPhaseAndReplaysWithScenesAtPageTimesTenPlusPanel) {
  Begin(SampleData());
  EXPECT_EQ(host_.asked_file, "climax_data_1.dat");
  EXPECT_EQ(Game().GetRemaining(), 18000);
  Place(0, 1);
  Place(2, 0);
  TurnForward();
  EXPECT_EQ(Game().GetPage(), 1);
  Place(1, 2);
  EXPECT_EQ(Game().GetState(), 9);
  EXPECT_TRUE(flash_.Played(21, "fl_in"));
  EXPECT_EQ(host_.Sounded("vic_Dorva_99_091"), 1);
  const int32_t remaining = Game().GetRemaining();

  // The 1030 panel: 30 frames after its animation, then the scene of label 1.
  int32_t scene_asked = -1, scene_jumped = -1;
  for (int32_t i = 0; i < 400 && !comic_->IsFinished(); ++i) {
    if (scene_asked < 0 && Game().GetState() == 15) scene_asked = frames_;
    const size_t jumps = host_.jumps.size();
    Step();
    if (jumps == 0 && host_.jumps.size() == 1) scene_jumped = frames_;
  }
  ASSERT_TRUE(comic_->IsFinished());
  EXPECT_EQ(comic_->GetResult(), ClimaxComicGame::kResultSolved);
  EXPECT_EQ(host_.jumps, (std::vector<int32_t>{1, 10}));
  EXPECT_EQ(scene_jumped - scene_asked, 30);
  EXPECT_EQ(host_.replay, 0);

  const TrialPhaseRecord& r = host_.record;
  EXPECT_EQ(r.kind, 7);
  EXPECT_EQ(r.time_tenths, remaining * 10 / 60);
  EXPECT_EQ(r.value, 300 * 60);
  EXPECT_EQ(r.time_frames, remaining);
  EXPECT_EQ(r.first_difficulty, 1);
  EXPECT_EQ(r.second_difficulty, 1);
}

TEST_F(ClimaxComicTest, TimeUpAndVoiceGoneEndWithoutAPhaseRecord) {
  struct Case {
    const char* name;
    int16_t time_limit;
    int32_t voice;
    bool wrong_piece;
    int32_t result;
  };
  const Case cases[] = {
      {"the time runs out", 1, 10000, false, ClimaxComicGame::kResultTimeUp},
      {"time and voice gone on the same frame: time up", 0, 0, false, ClimaxComicGame::kResultTimeUp},
      {"a wrong piece takes the last voice", 300, 1000, true, ClimaxComicGame::kResultVoiceGone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    host_.voice = c.voice;
    Begin(SampleData(c.time_limit));
    if (c.wrong_piece) Place(1, 0);
    RunToEnd();
    EXPECT_EQ(comic_->GetResult(), c.result);
    EXPECT_EQ(flash_.Played(24, "fl_in"), c.result == ClimaxComicGame::kResultTimeUp);
    EXPECT_EQ(host_.record.kind, 0);
    EXPECT_TRUE(host_.jumps.empty());
  }
}

TEST_F(ClimaxComicTest, TheLastSlotFilledWithOneFrameLeftSolvesThePuzzle) {
  Begin(SampleData(5));
  Place(0, 1);
  Place(2, 0);
  TurnForward();
  ShelfTo(1);
  MoveTo(Centre(data_, 2, 0), Centre(data_, 2, 1));
  while (Game().GetRemaining() > 2) Step();
  ClimaxComicInput in;
  in.place = 1;
  Step(in);
  EXPECT_EQ(Game().GetRemaining(), 1);
  // The bullet's flight and the cut-in do not count down.
  for (int32_t i = 0; i < 40 && Game().GetState() == 8; ++i) Step();
  EXPECT_EQ(Game().GetRemaining(), 1);
  RunToEnd();
  EXPECT_EQ(comic_->GetResult(), ClimaxComicGame::kResultSolved);
}

// Held, the clock stands while the player plays on; let go, it runs again.
TEST_F(ClimaxComicTest, AHeldTimeStandsWhileThePlayerPlaysOn) {
  Begin(SampleData(5));
  Step();
  const int32_t start = Game().GetRemaining();
  ClimaxComicGame::HoldTime(true);
  for (int32_t i = 0; i < 30; ++i) Step();
  Place(0, 1);
  const int32_t held = Game().GetRemaining();
  ClimaxComicGame::HoldTime(false);
  EXPECT_EQ(held, start);
  EXPECT_EQ(Game().IsFilled(1), 1);
  for (int32_t i = 0; i < 30; ++i) Step();
  EXPECT_EQ(Game().GetRemaining(), start - 30);
}

TEST_F(ClimaxComicTest, PonderStretchesTheTime) {
  struct Case {
    int32_t ponder;
    int32_t frames;
  };
  for (const Case& c : {Case{-1, 18000}, Case{120, 21600}}) {
    Fresh();
    host_.skills["PONDER"] = c.ponder;
    if (c.ponder < 0) host_.skills.erase("PONDER");
    Begin(SampleData(300));
    EXPECT_EQ(Game().GetRemaining(), c.frames) << c.ponder;
  }
}

TEST_F(ClimaxComicTest, AWrongPieceCostsVoiceByTheSecondDifficultyAndViability) {
  struct Case {
    int32_t second;
    bool viability;
    int32_t damage;
  };
  for (const Case& c : {Case{2, true, 1600}, Case{0, false, 500}, Case{1, false, 1000}, Case{2, false, 2000}}) {
    Fresh();
    host_.second = c.second;
    if (c.viability) host_.skills["VIABILITY"] = 80;
    Begin(SampleData());
    Place(1, 0);
    EXPECT_EQ(host_.damages, (std::vector<int32_t>{c.damage})) << c.second << " " << c.viability;
    EXPECT_EQ(host_.Sounded("Q7_SE_316"), 1);
    // The slot keeps the focus for the next try, its bubble shown again.
    EXPECT_EQ(Game().GetFocusedSlot(), 0);
    EXPECT_TRUE(flash_.Played(9, "fl_in_01"));
  }
}

TEST_F(ClimaxComicTest, HeartsFollowTheMaximumVoiceAndDrainFromTheFirst) {
  struct Case {
    int32_t max_voice, voice, look, count;
    std::vector<int32_t> fills;
  };
  const Case cases[] = {
      {10000, 9000, 0, 5, {50, 100, 100, 100, 100}},
      {10000, 1000, 0, 5, {0, 0, 0, 0, 50}},
      {14000, 14000, 1, 7, {100, 100, 100, 100, 100, 100, 100}},
      {20000, 3000, 2, 10, {0, 0, 0, 0, 0, 0, 0, 0, 50, 100}},
      // Maxima the game never sets take the look of the next lower one.
      {12000, 12000, 0, 5, {100, 100, 100, 100, 100}},
      {17000, 2000, 1, 7, {0, 0, 0, 0, 0, 0, 100}},
      {30000, 20000, 2, 10, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
      {6000, 6000, 0, 5, {0, 0, 100, 100, 100}},  // below the lowest: the lowest's look
  };
  for (const Case& c : cases) {
    Fresh();
    host_.max_voice = c.max_voice;
    host_.voice = c.voice;
    Begin(SampleData());
    Step();
    EXPECT_EQ(Game().GetHeartLook(), c.look) << c.max_voice;
    EXPECT_EQ(Game().GetHeartCount(), c.count) << c.max_voice;
    std::vector<int32_t> fills;
    for (int32_t k = 0; k < Game().GetHeartCount(); ++k) fills.push_back(Game().GetHeartFill(k));
    EXPECT_EQ(fills, c.fills) << c.max_voice << " " << c.voice;
    EXPECT_EQ(flash_.parts["15:p_heart_09"], c.fills.size() == 10 && c.fills[9] == 100 ? 1 : 0);
  }
}

TEST_F(ClimaxComicTest, ShelfMovesWrapByOneAndByTwoKeepingParity) {
  struct Case {
    int32_t from;
    int32_t ClimaxComicInput::*key;
    int32_t to;
  };
  const Case cases[] = {{4, &ClimaxComicInput::shelf_up, 0},   {3, &ClimaxComicInput::shelf_up, 1},
                        {1, &ClimaxComicInput::shelf_down, 3}, {0, &ClimaxComicInput::shelf_down, 4},
                        {2, &ClimaxComicInput::shelf_up, 4},   {4, &ClimaxComicInput::shelf_right, 0},
                        {0, &ClimaxComicInput::shelf_left, 4}, {2, &ClimaxComicInput::shelf_left, 1}};
  Begin(SampleData(300, 5));
  for (const Case& c : cases) {
    while (Game().GetShelfIndex() != c.from) {
      ClimaxComicInput in;
      in.shelf_right = 1;
      Step(in);
    }
    const int32_t sounds = host_.Sounded("Q7_SE_005");
    ClimaxComicInput in;
    in.*c.key = 1;
    Step(in);
    EXPECT_EQ(Game().GetShelfIndex(), c.to) << "from " << c.from;
    EXPECT_EQ(host_.Sounded("Q7_SE_005"), sounds + 1);
  }
}

TEST_F(ClimaxComicTest, ShelfPositionsPastThePiecesShowNothing) {
  Begin(SampleData());
  Step();
  const char* const parts[] = {"p_", "p_rock_", "p_ok_", "p_act_", "p_act_l_", "p_up_", "p_down_", "p_koma_"};
  char name[32];
  for (int32_t k = 0; k < ClimaxData::kMaxPieces; ++k) {
    for (const char* part : parts) {
      std::snprintf(name, sizeof(name), "3:%s%02d", part, k);
      const auto shown = flash_.parts.find(name);
      if (k >= 4) {
        ASSERT_NE(shown, flash_.parts.end()) << name;
        EXPECT_EQ(shown->second, 0) << name;
      } else if (std::string(part) == "p_") {
        EXPECT_EQ(shown, flash_.parts.end()) << name << ": a position with a piece keeps its frame";
      }
    }
  }
  EXPECT_EQ(flash_.parts["3:p_ok_00"], 0) << "nothing placed yet";
}

TEST_F(ClimaxComicTest, TheHitTestFocusesOnlyEmptySlotsOfTheCurrentPage) {
  Begin(SampleData());
  MoveTo(Centre(data_, 1, 0), Centre(data_, 1, 1));
  EXPECT_EQ(Game().GetFocusedSlot(), 1);
  EXPECT_TRUE(flash_.Played(11, "fl_focus_in"));
  EXPECT_TRUE(flash_.Played(9, "fl_in_02"));
  EXPECT_EQ(flash_.positions[9], (std::vector<float>{1200.0f, 210.0f}));  // the bubble at its anchor
  EXPECT_EQ(flash_.texts["9:climax_hukidasi"], u"second bubble");
  // Slot 2's outline is on page 1: nothing there while page 0 is shown.
  MoveTo(Centre(data_, 2, 0), Centre(data_, 2, 1));
  EXPECT_EQ(Game().GetFocusedSlot(), -1);
  EXPECT_TRUE(flash_.Played(11, "fl_focus_off"));
  EXPECT_TRUE(flash_.Played(9, "fl_out_02"));
  // A filled slot is no target any more.
  Place(0, 1);
  MoveTo(Centre(data_, 0, 0), Centre(data_, 0, 1));
  MoveTo(Centre(data_, 1, 0), Centre(data_, 1, 1));
  EXPECT_EQ(Game().GetFocusedSlot(), -1);
  EXPECT_TRUE(Game().IsFilled(1));
}

TEST_F(ClimaxComicTest, TheCursorStaysFiftyPixelsInsideThePage) {
  Begin(SampleData());
  for (int32_t i = 0; i < 60; ++i) {
    ClimaxComicInput in;
    in.cursor_move[1] = -1.0f;  // 10 pixels a frame towards the top edge
    Step(in);
  }
  const float* c = Game().GetCursor();
  const float n[2] = {1.0f / std::sqrt(1.0f + 981.0f * 981.0f), 981.0f / std::sqrt(1.0f + 981.0f * 981.0f)};
  EXPECT_NEAR((c[0] - 829.0f) * n[0] + (c[1] - 187.0f) * n[1], 50.0f, 0.01f);
}

TEST_F(ClimaxComicTest, ALockedPieceIsRefusedAndUnlocksOnceEnoughArePlaced) {
  Begin(SampleData());
  ShelfTo(3);
  EXPECT_EQ(flash_.parts["8:p_rock_00"], 1);
  MoveTo(Centre(data_, 0, 0), Centre(data_, 0, 1));
  ClimaxComicInput in;
  in.place = 1;
  Step(in);
  EXPECT_EQ(host_.Sounded("Q7_SE_004"), 1);
  EXPECT_FALSE(flash_.Played(14, "fl_in"));
  EXPECT_EQ(Game().GetJudging(), 0);
  EXPECT_EQ(flash_.pictures["3:p_rock_03"], "lock_no_2.png");
  EXPECT_EQ(host_.lock_texts, (std::vector<int32_t>{2}));  // built once for the number shown
  Place(0, 1);
  Place(2, 0);
  ShelfTo(3);
  EXPECT_EQ(host_.Sounded("Q7_SE_464"), 1);
  EXPECT_TRUE(flash_.Played(8, "fl_rock"));
  Step();  // the unlock animation has ended: the piece is free from the next frame on
  EXPECT_EQ(Game().GetLockState(3), 0);
  Step();
  EXPECT_EQ(flash_.parts["8:p_rock_00"], 0);
  EXPECT_EQ(flash_.texts["10:climax_koma"], u"mask");
}

TEST_F(ClimaxComicTest, TwoDimensionalLoveGivesFreePiecesClampedToThoseThereAre) {
  struct Case {
    int32_t change;
    bool second_locked;
    int32_t placed;
  };
  for (const Case& c : {Case{0, false, 0}, Case{100, false, 3}, Case{66, false, 1}, Case{100, true, 2}}) {
    Fresh();
    host_.skills["TWO_DIMENSIONAL_LOVE"] = c.change;
    ClimaxData data = SampleData();
    if (c.second_locked) data.pieces[2].lock[1] = 5;
    Begin(data);
    EXPECT_EQ(Game().GetPlacedCount(), c.placed) << c.change;
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(Game().IsFilled(p), Game().IsPlaced(p)) << p;
    // The shelf opens on the first piece still to place.
    EXPECT_EQ(Game().IsPlaced(Game().GetPieceAt(Game().GetShelfIndex())), 0);
  }
}

TEST_F(ClimaxComicTest, DataTheGameCannotIndexEndsTheComicWithTheStorysErrorLine) {
  ClimaxData data = SampleData();
  data.slots[1].correct_piece = 9;
  host_.SetData(data);
  comic_->Open("chapter_1", labels_, texts_);
  for (int32_t i = 0; i < 20 && !comic_->IsFinished(); ++i) Step();
  ASSERT_TRUE(comic_->IsFinished());
  EXPECT_EQ(comic_->GetResult(), ClimaxComicGame::kResultFailed);
  EXPECT_NE(host_.error.find("slot 1: piece 9 is outside 0-3"), std::string::npos) << host_.error;
  // A slot's flash that never loads ends it the same way instead of holding it.
  Fresh();
  flash_.failing.insert(7);
  host_.SetData(SampleData());
  comic_->Open("chapter_1", labels_, texts_);
  for (int32_t i = 0; i < 20 && !comic_->IsFinished(); ++i) Step();
  EXPECT_EQ(comic_->GetResult(), ClimaxComicGame::kResultFailed);
  EXPECT_NE(host_.error.find("slot 7"), std::string::npos);
}

// Each fault the data's check finds in the file's bytes ends the comic with
// the story's error line naming it, before a table is indexed.
TEST_F(ClimaxComicTest, EachCountOrNumberOutsideTheTablesEndsTheComicWithItsErrorLine) {
  struct Case {
    size_t offset;  // the 16-bit word changed (sample: 3 slots of 28 bytes, 2 replay pages of 20)
    int16_t value;
    const char* words;
  };
  const Case cases[] = {
      {2, 16, "page count 16 is outside 1-15"},
      {4, 15, "piece count 15 is outside 1-14"},
      {6, 15, "slot count 15 is outside 1-14"},
      {8, 21, "replay page count 21 is outside 1-20"},
      {8, 0, "replay page count 0 is outside 1-20"},
      {10, 3, "piece record count 3 differs"},
      {12 + 28 + 0, -1, "slot 1: piece -1 is outside 0-3"},
      {12 + 2 * 28 + 2, 2, "slot 2: page 2 is outside 0-1"},
      {12 + 22, 8, "slot 0: bubble 8 is outside 0-7"},
      {12 + 3 * 28 + 20, 9, "replay page 1: last panel 9 is outside 0-8"},
      {0, 0, "where the counts give"},  // a cut file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    Fresh();
    host_.SetData(SampleData());
    if (c.offset == 0) {
      host_.bytes.resize(40);
    } else {
      host_.bytes[c.offset] = static_cast<uint8_t>(c.value & 0xff);
      host_.bytes[c.offset + 1] = static_cast<uint8_t>((c.value >> 8) & 0xff);
    }
    comic_->Open("chapter_1", labels_, texts_);
    for (int32_t i = 0; i < 20 && !comic_->IsFinished(); ++i) Step();
    ASSERT_TRUE(comic_->IsFinished());
    EXPECT_EQ(comic_->GetResult(), ClimaxComicGame::kResultFailed);
    EXPECT_NE(host_.error.find(c.words), std::string::npos) << host_.error;
    EXPECT_EQ(host_.error.rfind("climax comic: climax_data_1.dat: ", 0), 0u) << host_.error;
  }
}

TEST_F(ClimaxComicTest, ALabelListWithout2000HasNoSlotTexts) {
  const char* labels[4] = {"1000", "1001", "1002", nullptr};
  const char16_t* texts[4] = {u"knife", u"rope", u"key", nullptr};
  host_.SetData(SampleData());
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { comic_->Open("chapter_1", labels, texts); });
  EXPECT_NE(log.find("no \"2000\""), std::string::npos);
  data_ = SampleData();
  for (int32_t i = 0; i < 40 && Game().GetState() != 8; ++i) Step();
  MoveTo(Centre(data_, 1, 0), Centre(data_, 1, 1));
  EXPECT_EQ(Game().GetFocusedSlot(), 1);
  EXPECT_EQ(flash_.texts["9:climax_hukidasi"], u"(none)");
  EXPECT_EQ(flash_.texts["10:climax_koma"], u"knife");
}

TEST_F(ClimaxComicTest, PagesTurnWithinTheComicAndTheTimerShowsItsDigits) {
  Begin(SampleData());
  ClimaxComicInput back;
  back.page_next = 1;
  Step(back);
  EXPECT_EQ(Game().GetPage(), 0);
  EXPECT_EQ(host_.Sounded("Q7_SE_007"), 0);
  TurnForward();
  TurnForward();  // the last page: nothing
  EXPECT_EQ(Game().GetPage(), 1);
  EXPECT_EQ(host_.Sounded("Q7_SE_007"), 1);
  EXPECT_TRUE(flash_.Played(16, "fl_c_r"));
  EXPECT_TRUE(flash_.Played(17, "fl_l_c"));
  EXPECT_EQ(Game().GetPageSlotPriority(0), 1130);
  EXPECT_EQ(Game().GetPageSlotPriority(1), 1120);
  EXPECT_EQ(flash_.pictures["7:p_act_no_0"], "act_no_2.png");
  EXPECT_EQ(flash_.pictures["7:p_no_base_0"], "no_2.png");
  EXPECT_EQ(flash_.parts["5:p_yazirusi_l_00"], 0);
  EXPECT_EQ(flash_.parts["5:p_yazirusi_r_00"], 1);
  // The page slots of pages the comic does not have stay empty.
  EXPECT_EQ(flash_.loads.count(18), 0u);
  EXPECT_EQ(flash_.loads[17], "flash/climax/climax_01_01.ktc");
  // 17999 frames: 4 min 59 s and 59 frames.
  const int32_t f = Game().GetRemaining();
  const int32_t seconds = (f / 60) % 60;
  EXPECT_EQ(flash_.pictures["6:p_time_no_3"], "time_no_" + std::to_string(seconds % 10) + ".png");
  EXPECT_EQ(flash_.pictures["6:p_time_no_5"], "time_no_" + std::to_string((f / 3600) % 10) + ".png");
}

}  // namespace

namespace {

// A scripted host that hands the story's error line to the controller, as the game's does.
class StoryHost : public ScriptedHost {
 public:
  explicit StoryHost(ClimaxComicStory& story) : story_(story) {}
  void StoryError(const char* line) override { story_.StoryError(line); }

 private:
  ClimaxComicStory& story_;
};

// The trial controller runs the comic for request 14 and ends the phase's
// work with the branch the result picks; a comic that could not go on
// leaves the story its error line.
TEST(TrialControllerClimaxTest, Request14RunsTheComicToItsBranch) {
  struct Case {
    const char* name;
    bool broken;
    const char* pick;
  };
  for (const Case& c : {Case{"time up", false, "ChkTimeOut"}, Case{"broken data", true, ""}}) {
    SCOPED_TRACE(c.name);
    TrialController trial;
    const char* labels[2] = {"1000", nullptr};
    const char16_t* texts[2] = {u"knife", nullptr};
    trial.SetClimaxEntries(labels, texts);
    trial.request = TrialController::kRequestClimax;
    trial.Frame();
    ASSERT_TRUE(trial.IsClimaxWanted());
    EXPECT_TRUE(trial.IsWorking());
    auto host = std::make_unique<StoryHost>(trial.GetClimaxStory());
    ClimaxData data = SampleData(0);
    if (c.broken) data.replay[0].last_panel = 9;
    host->SetData(data);
    trial.StartClimax(std::make_unique<RecordingFlash>(), std::move(host));
    EXPECT_FALSE(trial.IsClimaxWanted());
    TrialController::WorkEnd end;
    bool ended = false;
    for (int32_t i = 0; i < 200 && !ended; ++i) {
      trial.StepClimax(ClimaxComicInput{});
      trial.Frame();
      ended = trial.TakeWorkEnd(&end);
    }
    ASSERT_TRUE(ended);
    EXPECT_STREQ(end.pick, c.pick);
    EXPECT_FALSE(trial.IsWorking());
    char line[160] = {};
    EXPECT_EQ(trial.TakeClimaxError(line, sizeof(line)), c.broken);
    if (c.broken) {
      EXPECT_NE(std::string(line).find("last panel 9"), std::string::npos) << line;
    }
  }
}

}  // namespace
