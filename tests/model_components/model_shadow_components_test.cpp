// The game model's shadow and projection-map components on the null GPU:
// which materials get a shadow copy and what the colour pass then draws, the
// shadow-depth pass over the casting nodes and the server's caster list, the
// projection map's pass and its per-node constants; and the sea renderer,
// which draws the listed models' seas with the frame's reflections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model_offscreen_render.h"
#include "model/light_module.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model_components/game_model_engine.h"
#include "model_components/model.h"
#include "model_components/model_component_env.h"
#include "model_components/model_pass_render.h"
#include "model_components/model_scene_tree.h"
#include "model_components/model_sea_renderer.h"
#include "model_components/light_manager.h"
#include "model_components/light_manager_list.h"
#include "model_components/model_light_components.h"
#include "model_components/shadow_server.h"
#include "resource/game_shader_set.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/texture.h"
#include "support/render_engine.h"
#include "writers/model_description.h"

namespace {

class ModelShadowComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start("ModelShadow", platform::GpuBackendKind::kNull));
    LightModuleSoftInit();
  }
  void TearDown() override {
    LightModuleSoftFinal();
    engine_.Stop();
  }
  // A ball and a crate of their own materials, and a sea plane, with the
  // node attributes given.
  void Load(Op::Model& model, const std::string& attributes) {
    const std::string description = R"(material grey color 0.7 0.7 0.7
material wood color 0.6 0.4 0.2
material water color 0.1 0.5 0.6
mesh ball sphere 0.5 12 material grey
mesh crate box 1 1 1 material wood
mesh sea plane 2 2 material water group sea
node root
node ball parent root mesh ball
node crate parent root mesh crate
node water parent root mesh sea
)" + attributes;
    std::string error;
    // A file per model: the models of a table's rows outlive their row.
    SrdImages& images = *images_.emplace_back(std::make_unique<SrdImages>());
    Kt2ResourceFile& file = *files_.emplace_back(std::make_unique<Kt2ResourceFile>());
    ASSERT_TRUE(BuildModelFromDescription(description.c_str(), "", nullptr, &images, &error)) << error;
    ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), images.srdi.data(),
                                      images.srdi.size(), images.srdv.data(), images.srdv.size(),
                                      Kt2ResourceFactory::GetInstance()));
    ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
    model.Rebuild();
  }
  // Draws of pass kind `kind` in one frame of `pass`.
  uint32_t Draws(Op::Model& model, Op::ModelPass pass, int32_t kind) {
    Op::ModelPassRender draw(model, pass);
    draw.Prepare();
    Kt2ModelRenderView view;
    view.width = view.height = 16;
    view.has_eye = view.has_target = true;
    view.eye[2] = -4.0f;
    view.draw = &draw;
    std::vector<uint8_t> rgba;
    std::string error;
    const uint32_t before = model.GetDrawer().GetPassDrawCount(kind);
    EXPECT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), model, view, &rgba, &error)) << error;
    return model.GetDrawer().GetPassDrawCount(kind) - before;
  }
  Op::ModelMaterial* Material(Op::Model& model, const char* name) {
    return dynamic_cast<Op::ModelMaterial*>(model.FindMaterial(KtStringHash(name)));
  }

  GameModelEngine engine_;
  std::vector<std::unique_ptr<SrdImages>> images_;
  std::vector<std::unique_ptr<Kt2ResourceFile>> files_;
};

// A receiving node's material gets one shadow copy, entry 0 of its draw-slot
// table, which the colour pass then draws; other materials keep themselves.
// A disabled component makes none.
TEST_F(ModelShadowComponentsTest, ReceiversDrawTheirShadowCopyInTheColourPass) {
  const struct {
    const char* attributes;
    bool enabled;
    bool grey, wood;  // which materials have a shadow copy
  } cases[] = {
      {"", true, false, false},
      {"node-attribute ball OpbbShadowReceiver 1\n", true, true, false},
      {"node-attribute ball OpbbShadowReceiver 1\nnode-attribute crate OpbbShadowReceiver 1\n", true, true, true},
      {"node-attribute ball OpbbShadowReceiver 1\n", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    Op::Model model;
    model.GetShadowReceive().SetEnabled(c.enabled ? 1 : 0);
    Load(model, c.attributes);
    for (const char* name : {"grey", "wood"}) {
      const bool wanted = std::string(name) == "grey" ? c.grey : c.wood;
      Op::ModelMaterial* material = Material(model, name);
      ASSERT_NE(material, nullptr);
      Op::ModelMaterial* copy = material->GetShadowCopy();
      EXPECT_EQ(copy != nullptr, wanted) << name;
      EXPECT_EQ(model.GetComponentCopy(material, 0), wanted ? copy : material) << name;
      if (copy == nullptr) continue;
      EXPECT_EQ(copy, model.FindMaterial(KtStringHash((std::string(name) + "(Shadow)").c_str())));
      EXPECT_TRUE(copy->HasFlag(Op::ModelMaterial::kShadowCopy));
      EXPECT_EQ(copy->GetBaseMaterial(), material);
      // A shadow copy is its own.
      EXPECT_EQ(model.GetShadowReceive().PrepareMaterial(model, copy, nullptr, nullptr), nullptr);
      Op::ModelNodeRecord receiver{};
      receiver.flags = Op::ModelNodeRecord::kShadowReceiver;
      EXPECT_EQ(model.GetShadowReceive().PrepareMaterial(model, copy, &receiver, nullptr), copy);
      EXPECT_EQ(model.GetShadowReceive().PrepareMaterial(model, material, &receiver, nullptr), copy);
    }
    // The ball and the crate either way (the sea has its own pass).
    EXPECT_EQ(Draws(model, Op::ModelPass::kColour, 0), 2u);
  }
}

// The shadow-depth pass draws the casting nodes alone (1 cast and drawn, 2
// cast only), and the shadow server lists the model only while a node casts.
// (The walk leaves out the subtree of a node the pass's filter leaves out:
// the root casts too, as the edge's root writes edges.)
TEST_F(ModelShadowComponentsTest, ShadowDepthDrawsTheCastersAndListsTheModel) {
  const struct {
    const char* attributes;
    int32_t has_casters;
    uint32_t depth_draws, colour_draws;
  } cases[] = {
      {"", 0, 0, 2},
      {"node-attribute root OpbbShadowCaster 1\nnode-attribute ball OpbbShadowCaster 1\n", 1, 1, 2},
      {"node-attribute root OpbbShadowCaster 1\nnode-attribute ball OpbbShadowCaster 1\n"
       "node-attribute crate OpbbShadowCaster 2\n",
       1, 2, 1},
  };
  ASSERT_NE(Op::ShadowServer::Create(0.5f, 40.0f, 60.0f, 2), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    Op::Model model;
    Load(model, c.attributes);
    EXPECT_EQ(model.GetShadowDepth().HasCasters(0, 0), c.has_casters);
    Op::ShadowServer* server = Op::ShadowServer::GetInstance();
    server->AddCaster(&model.GetShadowDepth(), 0);
    EXPECT_EQ(server->GetCasterCount(), c.has_casters);
    server->ClearCasters();
    const uint32_t filter = model.GetFilter();
    EXPECT_EQ(Draws(model, Op::ModelPass::kShadowDepth, 1), c.depth_draws);
    EXPECT_EQ(Draws(model, Op::ModelPass::kColour, 0), c.colour_draws);
    // The pass puts the filter, the slot and the pass kind back.
    EXPECT_EQ(model.GetFilter(), filter);
    EXPECT_EQ(model.GetCurrentDrawSlot(), 0u);
    EXPECT_EQ(model.GetDrawWord(Op::ModelAbstract::kPassKindWord), 0u);
    EXPECT_EQ(model.GetShadowDepth().drawing, 0);
  }
  Op::ShadowServer::Destroy();
}

// The shadow group moves the depth pass's slot with the edge's; the AO-only
// group puts it back to 0.
TEST_F(ModelShadowComponentsTest, ShadowGroupMovesTheDepthSlot) {
  Op::Model model;
  Load(model, "node-attribute root OpbbShadowCaster 1\nnode-attribute ball OpbbShadowCaster 1\n");
  model.SetShadowGroup(100);
  EXPECT_EQ(model.GetShadowDepth().GetGroupOffset(), 100);
  EXPECT_EQ(Draws(model, Op::ModelPass::kShadowDepth, 1), 0u);
  EXPECT_EQ(model.SetAOColorGroupOnly(3), 0);
  EXPECT_EQ(model.GetShadowDepth().GetGroupOffset(), 0);
  EXPECT_EQ(Draws(model, Op::ModelPass::kShadowDepth, 1), 1u);
}

// The projection map draws only enabled and with a texture; each of its
// draws carries node x view-projection; a projection-map copy binds its
// first texture to slot 1.
TEST_F(ModelShadowComponentsTest, ProjectionMapPassAndNodeConstants) {
  Op::Model model;
  Load(model, "");
  Op::ModelProjectionMap& map = model.GetProjectionMap();
  EXPECT_EQ(Draws(model, Op::ModelPass::kColour, 8), 0u);
  // Prepare switches it on with a texture: the ball and the crate.
  EXPECT_EQ(Draws(model, Op::ModelPass::kProjectionMap, 8), 2u);
  map.texture = nullptr;
  EXPECT_EQ(Draws(model, Op::ModelPass::kColour, 8), 0u);
  EXPECT_EQ(map.drawing, 0);
  EXPECT_EQ(model.GetCurrentDrawSlot(), 0u);
  EXPECT_EQ(model.GetComponentCopy(Material(model, "grey"), Op::kComponentProjectionMap),
            model.FindMaterial(KtStringHash("grey(ProjectionMap)")));

  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"projection", 1 << 16};
  KtEnv env{"projection", &packet};
  env.BeginFrame();
  const int32_t id = Op::ConstantId("_kt_world_view_projection_matrix");
  ASSERT_GT(id, 0);
  env.UpdateViewProjection();
  const KtMatrix view_projection = env.camera()->matrices[kKtCameraViewProjection];
  KtMatrix node;
  MatrixIdentity(&node);
  node.m[3][0] = 2.0f, node.m[3][1] = -1.0f, node.m[3][2] = 5.0f;
  KtMatrix wanted;
  MatrixMultiply(&wanted, &node, &view_projection);
  const struct {
    const KtMatrix* node;
    const KtMatrix& value;
  } cases[] = {{&node, wanted}, {nullptr, view_projection}};
  for (const auto& c : cases) {
    map.SetNodeMatrix(&env, c.node);
    const KtConstantRecord* value = env.state()->constants[id];
    ASSERT_NE(value, nullptr);
    for (int32_t k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(value->values[k], (&c.value.m[0][0])[k]) << k;
  }
  env.EndFrame();
}

// In the colour pass a receiving node's "shadow_matrix0/1" take its world
// space to each cascade's light (world x the block's light matrix); a block
// without light matrices or a node that receives nothing sets none.
TEST_F(ModelShadowComponentsTest, ColourPassGivesReceiversTheirCascadeMatrices) {
  Op::Model model;
  Load(model, "node-attribute ball OpbbShadowReceiver 1\n");
  ASSERT_NE(Op::ShadowServer::Create(0.5f, 40.0f, 60.0f, 2), nullptr);
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"receive", 1 << 16};
  KtEnv env{"receive", &packet};
  env.BeginFrame();
  const int32_t ids[2] = {Op::ConstantId("shadow_matrix0"), Op::ConstantId("shadow_matrix1")};
  Kt2ModelDrawMatrices matrices{};
  MatrixIdentity(&matrices.world);
  matrices.world.m[3][0] = 1.0f;
  Op::ModelDrawParams params;
  model.FillDrawParams(&params, false, nullptr);
  for (int32_t i = 0; i < 2; ++i) {
    MatrixIdentity(&params.light_matrices[i]);
    params.light_matrices[i].m[0][0] = float(i + 2);  // x scaled by 2, then 3
  }
  Op::ModelNodeRecord receiver{}, other{};
  receiver.flags = Op::ModelNodeRecord::kShadowReceiver;
  const struct {
    const Op::ModelNodeRecord* node;
    bool light_matrices;
    bool set;
  } cases[] = {{&other, true, false}, {&receiver, false, false}, {&receiver, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "receives " << (c.node == &receiver) << ", matrices " << c.light_matrices);
    env.PushState();
    for (int32_t id : ids) env.current_state()->SetConstant(id, nullptr);
    params.pass_flags = c.light_matrices ? uint32_t(Op::ModelDrawParams::kLightMatrices) : 0u;
    model.GetDrawer().ApplyMeshHook(&env, *Material(model, "grey"), c.node, matrices, params, 1);
    for (int32_t i = 0; i < 2; ++i) {
      const KtConstantRecord* value = env.state()->constants[ids[i]];
      ASSERT_EQ(value != nullptr, c.set) << i;
      // The world's move of 1 in x comes out scaled by the cascade's light.
      if (value != nullptr) {
        EXPECT_FLOAT_EQ(value->values[12], float(i + 2)) << i;
      }
    }
    env.PopState();
  }
  env.EndFrame();
  Op::ShadowServer::Destroy();
}

// Each listed model once; a draw gives every listed model the reflections
// and draws its sea, which binds them to slots 5 and 6 in mask set 1.
TEST_F(ModelShadowComponentsTest, SeaRendererDrawsTheListedSeasWithTheReflections) {
  Op::Model first, second;
  Load(first, "");
  Load(second, "");
  Op::ModelSeaRenderer seas;
  EXPECT_TRUE(seas.Add(&first));
  EXPECT_FALSE(seas.Add(&first));
  EXPECT_FALSE(seas.Add(nullptr));
  EXPECT_TRUE(seas.Add(&second));
  EXPECT_EQ(seas.GetCount(), 2);
  Kt2Texture second_reflection;  // no picture: bound, never sampled
  const void* reflections[2] = {Kt2ModelShaders::GetDummyTexture(), &second_reflection};

  // The renderer's draw in a frame of the first model's picture.
  struct SeaDraw : Kt2IModelRenderDraw {
    Op::ModelSeaRenderer* seas;
    const void* const* reflections;
    void Draw(KtEnv& env, Kt2Model&, int32_t mask_set) override {
      if (mask_set == 1) seas->Draw(&env, reflections[0], reflections[1]);
    }
  } draw;
  draw.seas = &seas;
  draw.reflections = reflections;
  Kt2ModelRenderView view;
  view.width = view.height = 16;
  view.has_eye = view.has_target = true;
  view.eye[2] = -4.0f;
  view.draw = &draw;
  std::vector<uint8_t> rgba;
  std::string error;
  const uint32_t before[1] = {first.GetDrawer().GetDrawCount()};
  ASSERT_TRUE(Kt2ModelRenderOffscreen(engine_.server(), first, view, &rgba, &error)) << error;
  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"seas", 1 << 16};
  KtEnv env{"seas", &packet};
  env.BeginFrame();
  for (Op::Model* model : {&first, &second}) {
    EXPECT_EQ(model->GetSea().GetReflectionTexture(0), reflections[0]);
    EXPECT_EQ(model->GetSea().GetReflectionTexture(1), reflections[1]);
  }
  // The picture's model drew its sea (the second one is not set up for the
  // picture's camera: it only took the textures).
  EXPECT_GT(first.GetDrawer().GetDrawCount(), before[0]);
  // The binding in the sea pass's mask set 1 only.
  Op::ModelDrawParams params;
  first.FillDrawParams(&params, false, nullptr);
  params.pass_flags = Op::ModelDrawParams::kSea;
  for (int32_t mask_set : {0, 1}) {
    env.PushState();
    for (int32_t slot : {5, 6}) env.SetTexture(slot, nullptr);
    first.GetDrawer().ApplyMaterialHook(&env, *Material(first, "water"), params, mask_set);
    for (int32_t i = 0; i < 2; ++i) {
      const KtTextureSlot* slot = env.state()->pipeline->textures[5 + i];
      const void* bound = slot != nullptr ? slot->texture : nullptr;
      EXPECT_EQ(bound, mask_set == 1 ? reflections[i] : nullptr) << "mask set " << mask_set << ", slot " << 5 + i;
    }
    env.PopState();
  }
  env.EndFrame();
  seas.Clear();
  EXPECT_EQ(seas.GetCount(), 0);
}

// A point-lit material's draw writes the current manager's lights nearest
// its box into its slots (two here), strongest first, and leaves the others;
// a material without the enable attribute takes four.
TEST_F(ModelShadowComponentsTest, PointLitMaterialsTakeTheirLightsSlots) {
  Op::Model model;
  Load(model, "attribute grey OpEnableFlag 16 2 0\n");
  const Op::ModelMaterial* grey = Material(model, "grey");
  const Op::ModelMaterial* wood = Material(model, "wood");
  ASSERT_EQ(grey->GetPointLightCount(), 2);
  Op::Light::CreateManagerList();
  KtTask root(static_cast<KtTask*>(nullptr), "lights");
  auto* manager = new Op::Light::Manager(&root);
  manager->SetBounds(KtVector{-20, -20, -20, 1}, KtVector{20, 20, 20, 1}, 4, 4, 4);
  Op::Light::AddManager(manager);
  for (uint32_t i = 0; i < 3; ++i) {
    Op::Light::LightRecord r{};
    r.color = KtVector{3.0f - float(i), 0, 0, 1};
    r.attenuation = KtVector{1, 0, 0.001f, 0};
    r.kind = Op::Light::kLightPoint;
    r.intensity = 1.0f;
    r.position = KtVector{float(i), 0, 0, 1};
    r.range = 4.0f;
    r.range_freeze = 1;
    r.cut_off = 0.1f;
    r.priority = 3 - i;
    r.animation = -1;
    ASSERT_NE(manager->AddRecordCopy(&r, 0, nullptr, -1), 0u);
  }
  manager->PrePhase2();
  manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightPoint), [](Op::Light::Node* n) { n->PostPhase2(); });
  manager->PostPhase2();

  KtDynamicPacketServer pool{1 << 20};
  KtDynamicPacket packet{"points", 1 << 16};
  KtEnv env{"points", &packet};
  env.BeginFrame();
  env.UpdateViewProjection();
  const int32_t colours[3] = {Op::ConstantId("pointLight0Color"), Op::ConstantId("pointLight1Color"),
                              Op::ConstantId("pointLight2Color")};
  const KtVector lo{-1, -1, -1, 1}, hi{1, 1, 1, 1};
  EXPECT_EQ(Op::SetMaterialPointLightConstants(&env, *grey, lo, hi, nullptr), 2);
  for (int32_t s = 0; s < 2; ++s) {
    ASSERT_NE(env.state()->constants[colours[s]], nullptr) << s;
    EXPECT_GT(env.state()->constants[colours[s]]->values[0], 0.0f) << s;
  }
  EXPECT_GT(env.state()->constants[colours[0]]->values[0], env.state()->constants[colours[1]]->values[0]);
  EXPECT_EQ(env.state()->constants[colours[2]], nullptr);
  // Without the attribute a material takes the default four slots: the third light too.
  EXPECT_EQ(Op::SetMaterialPointLightConstants(&env, *wood, lo, hi, nullptr), 4);
  ASSERT_NE(env.state()->constants[colours[2]], nullptr);
  EXPECT_GT(env.state()->constants[colours[2]]->values[0], 0.0f);
  env.EndFrame();
  manager->DestroyNow();
  Op::Light::DestroyManagerList();
}

}  // namespace
