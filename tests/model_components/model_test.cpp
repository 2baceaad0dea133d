// The game model object and its components without pictures: the outline's
// distance curve, names formatted into their buffers, the shader-file list
// and its alias table, the blend presets, the draw slot a pass selects, the
// monitor without its manager, the sea pass's flags, the foot IK's fade, the
// debug position marker and the model's bounds. The passes that draw run on
// the null GPU (their draws counted by the model's mesh drawer).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/env.h"
#include "graphics/render_state.h"
#include "kernel/dynamic_packet.h"
#include "kernel/string_hash.h"
#include "model_components/game_model_engine.h"
#include "model_components/model_component_env.h"
#include "model_components/model_scene_tree.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/kt_debug_position.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/model.h"
#include "model_components/model_pass_render.h"
#include "platform/gpu/gpu_context.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "support/job_server_fixture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace model_test {

namespace {

constexpr float kPi = 3.14159265358979f;

TEST(ModelEdge, WidthAndColourFollowTheDistanceCurve) {
  Op::ModelEdge edge(nullptr);
  const struct {
    float distance;
    float width;
  } cases[] = {{0.0f, 0.0006f}, {0.05f, 0.0006f}, {0.1f, 0.0006f}, {2.05f, 0.0023f},
               {4.0f, 0.004f},  {5.5f, 0.002f},   {7.0f, 0.0f},    {100.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    uint32_t colour = 0;
    float width = -1.0f;
    ASSERT_TRUE(edge.Evaluate(c.distance, &colour, &width));
    EXPECT_NEAR(width, c.width, 1e-6f);
    EXPECT_EQ(colour, 0xFF141414u);
  }
  // Colours blend byte by byte, truncated: halfway from 20 to 220 is 120.
  edge.keys[0].distance = 0.0f;
  edge.keys[1].colour = 0xFFDCDCDCu;
  uint32_t colour = 0;
  float width = 0.0f;
  ASSERT_TRUE(edge.Evaluate(2.0f, &colour, &width));
  EXPECT_EQ(colour, 0xFF787878u);
  // Keys out of order: nothing to set.
  edge.keys[2].distance = 3.0f;
  EXPECT_FALSE(edge.Evaluate(2.05f, &colour, &width));
  edge.ResetToDefaults();
  EXPECT_TRUE(edge.Evaluate(2.05f, &colour, &width));
  EXPECT_EQ(colour, 0xFF141414u);
}

TEST(ModelEdge, ScreenDistanceScalesByHalfTheClampedFieldOfView) {
  const KtVector p = {0, 0, 10, 1}, q = {0, 0, 0, 1};
  EXPECT_FLOAT_EQ(Op::ModelEdge::GetScreenDistance(p, q, 45.0f, false), 10.0f);
  EXPECT_NEAR(Op::ModelEdge::GetScreenDistance(p, q, 45.0f, true), 10.0f * std::tan(22.5f * kPi / 180.0f), 1e-4f);
  // 120 degrees is clamped to 89.99: tan(44.995), not tan(60).
  EXPECT_NEAR(Op::ModelEdge::GetScreenDistance(p, q, 120.0f, true), 10.0f * std::tan(44.995f * kPi / 180.0f), 1e-3f);
  EXPECT_FLOAT_EQ(Op::ModelEdge::GetScreenDistance(q, q, 45.0f, true), 0.0f);
}

// Names of copies and toon textures go into fixed buffers: a long name is cut
// or refused, never written past the buffer.
TEST(ModelNames, CopyAndToonTextureNamesStayInTheirBuffers) {
  char name[256];
  const std::string long_name(400, 'q');
  EXPECT_TRUE(Op::Model::ToonTextureName("skin", name, sizeof(name)));
  EXPECT_STREQ(name, "toon_param_skin.bmp");
  EXPECT_FALSE(Op::Model::ToonTextureName("skin(copy)", name, sizeof(name)));
  EXPECT_FALSE(Op::Model::ToonTextureName(nullptr, name, sizeof(name)));  // "(unattached)"
  EXPECT_FALSE(Op::Model::ToonTextureName(long_name.c_str(), name, sizeof(name)));
  char small[20] = {};
  std::memset(small, 'x', sizeof(small));
  EXPECT_FALSE(Op::Model::ToonTextureName("skin", small, 16));
  EXPECT_EQ(small[16], 'x');  // untouched past the size given

  Op::ModelMaterial unattached;
  EXPECT_STREQ(Op::ComponentCopyName(Op::kComponentEdge, unattached, name, sizeof(name)), "(unattached)(Edge)");
  EXPECT_STREQ(Op::ComponentCopyName(Op::kComponentSilhouette, unattached, name, sizeof(name)),
               "(unattached)(Silhoette)");
  char cut[12];
  EXPECT_STREQ(Op::ComponentCopyName(Op::kComponentBloom, unattached, cut, sizeof(cut)), "(unattached");
}

// "SameTable": a count and that many names, in pairs; only names that end
// inside the attribute are read.
TEST(ModelShader, AliasTableReadsOnlyInsideItsAttribute) {
  auto value = [](int32_t count, const std::vector<std::string>& names, bool terminate_last) {
    std::vector<uint8_t> v(4);
    std::memcpy(v.data(), &count, 4);
    for (size_t i = 0; i < names.size(); ++i) {
      v.insert(v.end(), names[i].begin(), names[i].end());
      if (i + 1 < names.size() || terminate_last) v.push_back(0);
    }
    return v;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t entries;
  } cases[] = {
      {"two pairs", value(4, {"a", "b", "c", "d"}, true), 2},
      {"a count past its names", value(100, {"a", "b", "c", "d"}, true), 2},
      {"an odd name left over", value(3, {"a", "b", "c"}, true), 1},
      {"the last name unterminated", value(4, {"a", "b", "c", "d"}, false), 1},
      {"count 0", value(0, {"a", "b"}, true), 0},
      {"a negative count", value(-2, {"a", "b"}, true), 0},
      {"shorter than the count", std::vector<uint8_t>{1, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Op::ModelShaderAliasTable table = Op::ModelShaderAliasTable::Parse(c.bytes.data(), uint32_t(c.bytes.size()));
    EXPECT_EQ(table.GetCount(), c.entries);
  }
  const auto bytes = value(4, {"wanted", "used", "other", "used2"}, true);
  const auto table = Op::ModelShaderAliasTable::Parse(bytes.data(), uint32_t(bytes.size()));
  EXPECT_EQ(table.Lookup(KtStringHash("wanted")), KtStringHash("used"));
  EXPECT_EQ(table.Lookup(KtStringHash("other")), KtStringHash("used2"));
  EXPECT_EQ(table.Lookup(KtStringHash("used")), 0u);
  EXPECT_EQ(table.Lookup(0), 0u);
}

// Eight shader files are listed; a ninth is refused (it could never be
// removed again); a file is listed once; removing an unlisted one does nothing.
TEST(ModelShader, EightFilesAtMostEachOnce) {
  Op::Model model;
  Kt2ResourceFile files[9];
  for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(model.AddShaderFile(&files[i])) << i;
  EXPECT_FALSE(model.AddShaderFile(&files[3]));
  EXPECT_FALSE(model.AddShaderFile(&files[8]));
  EXPECT_EQ(model.GetShader().GetFileCount(), 8);
  EXPECT_FALSE(model.GetShader().RemoveFile(&files[8]));
  EXPECT_TRUE(model.GetShader().RemoveFile(&files[3]));
  EXPECT_EQ(model.GetShader().GetFileCount(), 7);
  EXPECT_TRUE(model.AddShaderFile(&files[8]));
  EXPECT_EQ(model.GetShader().GetFile(7), &files[8]);
}

TEST(ModelDrawHooks, BlendPresetsByGroupAndModeOnlyInsideTheTable) {
  const struct {
    int32_t group, mode;
    int32_t enable, source, destination, op;
  } rows[] = {
      {0, 0, 0, 4, 5, 0}, {0, 2, 1, 1, 1, 4},  // mask set 1
      {1, 2, 1, 4, 1, 4},                      // mask set 0 of an ordinary draw
      {2, 2, 1, 4, 1, 4},                      // mask set 0 of an HDR alpha-layer draw
      {2, 0, 1, 4, 5, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.group) + "/" + std::to_string(r.mode));
    const Op::ModelBlendPreset* row = Op::GetBlendPreset(r.group, r.mode);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->enable, r.enable);
    EXPECT_EQ(row->source, r.source);
    EXPECT_EQ(row->destination, r.destination);
    EXPECT_EQ(row->op, r.op);
  }
  EXPECT_FLOAT_EQ(Op::GetBlendPreset(2, 2)->factors[0], 0.5f);  // row 8, not row 5
  EXPECT_FLOAT_EQ(Op::GetBlendPreset(1, 2)->factors[0], 1.0f);
  // A stored blend mode outside 0-2 would read past the nine rows: refused.
  for (const int32_t mode : {-1, 3, 7, 1000}) {
    EXPECT_EQ(Op::GetBlendPreset(0, mode), nullptr) << mode;
    EXPECT_FALSE(Op::ApplyBlendPreset(nullptr, 2, mode)) << mode;
  }
  EXPECT_EQ(Op::GetBlendPreset(3, 0), nullptr);
  EXPECT_TRUE(Op::ApplyBlendPreset(nullptr, 1, 1));
}

TEST(ModelMonitor, BindsOnlyWithAMonitorManager) {
  Op::Model model;
  EXPECT_FALSE(model.GetMonitor().BindTexture(nullptr));
  Op::ModelMonitorManager::Create();
  Op::ModelMonitorManager* first = Op::ModelMonitorManager::GetInstance();
  Op::ModelMonitorManager::Create();  // a second create keeps the first
  EXPECT_EQ(Op::ModelMonitorManager::GetInstance(), first);
  EXPECT_TRUE(model.GetMonitor().BindTexture(nullptr));
  Op::ModelMonitorManager::Destroy();
  EXPECT_EQ(Op::ModelMonitorManager::GetInstance(), nullptr);
}

TEST(ModelFootIk, SmoothSwitchOffFadesOutInFourSteps) {
  Op::Model model;
  Op::ModelFootIk& ik = model.GetFootIk();
  ik.SetMode(1, false);
  EXPECT_TRUE(model.IsFootIkEnabled());
  ik.SetMode(0, true);
  EXPECT_EQ(ik.mode, 0);
  EXPECT_EQ(ik.blend_in, 0);
  const float expected[] = {0.7f, 0.4f, 0.1f, 0.0f};
  for (const float b : expected) {
    ik.UpdateBlend();
    EXPECT_NEAR(ik.blend, b, 1e-6f);
  }
  ik.SetMode(1, true);  // from 0: back on, fading in
  EXPECT_EQ(ik.blend_in, 1);
  ik.UpdateBlend();
  EXPECT_NEAR(ik.blend, 0.3f, 1e-6f);
  // A model without a skeleton makes no IK; the steps do nothing.
  ik.Create();
  EXPECT_EQ(ik.GetIk(), nullptr);
  model.ComputeAndSolveFootIk();
  model.ApplyFootIk();
}

TEST(KtDebugPosition, StartsAtZeroAndTheOrigin) {
  KtDebugPosition marker(255);
  EXPECT_EQ(marker.GetFlags(), 0u);
  EXPECT_EQ(marker.IsModeBit6Set(), 0u);
  EXPECT_EQ(marker.GetBufferSelector(), 0u);
  KtVector p = {9, 9, 9, 9};
  marker.GetPosition(&p);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.z, 0.0f);
  EXPECT_EQ(p.w, 1.0f);
  EXPECT_EQ(marker.NextBuffer(), 2);  // no buffer's bit set
  marker.SetFlags(0x2);
  EXPECT_EQ(marker.NextBuffer(), 0);  // selector 0 -> 1, bit 1 set
  EXPECT_EQ(marker.GetBufferSelector(), 1u);
  marker.ClearFlags(0x2);
  EXPECT_EQ(marker.GetFlags(), 0u);
}

TEST(Model, EmptyModelHasNoBoundsAndIgnoresEdgeChangeTypeMinusOne) {
  Op::Model model;
  KtVector lo = {5, 5, 5, 5}, hi = {5, 5, 5, 5};
  EXPECT_FALSE(model.GetBounds(&lo, &hi));
  EXPECT_EQ(lo.x, 0.0f);
  EXPECT_EQ(lo.w, 1.0f);
  EXPECT_EQ(hi.z, 0.0f);
  EXPECT_EQ(hi.w, 1.0f);
  model.SetEdgeChangeType(-1, true);
  EXPECT_EQ(model.GetDrawSlotCount(), Op::Model::kDrawSlots);
}

// Passes drawn on the null GPU, counted by the model's drawer.
class ModelPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("ModelPass", platform::GpuBackendKind::kNull));
    std::string error;
    const char* description = R"(material grey color 0.7 0.7 0.7
material water color 0.1 0.5 0.6
mesh ball sphere 0.5 12 material grey
mesh sea plane 2 2 material water group sea
node root
node ball parent root mesh ball
node water parent root mesh sea
node-attribute root Op2EdgeWriting 1
node-attribute ball Op2EdgeWriting 1
)";
    ASSERT_TRUE(BuildModelFromDescription(description, "", nullptr, &images_, &error)) << error;
    ASSERT_TRUE(Kt2ResourceFile::Load(&file_, images_.srd.data(), images_.srd.size(), images_.srdi.data(),
                                      images_.srdi.size(), images_.srdv.data(), images_.srdv.size(),
                                      Kt2ResourceFactory::GetInstance()));
    ASSERT_EQ(model_.AddResourceFile(&file_, nullptr, 0), 1);
    model_.Rebuild();
  }
  void TearDown() override {
    engine_.Stop();
  }
  // Draws of pass kind `kind` in one frame of `pass`.
  uint32_t Draws(Op::ModelPass pass, int32_t kind) {
    Op::ModelPassRender draw(model_, pass);
    draw.Prepare();
    Kt2ModelRenderView view;
    view.width = view.height = 16;
    view.has_eye = view.has_target = true;
    view.eye[2] = -3.0f;
    view.draw = &draw;
    std::vector<uint8_t> rgba;
    std::string error;
    const uint32_t before = model_.GetDrawer().GetPassDrawCount(kind);
    EXPECT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model_, view, &rgba, &error)) << error;
    return model_.GetDrawer().GetPassDrawCount(kind) - before;
  }

  GameModelEngine engine_;
  SrdImages images_;
  Kt2ResourceFile file_;
  Op::Model model_;
};

TEST_F(ModelPassTest, CopiesCarryThePassShadersAndNames) {
  const Op::ModelMaterial* grey = dynamic_cast<Op::ModelMaterial*>(model_.FindMaterial(KtStringHash("grey")));
  ASSERT_NE(grey, nullptr);
  const struct {
    uint32_t k;
    const char* name;
    uint32_t flags;
  } copies[] = {{Op::kComponentEdge, "grey(Edge)", 0x100000},
                {Op::kComponentSilhouette, "grey(Silhoette)", 0x400000},
                {Op::kComponentOffscreen, "grey(Offscreen)", 0x800000},
                {Op::kComponentConcentration, "grey(Concentration)", 0x2000010}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.name);
    const Op::ModelMaterial* copy = model_.GetComponentCopy(grey, c.k);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, model_.FindMaterial(KtStringHash(c.name)));
    EXPECT_EQ(copy->GetFlags() & c.flags, c.flags);
    EXPECT_NE(copy->GetVertexShader(1), nullptr);
  }
  // Concentration draws in mask set 1 only.
  EXPECT_EQ(model_.GetComponentCopy(grey, Op::kComponentConcentration)->GetVertexShader(0), nullptr);
  // No "AOColor" attribute: the AO pass is not used.
  EXPECT_EQ(model_.GetAOColor().used, 0);
}

// A pass's draw slot is its index plus the group offset; one at or past the
// model's nine slots is refused (nothing drawn) instead of reading past the
// meshes' slot tables.
TEST_F(ModelPassTest, DrawSlotPastTheCountDrawsNothing) {
  EXPECT_EQ(Draws(Op::ModelPass::kEdge, 2), 1u);
  for (const int32_t offset : {7, 100, -3}) {
    SCOPED_TRACE(offset);
    model_.SetShadowGroup(offset);
    EXPECT_EQ(Draws(Op::ModelPass::kEdge, 2), 0u);
    EXPECT_EQ(model_.GetCurrentDrawSlot(), 0u);
  }
  model_.SetShadowGroup(0);
  EXPECT_EQ(Draws(Op::ModelPass::kEdge, 2), 1u);
  // The engine's own slot check: a slot past the meshes' tables draws nothing.
  model_.SetDrawSlot(Op::Model::kDrawSlots);
  const uint32_t before = model_.GetDrawer().GetDrawCount();
  EXPECT_EQ(Draws(Op::ModelPass::kColour, 0), 0u);
  EXPECT_EQ(model_.GetDrawer().GetDrawCount(), before);
  model_.SetDrawSlot(0);
}

TEST_F(ModelPassTest, SeaPassShowsTheSeaNodeAloneAndPutsTheMasksBack) {
  Kt2ModelScene* scene = model_.GetModelScene();
  const int32_t sea = model_.GetSea().GetNodeIndex();
  ASSERT_GE(sea, 0);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 0), 0u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 1), 0u);
  Op::ModelDrawParams params;
  model_.FillDrawParams(&params, false, nullptr);
  EXPECT_EQ(model_.GetSea().BeginPass(&params), 1);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 1), 1u);
  EXPECT_NE(params.pass_flags & Op::ModelDrawParams::kSea, 0u);
  model_.GetSea().EndPass();
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 1), 0u);
  // Parameters that already carry the sea flag: no mask change, 1.
  EXPECT_EQ(model_.GetSea().BeginPass(&params), 1);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 1), 0u);
  model_.GetSea().enabled = 0;
  EXPECT_EQ(model_.GetSea().BeginPass(&params), 0);
  model_.GetSea().enabled = 1;
  // Drawn: the colour pass leaves the sea out, the sea pass adds it.
  const uint32_t colour = Draws(Op::ModelPass::kColour, 0);
  EXPECT_EQ(colour, 1u);
  // The colour pass (the ball), then the sea pass: the sea and the ball (its
  // group is "default", not the empty-named group the pass hides).
  EXPECT_EQ(Draws(Op::ModelPass::kSea, 0), 3u);
  EXPECT_EQ(scene->GetNodeMask(uint32_t(sea), 1), 0u);
}

// With a job server running (the process's, kept for the tests after this
// one) the frame still holds the model's draws, and the model still asks for
// draw jobs afterwards.
TEST_F(ModelPassTest, AJobServerLeavesTheDrawsInTheFrame) {
  ASSERT_NE(EnsureTestJobServer(), nullptr);
  EXPECT_EQ(Draws(Op::ModelPass::kEdge, 2), 1u);
  EXPECT_NE(model_.GetOptions() & Kt2Model::kOptionDrawJobs, 0u);
}

TEST_F(ModelPassTest, SilhouetteTakesTheModelsPlace) {
  EXPECT_EQ(Draws(Op::ModelPass::kSilhouette, 4), 1u);
  // Still shown: the ordinary draw draws nothing.
  EXPECT_EQ(Draws(Op::ModelPass::kColour, 0), 0u);
  model_.GetSilhouette().visible[0] = model_.GetSilhouette().visible[1] = 0;
  EXPECT_EQ(Draws(Op::ModelPass::kColour, 0), 1u);
}

}  // namespace

namespace {

// The set-up fills a game model from a pack as the world does: the model
// file, the shader file, the full set-up with the components' copies.
TEST_F(ModelPassTest, SetUpFromAPackMakesTheCopies) {
  Op::Model model;
  Op::ModelResourceSetupPack pack;
  pack.SetEntry(Op::ModelResourceSetupPack::kModel, &file_);
  pack.SetEntry(Op::ModelResourceSetupPack::kShader, &file_);
  using Setuper = Op::ModelResourceSetuper;
  // A reset pack asks for the animation too.
  EXPECT_EQ(Setuper().SetUp(&model, pack),
            Setuper::kStepModel | Setuper::kStepShader | Setuper::kStepRebuild | Setuper::kStepAnimation);
  EXPECT_EQ(model.GetShader().GetFileCount(), 1);
  const auto* grey = dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash("grey")));
  ASSERT_NE(grey, nullptr);
  EXPECT_NE(model.GetComponentCopy(grey, Op::kComponentEdge), nullptr);
  EXPECT_EQ(model.GetSea().GetNodeIndex(), model_.GetSea().GetNodeIndex());
  // A second rebuild finds the same copies again.
  const Op::ModelMaterial* edge = model.GetComponentCopy(grey, Op::kComponentEdge);
  model.Rebuild();
  EXPECT_EQ(model.GetComponentCopy(grey, Op::kComponentEdge), edge);
  EXPECT_NE(edge->GetVertexShader(1), nullptr);
}

}  // namespace

namespace {

// The hooks' writes into a recording environment: the constants they set and
// the blend row they choose.
class ModelHookTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.BeginFrame(); }
  void TearDown() override { env_.EndFrame(); }
  // The float4 held by constant `name`; false when none is set.
  bool Read(const char* name, float out[4]) {
    const int32_t id = Op::ConstantId(name);
    const KtRenderState* state = env_.state();
    if (id <= 0 || state == nullptr || state->constants[id] == nullptr) return false;
    for (int32_t i = 0; i < 4; ++i) out[i] = state->constants[id]->values[i];
    return true;
  }
  uint8_t FixedByte(int32_t i) const { return env_.state()->pipeline->fixed->bytes[i]; }

  KtDynamicPacketServer pool_{1 << 20};
  KtDynamicPacket packet_{"hooks", 1 << 16};
  KtEnv env_{"hooks", &packet_};
  Op::Model model_;
};

TEST_F(ModelHookTest, HemisphereLightColoursScaledByTheIntensity) {
  Op::ModelHsl& hsl = model_.GetHsl();
  float v[4];
  hsl.SetConstants(&env_);  // not needed: nothing written
  EXPECT_FALSE(Read("hemisphereLightSkyColor", v));
  hsl.needed = 1;
  hsl.intensity = 0.5f;
  hsl.SetConstants(&env_);
  ASSERT_TRUE(Read("hemisphereLightSkyColor", v));
  EXPECT_FLOAT_EQ(v[0], 0.5f);
  EXPECT_FLOAT_EQ(v[3], 0.5f);  // all four components scaled
  ASSERT_TRUE(Read("hemisphereLightGroundColor", v));
  EXPECT_FLOAT_EQ(v[1], 0.15f);
  hsl.enabled = 0;
  hsl.SetConstants(&env_);
  ASSERT_TRUE(Read("hemisphereLightSkyColor", v));
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
}

// A node of blend mode 2 in the colour pass: row 8 in mask set 0 of an HDR
// alpha-layer draw, row 5 in mask set 0 of another, row 2 in mask set 1; a
// stored mode of 5 leaves the blend as the material set it.
TEST_F(ModelHookTest, ColourPassBlendRowsByMaskSetAndHdrFlag) {
  Op::ModelMaterial material;
  Op::ModelNodeRecord node{};
  node.blend_mode = 2;
  Kt2ModelDrawMatrices matrices{};
  for (int32_t i = 0; i < 4; ++i) matrices.world.m[i][i] = 1.0f;
  Op::ModelDrawParams params;
  const struct {
    int32_t hdr, mask_set;
    uint8_t factors, op;
  } cases[] = {{1, 0, 0x14, 4}, {0, 0, 0x14, 4}, {0, 1, 0x11, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hdr) + "/" + std::to_string(c.mask_set));
    params.hdr = c.hdr;
    env_.PushState();
    EXPECT_TRUE(model_.GetDrawer().ApplyMeshHook(&env_, material, &node, matrices, params, c.mask_set));
    EXPECT_EQ(FixedByte(2), c.factors);  // colour source / destination
    EXPECT_EQ(FixedByte(6) & 0xF, c.op);
    env_.PopState();
  }
  // Rows 5 and 8 differ in their (unused) floats only; the first float tells them apart.
  EXPECT_FLOAT_EQ(Op::GetBlendPreset(params.hdr + 1, 2)->factors[0], 1.0f);
  EXPECT_FLOAT_EQ(Op::GetBlendPreset(2, 2)->factors[0], 0.5f);
  node.blend_mode = 5;
  env_.PushState();
  env_.SetBlendFactor(2, 3, 0, 1);
  EXPECT_TRUE(model_.GetDrawer().ApplyMeshHook(&env_, material, &node, matrices, params, 0));
  EXPECT_EQ(FixedByte(2), 0x32);
  env_.PopState();
  float up[4];
  ASSERT_TRUE(Read("upDirView", up));
  EXPECT_FLOAT_EQ(up[1], 1.0f);
}

}  // namespace

}  // namespace model_test
