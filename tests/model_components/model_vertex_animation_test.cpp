#include "model_components/model_vertex_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Named so that the file can share a chunk with the folder's other test files.
namespace model_vertex_animation_test {

namespace {

using Op::ModelVertexAnimation;
using Op::VertexAnimationNode;

constexpr float kPi = 3.14159265f;

// Reeds in a row along x, each a 0.2 x 1 x 0.2 box standing on its origin.
struct Reeds : Op::VertexAnimationNodes {
  std::vector<VertexAnimationNode> nodes;
  explicit Reeds(int32_t count) : nodes(size_t(count)) {
    for (int32_t i = 0; i < count; ++i) {
      VertexAnimationNode& n = nodes[size_t(i)];
      n.box_minimum = KtVector{-0.1f, 0.0f, -0.1f, 1.0f};
      n.box_maximum = KtVector{0.1f, 1.0f, 0.1f, 1.0f};
      n.world.m[3][0] = float(i);
    }
  }
  int32_t GetNodeCount() override { return int32_t(nodes.size()); }
  VertexAnimationNode* GetNode(int32_t i) override {
    return i >= 0 && i < int32_t(nodes.size()) ? &nodes[size_t(i)] : nullptr;
  }
};

const KtVector kGridMin{-2.0f, -2.0f, -2.0f, 1.0f};
const KtVector kGridMax{10.0f, 4.0f, 2.0f, 1.0f};

TEST(ModelVertexAnimationTest, CalmWindOnlyDampsTheOffset) {
  Reeds reeds(1);
  VertexAnimationNode& n = reeds.nodes[0];
  n.extra[VertexAnimationNode::kPhase] = 0.5f;
  n.extra[VertexAnimationNode::kOffset] = 2.0f;
  ModelVertexAnimation animation(reeds);
  animation.Parameters().wind = KtVector{3.0f, 0.0f, 4.0f, 0.0f};
  for (int32_t step = 1; step <= 3; ++step) {
    animation.Update();
    EXPECT_FLOAT_EQ(n.extra[VertexAnimationNode::kPhase], 0.5f);
    EXPECT_NEAR(n.extra[VertexAnimationNode::kOffset], 2.0f * std::pow(0.9f, float(step)), 1e-5f);
    const float sway = std::sin(0.5f) * 1.05f * 0.1f;
    EXPECT_NEAR(n.extra[VertexAnimationNode::kSway + 0], 0.6f * sway, 1e-6f);
    EXPECT_NEAR(n.extra[VertexAnimationNode::kSway + 2], 0.8f * sway, 1e-6f);
  }
  // With wind the phase moves on and wraps into [-pi, pi).
  animation.Parameters().wind_strength = 1.0f;
  n.extra[VertexAnimationNode::kPhase] = 3.0f;
  animation.Update();
  const float phase = n.extra[VertexAnimationNode::kPhase];
  EXPECT_NEAR(phase, 3.0f + 1.0f - 2.0f * kPi, 1e-5f);
}

TEST(ModelVertexAnimationTest, APushSwingsBackAfterTwelveUpdates) {
  Reeds reeds(4);
  ModelVertexAnimation animation(reeds);
  ASSERT_TRUE(animation.BuildGrid(kGridMin, kGridMax, 4, 2, 2));
  // World boxes as filed.
  EXPECT_FLOAT_EQ(reeds.nodes[2].extra[VertexAnimationNode::kWorldMinimum], 1.9f);
  EXPECT_FLOAT_EQ(reeds.nodes[2].extra[VertexAnimationNode::kWorldMaximum + 1], 1.0f);
  // A pusher low beside reed 1, coming from +z: reeds 0 and 2 are out of reach.
  animation.Push(3, KtVector{0.8f, -0.5f, 0.05f, 1.0f}, KtVector{1.2f, 0.3f, 0.45f, 1.0f});
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ((reeds.nodes[size_t(i)].record_flags & VertexAnimationNode::kFlagPushed) != 0, i == 1) << i;
  }
  const float* direction = reeds.nodes[1].extra + VertexAnimationNode::kPushDirection;
  // Away from the pusher's centre (which lies below the reed), upwards turned down.
  EXPECT_LT(direction[1], 0.0f);
  EXPECT_LT(direction[2], 0.0f);
  for (int32_t update = 1; update <= 12; ++update) {
    animation.Update();
    const bool pushed = (reeds.nodes[1].record_flags & VertexAnimationNode::kFlagPushed) != 0;
    EXPECT_EQ(pushed, update < 12) << "update " << update;
  }
  // The same place again pushes nothing; a slot outside 0-31 neither.
  animation.Push(3, KtVector{0.8f, -0.5f, 0.05f, 1.0f}, KtVector{1.2f, 0.3f, 0.45f, 1.0f});
  animation.Push(32, KtVector{0.8f, -0.5f, 0.05f, 1.0f}, KtVector{1.2f, 0.3f, 0.45f, 1.0f});
  animation.Push(-1, KtVector{0.8f, -0.5f, 0.05f, 1.0f}, KtVector{1.2f, 0.3f, 0.45f, 1.0f});
  EXPECT_EQ(reeds.nodes[1].record_flags & VertexAnimationNode::kFlagPushed, 0u);
}

TEST(ModelVertexAnimationTest, NoAnimatedNodesNoGrid) {
  Reeds reeds(2);
  for (VertexAnimationNode& n : reeds.nodes) n.record_flags = VertexAnimationNode::kFlagExtraRecord;
  ModelVertexAnimation animation(reeds);
  EXPECT_EQ(animation.CountAnimatedNodes(), 0);
  EXPECT_FALSE(animation.BuildGrid(kGridMin, kGridMax, 2, 2, 2));
  animation.Push(0, KtVector{-1, -1, -1, 1}, KtVector{3, 3, 3, 1});
  EXPECT_EQ(reeds.nodes[0].record_flags & VertexAnimationNode::kFlagPushed, 0u);
  EXPECT_FLOAT_EQ(animation.GetPusherPosition(0).x, 0.0f);
}

TEST(ModelVertexAnimationTest, WindConstantInTheNodesSpace) {
  Reeds reeds(1);
  VertexAnimationNode& n = reeds.nodes[0];
  n.extra[0] = 0.2f;  // offset x
  n.extra[4] = 0.1f;  // sway x
  ModelVertexAnimation animation(reeds);
  // Turned a quarter about y and scaled by 2: world +x is the node's +z / 2.
  const KtMatrix turned{{{0, 0, -2, 0}, {0, 2, 0, 0}, {2, 0, 0, 0}, {5, 0, 0, 1}}};
  KtVector wind{9, 9, 9, 9};
  struct Case {
    const char* name;
    int32_t type;
    KtMatrix matrix;
    bool written;
  };
  const KtMatrix flat{{{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  const Case cases[] = {{"type 0", 0, turned, true},
                        {"the same again", 0, turned, false},
                        {"type -1", -1, turned, false},
                        {"type 1", 1, turned, false},
                        {"a flat node", 0, flat, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(animation.SetWindConstant(c.type, c.matrix, n, &wind), c.written);
    EXPECT_NEAR(wind.x, 0.0f, 1e-6f);
    EXPECT_NEAR(wind.z, 0.15f, 1e-6f);
    EXPECT_TRUE(std::isfinite(wind.y));
  }
}

}  // namespace

}  // namespace model_vertex_animation_test
