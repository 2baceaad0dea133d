// The letter field of the pool: the looks' shuffle, the placement by halving,
// the letter window and the mascot item, the drift with its slide and half
// push, the recycling at the edges, the hit mask and the tasks' creation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "trial_minigames/anagram_answer_fixture.h"
#include "trial_minigames/anagram_item_pool.h"
#include "trial_minigames/anagram_item_task.h"
#include "writers/dat_writer.h"

namespace {

using q7test::Catch;
using q7test::Skip;

class AnagramItemFieldTest : public testing::Test {
 protected:
  void SetUp() override {
    KtSetWindowCommandPoster(&poster_);
    ASSERT_TRUE(answer_.Load({Catch("Q"), Catch("U"), Catch("I"), Skip("-"), Catch("V"), Catch("E"), Catch("R")}));
  }
  void TearDown() override { KtSetWindowCommandPoster(nullptr); }

  q7test::HoldingPoster poster_;
  q7test::AnswerFixture answer_;
  AnagramItemPool pool_;
};

TEST_F(AnagramItemFieldTest, SetupChecksTheLetterWindowAgainstTheAnswer) {
  struct Case {
    uint32_t items, kinds;
    bool accepted;
  };
  const Case cases[] = {{10, 3, true}, {10, 7, true}, {10, 0, false}, {10, 8, false}, {10, 17, false}, {51, 3, false}};
  for (const Case& c : cases) {
    AnagramItemPool pool;
    bool accepted = false;
    q7test::CaptureLog(KtLogLevel::kError, [&] { accepted = pool.Setup(c.items, &answer_.table, c.kinds, 4.0f); });
    EXPECT_EQ(accepted, c.accepted) << c.items << " items, " << c.kinds << " kinds";
    EXPECT_EQ(pool.GetItemCount(), c.accepted ? c.items : 0u);
  }
}

TEST_F(AnagramItemFieldTest, LooksAreAShuffledPermutation) {
  std::set<std::vector<uint32_t>> orders;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SeedRandom(seed);
    ASSERT_TRUE(pool_.Setup(4, &answer_.table, 3, 1.0f));
    std::vector<uint32_t> looks(pool_.GetLooks(), pool_.GetLooks() + AnagramItemPool::kLooks);
    orders.insert(looks);
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(looks, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6})) << seed;
  }
  EXPECT_GT(orders.size(), 10u) << "the order changes with the seed";
}

TEST_F(AnagramItemFieldTest, PlacementCutsTheFieldInHalvesOneCellPerItem) {
  struct Case {
    uint32_t items;
    float first_width, first_height;
  };
  const Case cases[] = {{1, 2048, 832}, {2, 1024, 832}, {3, 1024, 832}, {4, 512, 832}, {8, 512, 416}, {16, 256, 416}, {50, 256, 208}};
  for (const Case& c : cases) {
    ASSERT_TRUE(pool_.Setup(c.items, &answer_.table, 3, 2.0f));
    pool_.PlaceItems();
    float area = 0.0f;
    for (uint32_t i = 0; i < c.items; ++i) {
      const AnagramItemEntry& e = *pool_.GetEntry(i);
      EXPECT_EQ(e.state, uint32_t(AnagramItemEntry::kOnField));
      EXPECT_EQ(e.direction, i % 2 == 0 ? 1.0f : -1.0f) << i;
      EXPECT_EQ(e.speed, 32.0f);
      EXPECT_EQ(e.vx, e.direction * 32.0f);
      area += e.cell_width * e.cell_height;
      if (e.cell_width > 128.0f) {
        EXPECT_GE(e.x, e.cell_x + 64.0f) << c.items << " items, " << i;
        EXPECT_LT(e.x, e.cell_x + e.cell_width - 64.0f) << c.items << " items, " << i;
      }
      EXPECT_NE(e.character, u'-') << "a letter of the first rows";
    }
    EXPECT_FLOAT_EQ(area, 2048.0f * 832.0f) << c.items << " items";
    EXPECT_FLOAT_EQ(pool_.GetEntry(0)->cell_width, c.first_width) << c.items << " items";
    EXPECT_FLOAT_EQ(pool_.GetEntry(0)->cell_height, c.first_height) << c.items << " items";
  }
}

TEST_F(AnagramItemFieldTest, TheWindowOffersTheNextRowsAndTheLastOnesAtTheEnd) {
  struct Case {
    uint32_t accepted;  // letters accepted before the refill
    std::u16string offered;
  };
  // Rows Q U I - V E R; "-" needs no catching but still drifts in its window.
  const Case cases[] = {{0, u"IQU"}, {1, u"IU-"}, {2, u"-IV"}, {3, u"VER"}, {4, u"ERV"}, {5, u"ERV"}, {9, u"ERV"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(pool_.Setup(1, &answer_.table, 3, 1.0f));
    for (uint32_t i = 0; i < c.accepted; ++i) pool_.AcceptLetter();
    std::u16string offered;
    AnagramItemEntry entry;
    for (int i = 0; i < 3; ++i) {
      pool_.GiveLetter(entry);
      offered += entry.character;
    }
    std::sort(offered.begin(), offered.end());
    std::u16string expected = c.offered;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected) << c.accepted << " accepted";
    EXPECT_EQ(pool_.GetQueueLength(), 0u) << "each row once per refill";
  }
}

TEST_F(AnagramItemFieldTest, TheMascotComesOnceOnlyWhileAllowedFromItsRow) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n"
                               "A\tA\t0\t\nB\tB\t0\tgrimbaul\n",
                               &image, &error))
      << error;
  AnagramAnswerTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size()));
  struct Case {
    bool allowed;
    int mascots;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    ASSERT_TRUE(pool_.Setup(1, &table, 2, 1.0f));
    if (c.allowed) {
      pool_.AllowMascot();
    } else {
      pool_.ForbidMascot();
    }
    int mascots = 0, bs = 0;
    AnagramItemEntry entry;
    for (int i = 0; i < 20; ++i) {
      pool_.GiveLetter(entry);
      mascots += entry.character == 0 ? 1 : 0;
      bs += entry.character == u'B' ? 1 : 0;
      if (entry.character == 0) {
        EXPECT_EQ(entry.picture, AnagramItemPool::kMascotLook);
      }
    }
    EXPECT_EQ(mascots, c.mascots) << c.allowed;
    EXPECT_EQ(bs, 10 - c.mascots) << "the row gives its letter otherwise";
    EXPECT_EQ(pool_.IsMascotAllowed(), 0u);
  }
}

TEST_F(AnagramItemFieldTest, ADriftingLetterSlidesAlongItsNeighbourAndPushesItWithHalfTheLoss) {
  ASSERT_TRUE(pool_.Setup(2, &answer_.table, 3, 0.0f));
  pool_.PlaceItems();
  ASSERT_TRUE(pool_.Start());
  AnagramItemEntry& mover = *pool_.GetEntry(0);
  AnagramItemEntry& other = *pool_.GetEntry(1);
  mover.x = 0.0f;
  mover.y = 0.0f;
  mover.speed = 600.0f;
  mover.direction = 1.0f;
  mover.vx = 600.0f;
  mover.vy = 0.0f;
  other.x = 115.0f;
  other.y = 50.0f;
  other.speed = 0.0f;
  other.vx = other.vy = 0.0f;
  pool_.Update(1.0f / 60.0f);
  EXPECT_GE(std::hypot(mover.x - other.x, mover.y - other.y), 119.0f) << "no overlap after the move";
  EXPECT_LT(mover.vy, 0.0f) << "slid upwards, away from the neighbour below";
  EXPECT_GT(other.vx, 0.0f) << "the neighbour was pushed on";
  EXPECT_EQ(mover.state, uint32_t(AnagramItemEntry::kOnField));

  // Head-on, it stops at the contact and slides off sideways.
  mover.x = mover.y = 0.0f;
  mover.vx = 600.0f;
  mover.vy = 0.0f;
  other.x = 121.0f;
  other.y = 0.0f;
  pool_.Update(1.0f / 60.0f);
  EXPECT_LT(mover.x, 1.0f);
  EXPECT_LT(mover.y, -5.0f);
}

TEST_F(AnagramItemFieldTest, LettersLeavingAtAnyEdgeComeBackAtTheOtherWithANewLetter) {
  struct Case {
    const char* what;
    float x, y, direction;
    float edge;
  };
  const Case cases[] = {
      {"right edge", 1024.4f, 0.0f, 1.0f, -1024.0f},
      {"left edge", -1024.4f, 0.0f, -1.0f, 1024.0f},
      {"below the stage", 0.0f, 604.6f, 1.0f, -1024.0f},
      {"above the stage", 0.0f, -604.6f, -1.0f, 1024.0f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pool_.Setup(1, &answer_.table, 3, 4.0f));
    pool_.PlaceItems();
    ASSERT_TRUE(pool_.Start());
    AnagramItemEntry& e = *pool_.GetEntry(0);
    e.x = c.x;
    e.y = c.y;
    e.direction = c.direction;
    e.vx = c.direction * e.speed;
    e.vy = 0.0f;
    e.character = u'#';
    pool_.Update(1.0f / 60.0f);
    EXPECT_EQ(e.state, uint32_t(AnagramItemEntry::kOnField)) << c.what;
    EXPECT_EQ(e.x, c.edge) << c.what;
    EXPECT_GE(e.y, e.cell_y) << c.what;
    EXPECT_LE(e.y, e.cell_y + e.cell_height) << c.what;
    EXPECT_NE(e.character, u'#') << c.what;
  }
}

TEST_F(AnagramItemFieldTest, HitTestReadsTheMaskAlphaOfTheFirstFloatingLetter) {
  ASSERT_TRUE(pool_.Setup(2, &answer_.table, 3, 0.0f));
  pool_.PlaceItems();
  // A 4 x 4 mask whose right half is opaque.
  std::vector<uint8_t> mask(4 * 4 * 4, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 2; x < 4; ++x) mask[size_t(y * 4 + x) * 4 + 3] = x == 2 ? 128 : 255;
  pool_.SetHitMask(mask.data(), 4, 4);
  for (uint32_t i = 0; i < 2; ++i) {
    pool_.GetEntry(i)->x = 100.0f;
    pool_.GetEntry(i)->y = 50.0f;
  }
  struct Case {
    float x, y;
    int32_t hit;
  };
  const Case cases[] = {
      {100.0f, 50.0f, 0},   // the box centre, pixel (2, 2): alpha 128
      {99.0f, 50.0f, -1},   // pixel (1, 2): transparent
      {163.9f, 50.0f, 0},   // last column inside the box
      {164.0f, 50.0f, -1},  // outside the box
      {130.0f, -14.0f, 0},  // top row
      {130.0f, -14.1f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(pool_.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
  pool_.GetEntry(0)->state = AnagramItemEntry::kInFlight;
  EXPECT_EQ(pool_.HitTest(100.0f, 50.0f), 1) << "only floating letters are caught";
  pool_.Freeze();
  EXPECT_EQ(pool_.HitTest(100.0f, 50.0f), -1);
  EXPECT_EQ(pool_.GetEntry(1)->x, 99999.0f) << "frozen letters leave only their trail";
}

TEST_F(AnagramItemFieldTest, TasksAreCreatedAndKilledThroughPostedCommands) {
  CatchKitHost host;
  ASSERT_TRUE(pool_.Setup(3, &answer_.table, 3, 1.0f));
  std::vector<int32_t> states;
  for (int i = 0; i < 3; ++i) {
    pool_.Step(host);
    poster_.RunAll();
    poster_.Clear();
    states.push_back(pool_.GetLoadState());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 0}));
  for (uint32_t i = 0; i < 3; ++i) EXPECT_NE(pool_.GetEntry(i)->task, nullptr) << i;
  EXPECT_EQ(pool_.GetEntry(3)->task, nullptr);
  pool_.Release();
  EXPECT_FALSE(pool_.IsIdle());
  poster_.RunAll();
  poster_.Clear();
  pool_.Step(host);
  EXPECT_TRUE(pool_.IsIdle());
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pool_.GetEntry(i)->task, nullptr) << i;
}

}  // namespace
