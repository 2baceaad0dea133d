// The dig pieces' window-thread geometry: the flight's perspective (growing
// towards depth 128, gone just before it), the restore's growth, a colour
// change during a running transition, and the group frame's pieces for a
// lone piece, a piece inside a solid block and an inner corner.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "trial_minigames/dig_game_pannel.h"
#include "trial_minigames/dig_piece_task.h"

namespace {

class DigPieceGeometryTest : public testing::Test {
 protected:
  // A piece centred on the screen centre.
  void SetUp() override {
    DigGamePieceTask::Setup setup;
    setup.x = setup.y = -40.0f;
    setup.colour = 0;
    piece_.ApplySetup(setup);
  }
  void Frame(int32_t state, float alpha, float dt) {
    DigPieceDisplay display;
    display.display_state = state;
    display.alpha = alpha;
    display.dt = dt;
    piece_.ApplyDisplay(display);
    piece_.PrePhase1();
  }
  float HalfWidth() {
    float corners[4][2];
    piece_.ComputeCorners(corners);
    return (corners[1][0] - corners[0][0]) * 0.5f;
  }

  DigGameDraw draw_{nullptr, nullptr};
  DigGamePieceTask piece_{&draw_};
};

TEST_F(DigPieceGeometryTest, AFlyingPieceGrowsTowardsDepth128AndThenVanishes) {
  struct Case {
    float depth;
    float half_width;
  };
  const Case cases[] = {{0.0f, 40.0f}, {64.0f, 80.0f}, {96.0f, 160.0f}, {127.995f, 0.0f}};
  float depth = 0.0f;
  for (const Case& c : cases) {
    piece_.Fly(0.0f, 0.0f, c.depth - depth, 0.0f);
    Frame(kDigPieceFlying, 1.0f, 1.0f);
    depth = c.depth;
    EXPECT_NEAR(piece_.GetDepth(), c.depth, 1e-3f);
    EXPECT_NEAR(HalfWidth(), c.half_width, 1e-2f) << "depth " << c.depth;
  }
  float corners[4][2];
  piece_.ComputeCorners(corners);
  EXPECT_FLOAT_EQ(corners[2][0], 960.0f) << "factor 0: every corner on the screen centre";
  EXPECT_FLOAT_EQ(corners[2][1], 540.0f);
}

TEST_F(DigPieceGeometryTest, ARestoringPieceGrowsFromNothing) {
  const float alphas[] = {0.0f, 0.5f, 1.0f};
  for (float alpha : alphas) {
    Frame(kDigPieceRestoring, alpha, 0.0f);
    EXPECT_NEAR(HalfWidth(), 40.0f * std::sin(alpha * 3.14159265f * 0.5f), 1e-3f) << alpha;
  }
}

TEST_F(DigPieceGeometryTest, AColourChangeDuringATransitionRestartsFromTheColourShown) {
  piece_.ChangeColour(1);
  Frame(kDigPieceNormal, 1.0f, 0.1f);
  EXPECT_EQ(piece_.GetPreviousColour(), 0);
  EXPECT_NEAR(piece_.GetProgress(), 0.4f, 1e-5f);
  piece_.ChangeColour(2);
  EXPECT_EQ(piece_.GetPreviousColour(), 1);
  EXPECT_EQ(piece_.GetProgress(), 0.0f);
  Frame(kDigPieceNormal, 1.0f, 0.3f);
  EXPECT_EQ(piece_.GetProgress(), 1.0f);
  EXPECT_EQ(piece_.GetPreviousColour(), 2) << "the transition has ended";
}

TEST(DigFramePiecesTest, FramePiecesFollowTheNeighbourBits) {
  struct Case {
    const char* what;
    int32_t flags;
    std::vector<int32_t> buffers;
  };
  const int32_t all = 0x1FF;
  const Case cases[] = {
      {"a lone piece: four corners, four shortened edges", kDigFrameMember, {0, 2, 5, 7, 1, 6, 3, 4}},
      {"inside a solid block: nothing", all, {}},
      {"up and left members without the diagonal: an inner corner", kDigFrameMember | kDigFrameUp | kDigFrameLeft,
       {8, 7, 6, 4}},
      {"the same with the diagonal: no inner corner", kDigFrameMember | kDigFrameUp | kDigFrameLeft | kDigFrameUpLeft,
       {7, 6, 4}},
  };
  for (const Case& c : cases) {
    DigFramePiece pieces[12];
    const int32_t n = ComputeDigFramePieces(c.flags, 100.0f, 200.0f, 80.0f, 80.0f, pieces);
    std::vector<int32_t> buffers;
    for (int32_t i = 0; i < n; ++i) buffers.push_back(pieces[i].buffer);
    EXPECT_EQ(buffers, c.buffers) << c.what;
  }
  DigFramePiece pieces[12];
  ASSERT_EQ(ComputeDigFramePieces(kDigFrameMember, 100.0f, 200.0f, 80.0f, 80.0f, pieces), 8);
  // The lone piece's top edge runs between its corners.
  EXPECT_EQ(pieces[4].left, 116.0f);
  EXPECT_EQ(pieces[4].right, 164.0f);
  EXPECT_EQ(pieces[4].bottom, 216.0f);
  // With a member on the left, the bottom edge runs to the piece's left side.
  ASSERT_EQ(ComputeDigFramePieces(kDigFrameMember | kDigFrameUp | kDigFrameLeft, 100.0f, 200.0f, 80.0f, 80.0f, pieces),
            4);
  EXPECT_EQ(pieces[2].left, 100.0f);
  EXPECT_EQ(pieces[2].right, 164.0f);
}

}  // namespace
