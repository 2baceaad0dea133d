// Building, removing and planning a view's postprocess chain from parameter
// blocks: priority order, the copy node planning adds, the blend colour filter
// choice and blocks that are broken or hold unknown records.
#include "shell/game_view_postprocess_chain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_effect.h"

namespace {

// A parameter block laid out as the game's ".ppp" data: 2 skipped bytes, then
// records whose data starts at the 16-byte boundary after the size byte.
class Block {
 public:
  Block() {
    bytes_[0] = 1;
    at_ = 2;
  }
  // A record with `data` (null: no data).
  Block& Add(int32_t type, const void* data = nullptr, size_t size = 0) {
    bytes_[at_] = uint8_t(type);
    const size_t after = at_ + 2;
    const size_t padding = size == 0 ? 0 : (16 - after % 16) % 16;
    bytes_[at_ + 1] = uint8_t(size == 0 ? 0 : padding + size);
    if (size != 0) std::memcpy(bytes_ + after + padding, data, size);
    at_ = after + (size == 0 ? 0 : padding + size);
    return *this;
  }
  const void* data() const { return bytes_; }
  size_t size() const { return at_ + 1; }  // with the end record

 private:
  alignas(16) uint8_t bytes_[512] = {};
  size_t at_;
};

// "kind:priority" per node, with "+o" for output start and "+f" for a flip.
std::string Describe(const ViewPostprocessChain& chain) {
  std::string out;
  for (const ViewPostprocessNode* n = chain.first(); n != nullptr; n = n->next) {
    if (!out.empty()) out += ' ';
    out += std::to_string(n->kind) + ":" + std::to_string(n->priority);
    if (n->output_start) out += "+o";
    if (n->flips_target) out += "+f";
    if (n->next != nullptr) {
      EXPECT_EQ(n->next->previous, n);
    }
  }
  return out;
}

struct ColorFilterData {
  uint32_t mode;
  float a[4];
  float b[4];
  float s1;
  float s2;
};

TEST(ViewPostprocessChainTest, EditsKeepPriorityOrderAndPlanTheirTargets) {
  Block box;  // box filter: makes a picture and flips
  box.Add(2);
  Block gauss_then_fog;  // a Gauss blur keeps its target; the fog is bound to the scene
  gauss_then_fog.Add(4).Add(13);
  Block unknown;
  unknown.Add(10).Add(50).Add(97);
  Block depth_only;
  depth_only.Add(14);
  Block square;
  square.Add(3);

  struct Step {
    const Block* block;  // null: remove
    int32_t priority;
    bool output_stage;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string chain;
  };
  const Case cases[] = {
      {"a null edit leaves a 3D chain with one copy node that starts the output", {{nullptr, 3, true}}, "21:-1+o"},
      {"a null edit leaves a post chain empty", {{nullptr, 1, false}}, ""},
      {"priority 1 runs before priority 3 whatever the order",
       {{&box, 3, false}, {&gauss_then_fog, 1, false}},
       "4:1+f 13:1 2:3+f"},
      {"the same edits in the other order", {{&gauss_then_fog, 1, false}, {&box, 3, false}}, "4:1+f 13:1 2:3+f"},
      {"an edit replaces only its own priority",
       {{&box, 3, false}, {&square, 1, false}, {&gauss_then_fog, 3, false}},
       "3:1+f 4:3+f 13:3"},
      {"records of unknown types make no nodes", {{&box, 2, false}, {&unknown, 2, false}}, ""},
      {"unknown records leave the rest and only re-plan", {{&box, 2, true}, {&unknown, 4, true}}, "2:2+f 21:-1+o+f"},
      {"a depth linearisation alone gets a copy that starts the output", {{&depth_only, 0, true}}, "14:0 21:-1+o"},
      {"an odd number of flips in a post chain gets a flipping copy", {{&box, 0, false}}, "2:0+f 21:-1+f"},
      {"the output starts after the last scene-bound node",
       {{&gauss_then_fog, 0, true}, {&square, 1, true}},
       "4:0 13:0 3:1+o"},
      {"an output start while the parity is odd flips", {{&box, 0, true}, {&square, 1, true}}, "2:0+f 3:1+o+f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewPostprocessChain chain;
    for (const Step& step : c.steps) {
      chain.Edit(step.block != nullptr ? step.block->data() : nullptr,
                 step.block != nullptr ? step.block->size() : 0, step.priority, 1.0f, step.output_stage);
    }
    EXPECT_EQ(Describe(chain), c.chain);
  }
}

TEST(ViewPostprocessChainTest, RemoveGoesBackwardsThroughPriorityAndCopies) {
  Block block;
  block.Add(2).Add(3);
  ViewPostprocessChain chain;
  chain.Edit(block.data(), block.size(), 1, 1.0f, false);
  chain.Edit(block.data(), block.size(), 2, 1.0f, false);
  EXPECT_EQ(Describe(chain), "2:1+f 3:1+f 2:2+f 3:2+f");
  chain.Remove(1);
  EXPECT_EQ(Describe(chain), "2:2+f 3:2+f");  // removal does not plan
  chain.Remove(-1);
  EXPECT_TRUE(chain.empty());
}

TEST(ViewPostprocessChainTest, TheColourFilterBecomesABlendFilterOnlyWhenItCanBe) {
  const ColorFilterData blend{4, {0.5f, 0.25f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}, 0.5f, 0.5f};
  ColorFilterData mode_two = blend;
  mode_two.mode = 2;
  ColorFilterData coloured = blend;
  coloured.b[1] = 1.0f;
  ColorFilterData strong = blend;
  strong.s2 = 1.5f;
  struct Case {
    const char* name;
    const ColorFilterData* data;
    int32_t kind;
  };
  const Case cases[] = {
      {"mode 4, grey second triple, scalar in [0, 1]", &blend, kPostprocessKindBlendColorFilter},
      {"no parameters", nullptr, kPostprocessKindBlendColorFilter},
      {"mode 2", &mode_two, kPostprocessKindColorFilter},
      {"a coloured second triple", &coloured, kPostprocessKindColorFilter},
      {"a last scalar above 1", &strong, kPostprocessKindColorFilter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block block;
    block.Add(1, c.data, c.data != nullptr ? sizeof(ColorFilterData) : 0);
    ViewPostprocessChain chain;
    chain.Build(block.data(), block.size(), 0, 1.0f);
    ASSERT_EQ(chain.size(), 1);
    const ViewPostprocessNode& node = *chain.first();
    EXPECT_EQ(node.kind, c.kind);
    EXPECT_EQ(node.keeps_target, c.kind == kPostprocessKindBlendColorFilter ? 1 : 0);
    if (c.kind == kPostprocessKindColorFilter) {
      ASSERT_NE(node.effect, nullptr);
      double factor[4];
      ASSERT_EQ(node.effect->ReadParameter("Type", factor, 4), 1);
      EXPECT_EQ(factor[0], c.data->mode);
    }
  }
  // The factors: s1 * a * b * s2 per channel, and b1 * s2.
  Block block;
  block.Add(1, &blend, sizeof(blend));
  ViewPostprocessChain chain;
  chain.Build(block.data(), block.size(), 0, 1.0f);
  const ViewPostprocessNode& node = *chain.first();
  EXPECT_EQ(node.blend_mode, 1);
  EXPECT_FLOAT_EQ(node.blend_factors[0], 0.25f);
  EXPECT_FLOAT_EQ(node.blend_factors[1], 0.125f);
  EXPECT_FLOAT_EQ(node.blend_factors[2], 0.5f);
  EXPECT_FLOAT_EQ(node.blend_factors[3], 1.0f);
  // The node's effect draws with them.
  ASSERT_NE(node.effect, nullptr);
  EXPECT_STREQ(node.effect->name(), "BlendColorFilter");
  double values[4];
  ASSERT_EQ(node.effect->ReadParameter("Mode", values, 4), 1);
  EXPECT_EQ(values[0], 1.0);
  ASSERT_EQ(node.effect->ReadParameter("Factor", values, 4), 4);
  const double expected[4] = {0.25, 0.125, 0.5, 1.0};
  for (int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(static_cast<float>(values[i]), static_cast<float>(expected[i]));
}

TEST(ViewPostprocessChainTest, NodesHoldTheirEffectsAndAnimatedOnesTheWeight) {
  Block block;
  block.Add(4).Add(32).Add(9).Add(69).Add(64);
  ViewPostprocessChain chain;
  chain.Build(block.data(), block.size(), 2, 0.25f);
  std::vector<std::string> effects;
  for (const ViewPostprocessNode* n = chain.first(); n != nullptr; n = n->next) {
    const KtPostprocessEffect* effect = n->anime != nullptr ? &n->anime->effect() : n->effect.get();
    effects.push_back(std::to_string(n->kind) + " " + (effect != nullptr ? effect->name() : "none"));
  }
  EXPECT_EQ(effects, (std::vector<std::string>{"4 GaussBlur", "22 ColorFilter", "9 HeatShimmer", "44 none",
                                               "39 GradationYColor"}));
  const ViewPostprocessNode* animated = chain.first()->next;
  ASSERT_NE(animated->anime, nullptr);
  EXPECT_FLOAT_EQ(animated->anime->speed(), 0.25f);
  EXPECT_FLOAT_EQ(animated->next->weight, 0.25f);  // the heat shimmer's strength scale
}

TEST(ViewPostprocessChainTest, BrokenBlocksAddWhatWasReadBeforeTheBreak) {
  Block block;
  block.Add(2).Add(3);
  std::vector<uint8_t> cut(static_cast<const uint8_t*>(block.data()),
                           static_cast<const uint8_t*>(block.data()) + block.size() - 1);  // no end record
  ViewPostprocessChain chain;
  chain.Build(cut.data(), cut.size(), 0, 1.0f);
  EXPECT_EQ(chain.size(), 2);
  ViewPostprocessChain other;
  other.Build(block.data(), 3, 0, 1.0f);  // the first record's size lies past the end
  EXPECT_TRUE(other.empty());
}

TEST(ViewPostprocessChainTest, TheFillBlockHoldsOneFillRecordOfZeros) {
  size_t size = 0;
  const uint8_t* block = ViewFillPostprocessBlock(&size);
  ViewPostprocessChain chain;
  chain.Edit(block, size, 0, 1.0f, true);
  EXPECT_EQ(Describe(chain), "44:0+o");
}

}  // namespace
