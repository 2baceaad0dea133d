#include "model_components/model_lod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/byte_order.h"

namespace {

using Op::ModelEdgeChanger;
using Op::ModelLod;
using Op::ModelLodDistance;

constexpr float kPi = 3.14159265f;

TEST(ModelLodTest, LevelsByDistance) {
  struct Case {
    float distance;
    int32_t far_cull;
    int32_t level;
  };
  const Case cases[] = {{0.0f, 0, 0},    {30.0f, 0, 0},  {30.001f, 0, 1}, {60.0f, 0, 1},
                        {100.5f, 0, 2}, {101.0f, 0, 2}, {100.0f, 1, 2},  {101.0f, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " far cull " << c.far_cull);
    ModelLodDistance lod;
    KtMatrix at{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 1, -2, 1}}};
    lod.SetTransform(at);
    Op::ModelLodRecord record;
    record.far_cull = c.far_cull;
    lod.SetRecord(record);
    EXPECT_EQ(lod.Select(KtVector{5.0f, 1.0f + c.distance, -2.0f, 1.0f}), c.level);
  }
}

TEST(ModelLodTest, SelectStepsBackToALevelWithAModel) {
  Kt2Model* const near = reinterpret_cast<Kt2Model*>(uintptr_t(0x100));
  Kt2Model* const middle = reinterpret_cast<Kt2Model*>(uintptr_t(0x200));
  Kt2Model* const far = reinterpret_cast<Kt2Model*>(uintptr_t(0x300));
  struct Case {
    bool has_middle, has_far;
    float distance;
    int32_t level;
    Kt2Model* model;
  };
  const Case cases[] = {
      {false, false, 10.0f, 0, near}, {false, false, 45.0f, 0, near}, {false, false, 90.0f, 0, near},
      {true, false, 45.0f, 1, middle}, {true, false, 90.0f, 1, middle}, {true, true, 90.0f, 2, far},
      {false, true, 45.0f, 0, near},   {false, true, 90.0f, 2, far},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.has_middle << c.has_far);
    ModelLod lod(near);
    if (c.has_middle) lod.SetModel(1, middle);
    if (c.has_far) lod.SetModel(2, far);
    EXPECT_EQ(lod.Select(KtVector{c.distance, 0.0f, 0.0f, 1.0f}), c.level);
    EXPECT_EQ(lod.GetModel(), c.model);
  }
  ModelLod culled(near);
  Op::ModelLodRecord record;
  record.far_cull = 1;
  culled.SetRecord(record);
  EXPECT_EQ(culled.Select(KtVector{101.0f, 0.0f, 0.0f, 1.0f}), -1);
  EXPECT_EQ(culled.GetModel(), nullptr);
}

struct FakeModel : Op::EdgeChangeModel {
  bool scene = true;
  KtMatrix world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  std::vector<uint32_t> masks;
  int32_t hidden = 0;
  bool HasScene() override { return scene; }
  KtMatrix GetWorldMatrix() override { return world; }
  void SetAllEdgeChangeTypes(int32_t enable) override { hidden += enable == 0; }
  void SetEdgeChangeMask(uint32_t mask) override { masks.push_back(mask); }
  // Turned about y by `turn` radians, at (0, 0, distance).
  void Place(float turn, float distance) {
    const float c = std::cos(turn), s = std::sin(turn);
    world = KtMatrix{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, distance, 1}}};
  }
};

struct Rule {
  int32_t enable;
  float limit;
  uint32_t mask;
  int32_t size_test;
  float size_limit;
};

std::vector<uint8_t> Block(int32_t count, const std::vector<Rule>& rules) {
  std::vector<uint8_t> b(12 + rules.size() * 20);
  WriteLe32(b.data() + 8, uint32_t(count));
  for (size_t i = 0; i < rules.size(); ++i) {
    uint8_t* r = b.data() + 12 + i * 20;
    uint32_t bits;
    WriteLe32(r, uint32_t(rules[i].enable));
    std::memcpy(&bits, &rules[i].limit, 4);
    WriteLe32(r + 4, bits);
    WriteLe32(r + 8, rules[i].mask);
    WriteLe32(r + 12, uint32_t(rules[i].size_test));
    std::memcpy(&bits, &rules[i].size_limit, 4);
    WriteLe32(r + 16, bits);
  }
  return b;
}

TEST(ModelEdgeChangerTest, RulesByAngleAndSize) {
  const std::vector<Rule> rules = {{0, 0.1f, 0x10, 0, 0.0f},
                                   {1, kPi / 4, 0x01, 0, 0.0f},
                                   {1, kPi, 0x06, 1, 5.0f},
                                   {1, 2 * kPi, 0x08, 0, 0.0f},
                                   {1, 2 * kPi, 0x20, 0, 0.0f}};
  ModelEdgeChanger changer;
  const std::vector<uint8_t> block = Block(5, rules);
  ASSERT_TRUE(changer.Load(block.data(), block.size()));
  struct Case {
    float turn, distance;
    float angle;
    int32_t mask;  // -1: none set
  };
  // tan 30 x 10 = 5.77 passes the size limit of 5; tan 30 x 5 = 2.89 does not.
  const Case cases[] = {
      {kPi - 0.001f, 10.0f, 0.001f, 0xFE}, // facing the view: the smallest limit
      {kPi / 2, 10.0f, kPi / 2, 0xF9},     // side on, large enough
      {kPi / 2, 5.0f, kPi / 2, -1},        // side on, too small: every type stays hidden
      {0.0f, 10.0f, kPi, 0xF9},            // facing away: the limit equal to the angle
      {-kPi / 2, 10.0f, 1.5f * kPi, 0xF7}, // the other side: the first of two equal limits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turn " << c.turn << " distance " << c.distance);
    FakeModel model;
    model.Place(c.turn, c.distance);
    float angle = -1.0f, size = -1.0f;
    const KtMatrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    changer.Apply(model, view, 60.0f, &angle, &size);
    EXPECT_NEAR(angle, c.angle, 1e-4f);
    EXPECT_NEAR(size, std::tan(kPi / 6) * c.distance, 1e-4f);
    EXPECT_EQ(model.hidden, 1);
    if (c.mask < 0) {
      EXPECT_TRUE(model.masks.empty());
    } else {
      ASSERT_EQ(model.masks.size(), 1u);
      EXPECT_EQ(model.masks[0], uint32_t(c.mask));
    }
  }
  // Wide views are measured as 89.99 degrees; no scene measures nothing.
  FakeModel model;
  model.Place(0.0f, 10.0f);
  float angle = 0.0f, size = 0.0f;
  const KtMatrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  changer.Measure(&angle, &size, model, view, 120.0f);
  EXPECT_NEAR(size, std::tan(89.99f / 2 * kPi / 180) * 10.0f, 1e-3f);
  model.scene = false;
  changer.Measure(&angle, &size, model, view, 60.0f);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(size, 0.0f);
  changer.SetEnabled(0);
  changer.Apply(model, view, 60.0f, &angle, &size);
  EXPECT_EQ(model.hidden, 0);
}

TEST(ModelEdgeChangerTest, BadBlocksKeepThePreviousRules) {
  ModelEdgeChanger changer;
  const std::vector<uint8_t> good = Block(2, {{1, 1.0f, 1, 0, 0}, {1, 2.0f, 2, 0, 0}});
  ASSERT_TRUE(changer.Load(good.data(), good.size()));
  const std::vector<Rule> many(32, Rule{1, 1.0f, 1, 0, 0.0f});
  std::vector<uint8_t> negative = Block(2, {{1, 1.0f, 1, 0, 0}, {1, 2.0f, 2, 0, 0}});
  WriteLe32(negative.data() + 8, uint32_t(-1));
  const std::vector<uint8_t> thirty_two = Block(32, many);
  const std::vector<uint8_t> short_block = Block(3, {{1, 1.0f, 1, 0, 0}});
  struct Case {
    const char* name;
    const uint8_t* data;
    size_t size;
  };
  const Case cases[] = {{"null", nullptr, 12},
                        {"32 rules", thirty_two.data(), thirty_two.size()},
                        {"a negative count", negative.data(), negative.size()},
                        {"fewer rules than counted", short_block.data(), short_block.size()},
                        {"no header", good.data(), 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(changer.Load(c.data, c.size));
    ASSERT_EQ(changer.GetRuleCount(), 2);
    ModelEdgeChanger::Rule rule;
    ASSERT_TRUE(changer.GetRule(1, &rule));
    EXPECT_EQ(rule.mask, 2u);
    EXPECT_EQ(rule.id, 1);
  }
  // 31 is the most; a reload gives new ids.
  const std::vector<uint8_t> full = Block(31, std::vector<Rule>(31, Rule{1, 1.0f, 1, 0, 0.0f}));
  ASSERT_TRUE(changer.Load(full.data(), full.size()));
  EXPECT_EQ(changer.GetRuleCount(), 31);
  ModelEdgeChanger::Rule first;
  ASSERT_TRUE(changer.GetRule(0, &first));
  EXPECT_EQ(first.id, 2);
}

}  // namespace
