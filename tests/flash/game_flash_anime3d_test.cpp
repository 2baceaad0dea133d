// The 3D animation of a flash package as key-frame tables: holds, linear and
// eased segments, jumps with the overshoot carried, two keys on one frame,
// the labels play starts at, and damaged tables refused.
#include "flash/game_flash_anime3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "flash/gx_flash_player.h"
#include "writers/dat_writer.h"

namespace {

constexpr const char* kHeader =
    "Frame:s32\tPosX:f32\tPosY:f32\tPosZ:f32\tRotX:f32\tRotY:f32\tRotZ:f32\tScaleX:f32\tScaleY:f32\tParam:s32\t"
    "Label:ASCII\tNext Label:ASCII\n";

// One key row: frame, x position (y and rotation y follow it), type, labels.
std::string Key(int frame, int x, int type, const char* label = "", const char* next = "") {
  const std::string v = std::to_string(x);
  return std::to_string(frame) + "\t" + v + "\t" + v + "\t0\t0\t" + v + "\t0\t1\t1\t" + std::to_string(type) + "\t" +
         label + "\t" + next + "\n";
}

std::vector<uint8_t> BuildTable(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

class Anime3DTest : public testing::Test {
 protected:
  // Loads the keys into a fresh controller of the test's player.
  GameFlashAnime3D* Load(const std::string& keys) {
    image_ = BuildTable(std::string(kHeader) + keys);
    anime_ = std::make_unique<GameFlashAnime3D>(&player_);
    EXPECT_TRUE(anime_->Load(image_.data(), image_.size()));
    return anime_.get();
  }
  // Steps n times with the advance; the player's position x after the last.
  float Run(int n, float advance = 1.0f) {
    anime_->SetAdvance(advance);
    for (int i = 0; i < n; ++i) anime_->Step();
    return player_.position[0];
  }

  GxFlashPlayer player_{nullptr, nullptr, 0, "anime"};
  std::vector<uint8_t> image_;
  std::unique_ptr<GameFlashAnime3D> anime_;
};

TEST_F(Anime3DTest, SegmentsBlendLinearlyOrEasedAndFinishOnAHold) {
  struct Case {
    int target_type;
    int steps;
    float x;
    bool finished;
  };
  const Case cases[] = {
      {0, 1, 10.0f, false},
      {0, 5, 50.0f, false},
      {0, 10, 100.0f, true},
      {4, 10, 100.0f, true},
      // An eased target: sin(h x 90deg), 0.707 at the half way.
      {2, 5, 100.0f * std::sin(3.14159265f / 4.0f), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.target_type << ", " << c.steps << " steps");
    GameFlashAnime3D* anime = Load(Key(0, 0, 1, "go") + Key(10, 100, c.target_type));
    ASSERT_EQ(anime->Play("go"), 1);
    EXPECT_NEAR(Run(c.steps), c.x, 1e-3f);
    EXPECT_NEAR(player_.position[1], c.x, 1e-3f);
    EXPECT_NEAR(player_.rotation[1], c.x, 1e-3f);
    EXPECT_FLOAT_EQ(player_.scale[0], 1.0f);
    EXPECT_EQ(anime->IsFinished(), c.finished);
  }
}

TEST_F(Anime3DTest, AFinishedAnimationStopsWritingThePlayer) {
  GameFlashAnime3D* anime = Load(Key(0, 0, 1, "go") + Key(4, 40, 0));
  ASSERT_EQ(anime->Play("go"), 1);
  EXPECT_FLOAT_EQ(Run(4), 40.0f);
  ASSERT_TRUE(anime->IsFinished());
  player_.position[0] = 7.0f;  // a position command after the end stays
  EXPECT_FLOAT_EQ(Run(3), 7.0f);
  // Playing again restarts it.
  ASSERT_EQ(anime->Play("go"), 1);
  EXPECT_FALSE(anime->IsFinished());
  EXPECT_FLOAT_EQ(Run(2), 20.0f);
}

TEST_F(Anime3DTest, ARunningAnimationOverwritesPositionCommandsEveryStep) {
  GameFlashAnime3D* anime = Load(Key(0, 0, 1, "go") + Key(10, 100, 0));
  ASSERT_EQ(anime->Play("go"), 1);
  Run(2);
  player_.position[0] = -500.0f;
  EXPECT_FLOAT_EQ(Run(1), 30.0f);
}

TEST_F(Anime3DTest, SegmentsChainAndAJumpLoopsWithTheOvershootCarried) {
  // 0 -> 10 -> 20, then a jump back to "loop" at frame 0.
  GameFlashAnime3D* anime =
      Load(Key(0, 0, 1, "loop") + Key(10, 100, 1) + Key(20, 200, 3, "", "loop") + Key(30, 999, 0, "unused"));
  ASSERT_EQ(anime->Play("loop"), 1);
  EXPECT_FLOAT_EQ(Run(15), 150.0f);
  // Advance 4 from time 18: 22 passes the jump at 20 by 2, so the loop is at frame 2.
  anime->SetAdvance(1.0f);
  Run(3);  // time 18
  EXPECT_FLOAT_EQ(Run(1, 4.0f), 20.0f);
  EXPECT_FLOAT_EQ(anime->GetTime(), 2.0f);
  EXPECT_FALSE(anime->IsFinished());
  // It loops for ever.
  Run(100, 1.0f);
  EXPECT_FALSE(anime->IsFinished());
  EXPECT_FLOAT_EQ(anime->GetTime(), 2.0f + 100.0f - 5 * 20.0f);
}

TEST_F(Anime3DTest, AJumpToAnUnknownLabelStaysOnTheJumpKeyUnfinished) {
  GameFlashAnime3D* anime = Load(Key(0, 0, 1, "go") + Key(5, 50, 3, "", "nowhere"));
  ASSERT_EQ(anime->Play("go"), 1);
  EXPECT_FLOAT_EQ(Run(20), 50.0f);
  EXPECT_FLOAT_EQ(anime->GetTime(), 5.0f);
  EXPECT_FALSE(anime->IsFinished());
}

TEST_F(Anime3DTest, TwoKeysOnOneFrameTakeTheLaterKey) {
  // A zero-length segment in the middle and one at the start; advances 0,
  // fractional and backwards never divide by the empty span.
  for (float advance : {0.0f, 0.5f, 1.0f, -1.0f}) {
    SCOPED_TRACE(advance);
    GameFlashAnime3D* anime = Load(Key(0, 0, 1, "go") + Key(0, 30, 1, "same") + Key(10, 60, 1) + Key(10, 90, 0));
    ASSERT_EQ(anime->Play("go"), 1);
    for (int i = 0; i < 30; ++i) {
      const float x = Run(1, advance);
      ASSERT_TRUE(std::isfinite(x)) << "step " << i;
      ASSERT_GE(x, 0.0f);
      ASSERT_LE(x, 90.0f);
    }
    if (advance > 0.0f) {
      EXPECT_TRUE(anime->IsFinished());
      EXPECT_FLOAT_EQ(player_.position[0], 90.0f);
    } else {
      EXPECT_FLOAT_EQ(player_.position[0], 30.0f);  // the later key of the first pair
    }
  }
}

TEST_F(Anime3DTest, PlayStartsOnlyAtALabelThatCanPlay) {
  GameFlashAnime3D* anime =
      Load(Key(0, 0, 1, "a") + Key(10, 100, 2, "b") + Key(20, 5, 0, "hold") + Key(30, 1, 1, "end"));
  EXPECT_EQ(anime->Play(nullptr), 0);
  EXPECT_EQ(anime->Play("missing"), 0);
  EXPECT_FALSE(anime->IsPlaying());
  EXPECT_EQ(anime->Play("end"), 0);  // a segment on the last row has no target
  EXPECT_FALSE(anime->IsPlaying());
  ASSERT_EQ(anime->Play("b"), 1);
  EXPECT_FLOAT_EQ(anime->GetTime(), 10.0f);
  EXPECT_EQ(anime->GetNextKey().row, 2);
  // A hold label applies its key at the first step and finishes.
  ASSERT_EQ(anime->Play("hold"), 1);
  EXPECT_FLOAT_EQ(Run(1), 5.0f);
  EXPECT_TRUE(anime->IsFinished());
  // An unknown label keeps the state.
  EXPECT_EQ(anime->Play("missing"), 0);
  EXPECT_TRUE(anime->IsFinished());
}

TEST_F(Anime3DTest, NothingRunsWithoutATableOrBeforePlay) {
  GameFlashAnime3D empty(&player_);
  EXPECT_EQ(empty.Play("go"), 0);
  player_.position[0] = 3.0f;
  empty.SetAdvance(1.0f);
  empty.Step();
  EXPECT_FLOAT_EQ(player_.position[0], 3.0f);

  Load(Key(0, 0, 1, "go") + Key(10, 100, 0));
  EXPECT_EQ(anime_->GetRowCount(), 2);
  EXPECT_EQ(anime_->GetSource(), image_.data());
  EXPECT_FLOAT_EQ(Run(3), 3.0f);  // loaded but not started
}

TEST_F(Anime3DTest, DamagedTablesAreRefused) {
  const std::string good = std::string(kHeader) + Key(0, 0, 1, "go") + Key(10, 100, 0);
  const std::vector<uint8_t> image = BuildTable(good);
  std::vector<std::vector<uint8_t>> damaged;
  // Cut short anywhere.
  for (size_t size : {size_t{0}, size_t{8}, image.size() / 2, image.size() - 1}) {
    damaged.emplace_back(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
  }
  // A row count beyond the bytes, a row size of 0.
  damaged.push_back(image);
  damaged.back()[0] = 0xFF;
  damaged.push_back(image);
  damaged.back()[4] = damaged.back()[5] = 0;
  // A missing column, columns of the wrong type.
  for (const char* header : {
           "Frame:s32\tPosX:f32\tPosY:f32\tPosZ:f32\tRotX:f32\tRotY:f32\tRotZ:f32\tScaleX:f32\tScaleY:f32\tParam:s32\t"
           "Label:ASCII\tNext:ASCII\n",
           "Frame:f32\tPosX:f32\tPosY:f32\tPosZ:f32\tRotX:f32\tRotY:f32\tRotZ:f32\tScaleX:f32\tScaleY:f32\tParam:s32\t"
           "Label:ASCII\tNext Label:ASCII\n",
           "Frame:s32\tPosX:s16\tPosY:f32\tPosZ:f32\tRotX:f32\tRotY:f32\tRotZ:f32\tScaleX:f32\tScaleY:f32\tParam:s32\t"
           "Label:ASCII\tNext Label:ASCII\n",
           "Frame:s32\tPosX:f32\tPosY:f32\tPosZ:f32\tRotX:f32\tRotY:f32\tRotZ:f32\tScaleX:f32\tScaleY:f32\tParam:s32\t"
           "Label:u16\tNext Label:ASCII\n",
       }) {
    damaged.push_back(BuildTable(std::string(header) + Key(0, 0, 1, "1") + Key(10, 100, 0, "2")));
  }
  // A label cell naming a string beyond the pool: the last cell of the last row.
  {
    std::vector<uint8_t> bad = image;
    const uint32_t rows = bad[0] | bad[1] << 8;
    const uint32_t row_size = bad[4] | bad[5] << 8;
    GameFlashAnime3DDataTable probe;
    ASSERT_TRUE(probe.LoadChecked(image.data(), image.size()));
    const size_t last = static_cast<size_t>(probe.GetRowBase() - image.data()) + rows * row_size - 2;
    probe.Unload();
    bad[last] = 0x40;
    bad[last + 1] = 0x00;
    damaged.push_back(bad);
  }
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    GameFlashAnime3D anime(&player_);
    EXPECT_FALSE(anime.Load(damaged[i].data(), damaged[i].size()));
    EXPECT_FALSE(anime.IsLoaded());
    EXPECT_EQ(anime.Play("go"), 0);
  }
  GameFlashAnime3D anime(&player_);
  EXPECT_TRUE(anime.Load(image.data(), image.size()));
}

}  // namespace
