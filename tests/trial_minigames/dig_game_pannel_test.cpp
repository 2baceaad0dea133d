// The dig grid's rules on small grids laid out by hand (removal order, colour
// advance with wrap, undo, break halves, frame bits, the concentration marks,
// crack and explosion), its set-up refusals and step states, and the colouring
// over many seeds (quotas and no three in a line within a block).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "support/holding_poster.h"
#include "support/recording_flash_slots.h"
#include "trial_minigames/dig_colour_block.h"
#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"

namespace {

constexpr char kFlashData[16] = {};

std::string Label(uint32_t hash) {
  char text[16];
  std::snprintf(text, sizeof(text), "#%08x", hash);
  return text;
}

class DigPannelGridTest : public testing::Test {
 protected:
  // A grid laid out by rows of digits (the colours), every effect ready.
  void Lay(const std::vector<std::string>& rows, int32_t colours) {
    const int32_t cols = int32_t(rows[0].size());
    ASSERT_TRUE(pannel_.Setup(cols, int32_t(rows.size()), colours, {kFlashData, sizeof(kFlashData), nullptr}));
    for (int32_t frame = 0; frame < 20 && !pannel_.IsIdle(); ++frame) pannel_.Step();
    ASSERT_TRUE(pannel_.IsIdle());
    for (int32_t r = 0; r < int32_t(rows.size()); ++r)
      for (int32_t c = 0; c < cols; ++c) pannel_.PieceAt(c, r)->colour = rows[r][c] - '0';
    pannel_.Start(nullptr, nullptr, 0, 0);
    pannel_.Step();
    flash_.ClearCalls();
  }

  std::vector<std::string> Colours() const {
    std::vector<std::string> out;
    for (int32_t r = 0; r < pannel_.GetRows(); ++r) {
      std::string row;
      for (int32_t c = 0; c < pannel_.GetCols(); ++c) {
        const DigGamePiece* p = pannel_.PieceAt(c, r);
        row += p->IsRemoved() ? '.' : char('0' + p->colour);
      }
      out.push_back(row);
    }
    return out;
  }

  // The screen points the effects were played at, as cells, in order.
  std::vector<std::pair<int32_t, int32_t>> EffectCells() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const std::string& line : flash_.Calls()) {
      int32_t slot;
      float x, y;
      if (std::sscanf(line.c_str(), "SetPosition %d %f %f", &slot, &x, &y) == 3)
        out.emplace_back(pannel_.ColumnAt(x - 960.0f), pannel_.RowAt(y - 540.0f));
    }
    return out;
  }

  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      pannel_.Step();
      pannel_.Update(1.0f / 60.0f);
    }
  }

  DigKitHost host_;
  RecordingFlashSlots flash_;
  DigGamePannel pannel_{host_, flash_};
};

TEST_F(DigPannelGridTest, SetupRefusesWhatTheBlocksAndMapsCannotHold) {
  struct Case {
    int32_t cols, rows, colours;
    bool accepted;
  };
  const Case cases[] = {
      {24, 12, 6, true}, {3, 3, 1, true},   {32, 32, 6, true},  {24, 12, 0, false},
      {24, 12, 7, false}, {33, 32, 6, false}, {0, 5, 3, false},  {5, -1, 3, false},
  };
  for (const Case& c : cases) {
    DigGamePannel pannel(host_, flash_);
    EXPECT_EQ(pannel.Setup(c.cols, c.rows, c.colours, {}), c.accepted)
        << c.cols << " x " << c.rows << ", " << c.colours << " colours";
    EXPECT_EQ(pannel.GetState(), c.accepted ? DigGamePannel::kSetUp : DigGamePannel::kIdle);
  }
}

TEST_F(DigPannelGridTest, SetUpStepsCreateTheTasksAndColourTheGrid) {
  ASSERT_TRUE(pannel_.Setup(6, 4, 3, {kFlashData, sizeof(kFlashData), nullptr}));
  EXPECT_EQ(pannel_.GetOriginX(), -240.0f);
  EXPECT_EQ(pannel_.GetOriginY(), -180.0f);
  std::vector<int32_t> states;
  for (int32_t frame = 0; frame < 4; ++frame) {
    pannel_.Step();
    states.push_back(pannel_.GetState());
  }
  // Without a job server the job runs at once; the effects load ten a frame.
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 4, 0}));
  EXPECT_FALSE(pannel_.IsIdle()) << "the effect pool is still loading";
  for (int32_t frame = 0; frame < 10 && !pannel_.IsIdle(); ++frame) pannel_.Step();
  EXPECT_TRUE(pannel_.IsIdle());
  EXPECT_EQ(flash_.CountCalls("LoadFromMemory"), DigGameEffectPool::kInstanceCount);
  ASSERT_NE(pannel_.GetDrawTask(), nullptr);
  int32_t counts[3] = {};
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 6; ++c) {
      ASSERT_NE(pannel_.PieceAt(c, r)->task, nullptr);
      ++counts[pannel_.PieceAt(c, r)->colour];
    }
  // Blocks of 3 x 3: two full ones (3 of each) and two of 3 x 1 (1 of each).
  EXPECT_EQ(counts[0], 8);
  EXPECT_EQ(counts[1], 8);
  EXPECT_EQ(counts[2], 8);

  pannel_.Start(nullptr, nullptr, 0, 1);
  pannel_.Finish();
  for (int32_t frame = 0; frame < 3 && !pannel_.IsIdle(); ++frame) pannel_.Step();
  EXPECT_TRUE(pannel_.IsIdle());
  EXPECT_EQ(pannel_.GetDrawTask(), nullptr);
  EXPECT_EQ(flash_.CountCalls("Release"), DigGameEffectPool::kInstanceCount);
}

TEST_F(DigPannelGridTest, RemovalIsBreadthFirstAndAdvancesEachBorderPieceOnceWithWrap) {
  Lay({"0011",
       "0121",
       "2221"},
      3);
  EXPECT_FALSE(pannel_.CanRemove(1, 1)) << "a lone 1 has no same-coloured neighbour";
  EXPECT_EQ(pannel_.Remove(1, 1), 0);
  EXPECT_EQ(pannel_.GetUndoCount(), 0);
  EXPECT_EQ(pannel_.Remove(0, 0), 3);
  EXPECT_EQ(EffectCells(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_EQ(flash_.CountCalls("GotoLabel"), 3);
  EXPECT_EQ(flash_.LastCall("GotoLabel 2 "), Label(DigGameEffectPool::kCrash) + " 1");
  // (1, 1) touches two members and advances once; the 2 at (0, 2) wraps to 0.
  EXPECT_EQ(Colours(), (std::vector<std::string>{"..21",
                                                 ".221",
                                                 "0221"}));
  EXPECT_EQ(pannel_.PieceAt(0, 0)->display_state, kDigPieceVanishing);
  Frames(30);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->display_state, kDigPieceGone);
  EXPECT_FALSE(pannel_.IsPresent(1, 0));
  EXPECT_EQ(pannel_.Remove(1, 0), 0) << "a removed cell";
}

TEST_F(DigPannelGridTest, UndoTakesRemovalsBackInReverseOrder) {
  Lay({"0011",
       "0121",
       "2221"},
      3);
  ASSERT_EQ(pannel_.Remove(0, 0), 3);
  pannel_.Break(3, 2, 0);
  ASSERT_EQ(pannel_.GetUndoCount(), 2);
  const std::vector<std::string> after_removal = {"..21",
                                                  ".221",
                                                  "022."};
  EXPECT_EQ(Colours(), after_removal);

  ASSERT_TRUE(pannel_.Undo());  // the break: one piece back, no colour changes
  EXPECT_EQ(pannel_.PieceAt(3, 2)->display_state, kDigPieceRestoring);
  EXPECT_EQ(Colours(), (std::vector<std::string>{"..21",
                                                 ".221",
                                                 "0221"}));
  ASSERT_TRUE(pannel_.Undo());  // the group: back with its border's old colours
  EXPECT_EQ(Colours(), (std::vector<std::string>{"0011",
                                                 "0121",
                                                 "2221"}));
  EXPECT_FALSE(pannel_.Undo());
  std::vector<float> alphas;
  for (int32_t frame = 0; frame < 30; ++frame) {
    EXPECT_EQ(pannel_.PieceAt(1, 0)->display_state, kDigPieceRestoring) << frame;
    Frames(1);
    alphas.push_back(pannel_.PieceAt(1, 0)->alpha);
  }
  EXPECT_EQ(pannel_.PieceAt(1, 0)->display_state, kDigPieceNormal);
  EXPECT_FLOAT_EQ(alphas[0], 0.0f);
  EXPECT_FLOAT_EQ(alphas[15], 0.5f);
}

TEST_F(DigPannelGridTest, BreakPlaysItsEffectByKindAndHalf) {
  struct Case {
    int32_t column, kind;
    uint32_t label;
  };
  // Five columns: the middle one counts as the right half.
  const Case cases[] = {
      {0, 0, DigGameEffectPool::kCrash},        {1, 1, DigGameEffectPool::kPenaltyLeft},
      {2, 1, DigGameEffectPool::kPenaltyRight}, {4, 2, DigGameEffectPool::kPenaltyRight},
  };
  Lay({"01201"}, 3);
  for (const Case& c : cases) {
    flash_.ClearCalls();
    pannel_.Break(c.column, 0, c.kind);
    EXPECT_EQ(flash_.CountCalls("GotoLabel"), 1);
    EXPECT_NE(flash_.Calls().back().find(Label(c.label)), std::string::npos) << c.column << " kind " << c.kind;
    EXPECT_FALSE(pannel_.IsPresent(c.column, 0));
  }
  flash_.ClearCalls();
  pannel_.Break(0, 0, 0);  // removed already
  pannel_.Break(-1, 0, 0);
  EXPECT_EQ(flash_.CountCalls("GotoLabel"), 0);
  EXPECT_EQ(pannel_.GetUndoCount(), 4);
}

TEST_F(DigPannelGridTest, SelectionFramesTheGroupWithOneBitPerMemberNeighbour) {
  Lay({"1100",
       "1020",
       "1111"},
      3);
  pannel_.Select(0, 0);
  const int32_t m = kDigFrameMember;
  const int32_t expected[3][4] = {
      {m | kDigFrameRight | kDigFrameDown, m | kDigFrameLeft | kDigFrameDownLeft, 0, 0},
      {m | kDigFrameUp | kDigFrameDown | kDigFrameUpRight | kDigFrameDownRight, 0, 0, 0},
      {m | kDigFrameUp | kDigFrameRight, m | kDigFrameLeft | kDigFrameRight | kDigFrameUpLeft,
       m | kDigFrameLeft | kDigFrameRight, m | kDigFrameLeft},
  };
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) EXPECT_EQ(pannel_.PieceAt(c, r)->flags, expected[r][c]) << c << ", " << r;

  pannel_.Select(1, 2);  // the same group's piece: the selection moves, the bits are made anew
  EXPECT_EQ(pannel_.PieceAt(0, 0)->flags, expected[0][0]);
  pannel_.Select(1, 2);  // hovering the selected piece again changes nothing
  EXPECT_EQ(pannel_.GetSelected(), pannel_.PieceAt(1, 2));

  pannel_.Select(2, 1);  // a lone piece is framed alone
  EXPECT_EQ(pannel_.PieceAt(2, 1)->flags, m);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->flags, 0);
  pannel_.Select(-1, 0);  // outside: the old selection goes
  EXPECT_EQ(pannel_.GetSelected(), nullptr);
  EXPECT_EQ(pannel_.PieceAt(2, 1)->flags, 0);
}

TEST_F(DigPannelGridTest, ConcentrationMarksEveryRemovableGroupAndGlows) {
  Lay({"0012",
       "1202",
       "2121"},
      3);
  pannel_.MarkRemovable();
  const int32_t expected_flags[3][4] = {
      {kDigFrameRight, kDigFrameLeft, 0, kDigFrameDown},
      {0, 0, 0, kDigFrameUp},
      {0, 0, 0, 0},
  };
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 4; ++c) {
      EXPECT_EQ(pannel_.PieceAt(c, r)->flags, expected_flags[r][c]) << c << ", " << r;
      EXPECT_EQ(pannel_.PieceAt(c, r)->display_state,
                expected_flags[r][c] != 0 ? kDigPieceRemovable : kDigPieceNormal);
    }
  Frames(60);
  EXPECT_NEAR(pannel_.PieceAt(0, 0)->alpha, 0.75f, 1e-4f) << "one second of a 0.75-per-second phase";
  pannel_.ClearRemovable();
  EXPECT_EQ(pannel_.PieceAt(0, 0)->flags, 0);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->display_state, kDigPieceNormal);

  DigGamePannel none(host_, flash_);
  ASSERT_TRUE(none.Setup(3, 1, 3, {}));
  for (int32_t c = 0; c < 3; ++c) none.PieceAt(c, 0)->colour = c;
  none.MarkRemovable();
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(none.PieceAt(c, 0)->flags, 0);
}

TEST_F(DigPannelGridTest, HighlightFadesOverThirtyFrames) {
  Lay({"012"}, 3);
  EXPECT_FALSE(pannel_.Highlight(3, 0));
  ASSERT_TRUE(pannel_.Highlight(1, 0));
  Frames(1);
  EXPECT_FLOAT_EQ(pannel_.PieceAt(1, 0)->alpha, 1.0f);
  Frames(28);
  EXPECT_FLOAT_EQ(pannel_.PieceAt(1, 0)->alpha, 2.0f / 30.0f);
  EXPECT_EQ(pannel_.PieceAt(1, 0)->display_state, kDigPieceHighlighted);
  Frames(1);
  EXPECT_EQ(pannel_.PieceAt(1, 0)->display_state, kDigPieceNormal);
}

TEST_F(DigPannelGridTest, CrackMovesAndIsCappedAndCellsOutsideAreHarmless) {
  Lay({"012",
       "120"},
      3);
  pannel_.SetCrack(1, 0, 9);
  EXPECT_EQ(pannel_.PieceAt(1, 0)->crack, DigGamePannel::kMaxCrack) << "crack textures end where the masks begin";
  EXPECT_EQ(pannel_.PieceAt(1, 0)->shake, 1);
  EXPECT_EQ(flash_.LastCall("GotoLabel 0 "), Label(DigGameEffectPool::kHit) + " 1");
  pannel_.SetCrack(2, 1, 1);
  EXPECT_EQ(pannel_.PieceAt(1, 0)->crack, 0);
  EXPECT_EQ(pannel_.GetCracked(), pannel_.PieceAt(2, 1));
  pannel_.SetCrack(5, 5, 2);  // outside: the old mark goes, nothing else
  EXPECT_EQ(pannel_.PieceAt(2, 1)->crack, 0);
  EXPECT_EQ(pannel_.GetCracked(), nullptr);
  pannel_.Explode(-1, 3);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->display_state, kDigPieceNormal);

  // The display record sends the shake only with a crack.
  pannel_.SetCrack(0, 0, 0);
  Frames(2);
  EXPECT_GT(pannel_.PieceAt(0, 0)->shake_time, 0.0f);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->task->GetDisplay().shake_time, 0.0f);
  pannel_.SetCrack(0, 0, 2);
  Frames(2);
  EXPECT_GT(pannel_.PieceAt(0, 0)->task->GetDisplay().shake_time, 0.0f);
  Frames(16);
  EXPECT_EQ(pannel_.PieceAt(0, 0)->shake, 0) << "a quarter second";
}

TEST_F(DigPannelGridTest, ExplosionSendsPiecesAwayAndLeavesTheCentrePieceInPlace) {
  Lay({"012",
       "120",
       "201"},
      3);
  pannel_.Break(2, 2, 0);
  pannel_.Explode(1, 1);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c)
      EXPECT_EQ(pannel_.PieceAt(c, r)->display_state, c == 2 && r == 2 ? kDigPieceVanishing : kDigPieceFlying);
  Frames(2);  // the second frame's record carries the first frame's time
  for (DigGamePieceTask* task : {pannel_.PieceAt(1, 1)->task, pannel_.PieceAt(0, 1)->task, pannel_.PieceAt(1, 0)->task})
    task->PrePhase1();
  EXPECT_FLOAT_EQ(pannel_.PieceAt(1, 1)->task->GetX(), pannel_.GetOriginX() + 80.0f) << "no push at the centre";
  EXPECT_FLOAT_EQ(pannel_.PieceAt(1, 1)->task->GetDepth(), 0.0f);
  EXPECT_LT(pannel_.PieceAt(0, 1)->task->GetX(), pannel_.GetOriginX()) << "the left piece flies left";
  EXPECT_LT(pannel_.PieceAt(1, 0)->task->GetY(), pannel_.GetOriginY()) << "the upper piece flies up";
  EXPECT_GT(pannel_.PieceAt(1, 0)->task->GetDepth(), 0.0f);
}

TEST_F(DigPannelGridTest, ColumnAndRowFloorOutsideTheGrid) {
  Lay({"0120", "1201"}, 3);  // origin (-160, -100)
  EXPECT_EQ(pannel_.ColumnAt(-160.0f), 0);
  EXPECT_EQ(pannel_.ColumnAt(-160.5f), -1);
  EXPECT_EQ(pannel_.ColumnAt(159.9f), 3);
  EXPECT_EQ(pannel_.RowAt(-100.0f), 0);
  EXPECT_EQ(pannel_.RowAt(-101.0f), -1);
  EXPECT_FALSE(pannel_.IsPresent(pannel_.ColumnAt(-161.0f), 0));
}

TEST(DigColourBlockTest, QuotasSplitTheBlockNearlyEvenly) {
  struct Case {
    int32_t width, height, colours;
    std::vector<int32_t> quotas;
  };
  const Case cases[] = {
      {4, 2, 6, {1, 1, 2, 1, 1, 2}},
      {6, 6, 6, {6, 6, 6, 6, 6, 6}},
      {5, 5, 5, {5, 5, 5, 5, 5}},
      {4, 1, 3, {1, 1, 2}},
      {2, 3, 4, {1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    PannelColourBlock block;
    block.width = c.width;
    block.height = c.height;
    block.colour_count = c.colours;
    ComputeDigColourQuotas(&block);
    EXPECT_EQ(std::vector<int32_t>(block.quota, block.quota + c.colours), c.quotas) << c.width << " x " << c.height;
  }
}

TEST(DigColourBlockTest, EveryBlockKeepsItsQuotasAndNoThreeInALineOverManySeeds) {
  struct Case {
    int32_t cols, rows, colours;
  };
  const Case cases[] = {{24, 12, 6}, {13, 9, 5}, {10, 7, 4}, {8, 8, 3}, {7, 5, 2}, {5, 3, 1}};
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
      KtRandom random{};
      SeedRandomState(&random, seed);
      std::vector<int32_t> grid(size_t(c.cols * c.rows), -1);
      ASSERT_TRUE(ArrangeDigGridColours(c.cols, c.rows, c.colours, &random, grid.data()));
      const int32_t edge = c.colours;
      for (int32_t by = 0; by < c.rows; by += edge) {
        for (int32_t bx = 0; bx < c.cols; bx += edge) {
          const int32_t w = std::min(edge, c.cols - bx), h = std::min(edge, c.rows - by);
          std::vector<int32_t> counts(size_t(c.colours), 0);
          for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
              const int32_t k = grid[size_t((by + y) * c.cols + bx + x)];
              ASSERT_GE(k, 0);
              ASSERT_LT(k, c.colours);
              ++counts[size_t(k)];
              // Three in a line inside the block, across or down.
              if (c.colours > 1 && x >= 2) {
                EXPECT_FALSE(k == grid[size_t((by + y) * c.cols + bx + x - 1)] &&
                             k == grid[size_t((by + y) * c.cols + bx + x - 2)])
                    << "seed " << seed << " block " << bx << ", " << by;
              }
              if (c.colours > 1 && y >= 2) {
                EXPECT_FALSE(k == grid[size_t((by + y - 1) * c.cols + bx + x)] &&
                             k == grid[size_t((by + y - 2) * c.cols + bx + x)])
                    << "seed " << seed << " block " << bx << ", " << by;
              }
            }
          const int32_t n = w * h;
          for (int32_t k = 0; k < c.colours; ++k) {
            EXPECT_GE(counts[size_t(k)], n / c.colours);
            EXPECT_LE(counts[size_t(k)], (n + c.colours - 1) / c.colours);
          }
        }
      }
    }
  }
}

TEST(DigColourBlockTest, AStepWithoutCandidatesTakesTheFirstEmptyCell) {
  // One colour on a 3-wide block can only make a run of three: the run rule
  // leaves no candidate, and the quota is still met without dividing by zero.
  PannelColourBlock block;
  block.width = 3;
  block.height = 1;
  block.colour_count = 1;
  KtRandom random{};
  SeedRandomState(&random, 7);
  ASSERT_TRUE(ArrangeDigColourBlock(&block, &random));
  EXPECT_EQ(std::vector<int32_t>(block.cells, block.cells + 3), (std::vector<int32_t>{0, 0, 0}));
  block.colour_count = 7;
  EXPECT_FALSE(ArrangeDigColourBlock(&block, &random));
}

}  // namespace

namespace {

// The grid goes (deleted, or set up again) while the window thread has not
// yet run the creations of its piece tasks: those write into the pieces'
// slots, so the slots wait for them and the tasks they make are ended.
TEST(DigPannelReleaseTest, CreationsStillQueuedAtTheReleaseWriteIntoLiveSlotsAndTheirTasksEnd) {
  constexpr char kFlash[16] = {};
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  DigKitHost host;  // parentless tasks: the release's kills destroy them at once
  RecordingFlashSlots flash;
  for (const bool set_up_again : {false, true}) {
    SCOPED_TRACE(set_up_again ? "set up again" : "deleted");
    auto pannel = std::make_unique<DigGamePannel>(host, flash);
    ASSERT_TRUE(pannel->Setup(4, 3, 3, {kFlash, sizeof(kFlash), nullptr}));
    pannel->Step();
    pannel->Step();  // the draw task's creation is queued
    poster.RunAll();
    ASSERT_NE(pannel->GetDrawTask(), nullptr);
    pannel->Step();  // the twelve pieces' creations are queued
    if (set_up_again) {
      ASSERT_TRUE(pannel->Setup(2, 2, 2, {kFlash, sizeof(kFlash), nullptr}));
      EXPECT_EQ(pannel->GetDrawTask(), nullptr);
    } else {
      pannel.reset();
    }
    poster.RunAll();  // the creations, then the release behind them
    if (pannel != nullptr) {
      // The new grid makes its own tasks.
      for (int32_t frame = 0; frame < 20 && !pannel->IsIdle(); ++frame) {
        pannel->Step();
        poster.RunAll();
      }
      EXPECT_TRUE(pannel->IsIdle());
      EXPECT_NE(pannel->GetDrawTask(), nullptr);
      pannel.reset();
      poster.RunAll();
    }
  }
  KtSetWindowCommandPoster(nullptr);
}

}  // namespace
