// Particle roots drawn on the null GPU: one instanced command of quads per
// root with the particle records, corners, colours, shaders, blend and
// constants it records (each quad put together here as the vertex shader
// does: position + size x corner direction); quads
// turned to the current view's camera; the conditions that record nothing;
// and the screen composition drawing particles only in passes 2 and 17.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flash/game_flash_draw_services.h"
#include "flash/game_particle_manager.h"
#include "flash/game_particle_root.h"
#include "flash/game_screen_manager.h"
#include "flash_draw_fixture.h"
#include "graphics/camera_block.h"
#include "kernel/random.h"
#include "kernel/task_server.h"
#include "support/resident_fixture.h"
#include "writers/particle_picture.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace {

constexpr int32_t kQuadList = 7;

// Vertex v of the command's quads as the particle vertex shader makes it:
// x, y, z, packed colour, u, v of corner v % 4 of particle v / 4.
std::vector<float> QuadVertex(const KtDrawCommand* c, int v) {
  const KtVertexStream* corners = c->pipeline->streams[0];
  const KtVertexStream* records = c->pipeline->streams[1];
  float corner[5], record[5];
  std::memcpy(corner, static_cast<const uint8_t*>(corners->data) + size_t(v % 4) * corners->stride, 20);
  std::memcpy(record, static_cast<const uint8_t*>(records->data) + size_t(v / 4) * records->stride, 20);
  const float size = record[3];
  return {record[0] + size * corner[0], record[1] + size * corner[1], record[2] + size * corner[2],
          record[4],                    corner[3],                    corner[4]};
}

uint32_t QuadColor(const KtDrawCommand* c, int v) {
  uint32_t packed;
  std::memcpy(&packed, &QuadVertex(c, v)[3], 4);
  return packed;
}

// View 2 with a stencil, the camera yaw the draw asks for, and which camera it asked about.
struct ViewTwo : GameFlashDrawServices {
  float yaw = 0.0f;
  int32_t asked = -1;
  int32_t GetCurrentViewIndex() override { return 2; }
  int32_t GetViewStencilSwitch(int32_t view) override { return view == 2; }
  int32_t GetViewStencilReference(int32_t view) override { return view == 2 ? 0x40 : 0; }
  float GetCameraYaw(int32_t view) override {
    asked = view;
    return yaw;
  }
};

class GameParticleDrawTest : public FlashDrawFixture {
 protected:
  void SetUp() override {
    FlashDrawFixture::SetUp();
    SeedRandom(3);
    env_.SetProjection(60.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    KtMatrix identity{};
    for (int32_t i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
    env_.SetViewMatrix(identity, nullptr);
  }
  void TearDown() override {
    GameSetFlashDrawServices(nullptr);
    FlashDrawFixture::TearDown();
  }

  // A shown root whose `count` particles stand at (i, 0, 0) with size 2, fully faded in.
  std::unique_ptr<GameParticleRoot> Root(int32_t count, int32_t capacity = 8) {
    auto root = std::make_unique<GameParticleRoot>(capacity, "drawn", 0);
    root->active = root->visible = 1;
    root->sphere_radius = 0.0f;
    root->velocity = KtVector{0.0f, 0.0f, 0.0f, 1.0f};
    root->size_variance = 0.0f;
    root->size = 2.0f;
    root->life = 1000.0f;
    root->life_variance = 0.0f;
    root->emission_on = 0;
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    std::copy(color, color + 4, root->color_a);
    std::copy(color, color + 4, root->color_b);
    for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(root->Spawn());
    root->alive_count = count;
    for (int32_t step = 0; step < 20; ++step) root->Update();  // 20 steps of fading in
    for (int32_t i = 0; i < count; ++i)
      root->GetParticles()[i].SetPosition(KtVector{float(i), 0.0f, 0.0f, 1.0f});
    return root;
  }

  std::vector<const KtDrawCommand*> Draw(GameParticleRoot& root) {
    env_.EndFrame();
    env_.BeginFrame();
    env_.InitRenderState();
    env_.SetProjection(60.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    root.Draw3D(env_.GetPassNode(kKtPassRender), 0.5f);
    return Commands();
  }
};

TEST_F(GameParticleDrawTest, OneInstancedCommandOfQuadsWithItsShadersBlendAndTexture) {
  auto root = Root(3);
  Kt2Texture* texture = MakeTexture(0xFFFFFFFFu);
  root->texture = texture;
  root->add_color[0] = 0.25f;
  root->GetParticles()[1].SetAlive(0);  // dead particles are skipped
  const auto commands = Draw(*root);
  ASSERT_EQ(commands.size(), 1u);
  const KtDrawCommand* c = commands[0];
  EXPECT_EQ(c->node, env_.GetPassNode(kKtPassRender));
  EXPECT_EQ(c->sort_key, 0.5f);
  EXPECT_EQ(c->pipeline->shaders->declaration, GetFlashParticleDeclaration());
  EXPECT_EQ(VertexShader(c), GetFlashVertexShader(kFlashVsParticle));
  EXPECT_EQ(PixelShader(c), GetFlashPixelShader(kFlashPsTexture));
  // Four corners, one 20-byte record a living particle, one quad drawn a record.
  const KtVertexStream* corners = c->pipeline->streams[0];
  EXPECT_EQ(corners->stride, 20u);
  EXPECT_EQ(corners->count, 4u);
  const KtVertexStream* records = c->pipeline->streams[1];
  EXPECT_EQ(records->stride, 20u);
  EXPECT_EQ(records->count, 2u);
  EXPECT_EQ(c->pipeline->draws[0]->primitive, kQuadList);
  EXPECT_EQ(c->pipeline->draws[0]->count, 4u);
  EXPECT_EQ(c->pipeline->draws[0]->instances, 2u);
  // Additive colour (source alpha, one), alpha (source alpha, zero).
  EXPECT_TRUE(BlendOn(c));
  EXPECT_EQ(FixedByte(c, 2), 0x14);
  EXPECT_EQ(FixedByte(c, 3), 0x04);
  EXPECT_EQ(FixedByte(c, 6), 0x00);
  ASSERT_NE(c->pipeline->textures[0], nullptr);
  EXPECT_EQ(c->pipeline->textures[0]->texture, texture);
  EXPECT_EQ(c->pipeline->textures[0]->sampler->address[0], 2);
  EXPECT_EQ(c->pipeline->textures[0]->sampler->filter[0], 1);
  const float* add = Constant(c, "_kt_color", true);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add[0], 0.25f);
  // Yaw 0: the quads lie in the x-y plane, corners in the quad list's order.
  const float expected[8][6] = {{-2, 2, 0, 0, 0, 0}, {2, 2, 0, 0, 1, 0}, {2, -2, 0, 0, 1, 1}, {-2, -2, 0, 0, 0, 1},
                                {0, 2, 0, 0, 0, 0},  {4, 2, 0, 0, 1, 0}, {4, -2, 0, 0, 1, 1}, {0, -2, 0, 0, 0, 1}};
  for (int v = 0; v < 8; ++v) {
    const std::vector<float> vertex = QuadVertex(c, v);
    for (int i : {0, 1, 2, 4, 5}) EXPECT_FLOAT_EQ(vertex[size_t(i)], expected[v][i]) << "vertex " << v << "." << i;
    EXPECT_EQ(QuadColor(c, v), 0xFF3F7FFFu) << v;  // 255, 127, 63, alpha 255
  }
  EXPECT_EQ(env_.state_depth(), 0);
}

// Colour bytes are channel x 255 cut to a byte without clamping; the alpha
// is draw alpha x fade x colour alpha.
TEST_F(GameParticleDrawTest, ColourBytesAreTruncatedNotClamped) {
  struct Case {
    float color[4];
    float draw_alpha;
    uint32_t packed;
  };
  const Case cases[] = {
      {{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 0xFFFFFFFFu},
      {{1.2f, 0.0f, 0.999f, 0.5f}, 1.0f, 0x7FFE0032u},  // 306 wraps to 50; 254.7 cuts to 254
      {{0.0f, 0.0f, 0.0f, 1.0f}, 0.5f, 0x7F000000u},
      {{0.0f, 0.0f, 0.0f, 1.0f}, 2.0f, 0xFE000000u},  // 510 wraps to 254
  };
  for (const Case& k : cases) {
    auto root = Root(1);
    const float* color = k.color;
    root->GetParticles()[0].SetColor(color);
    root->draw_alpha = k.draw_alpha;
    const auto commands = Draw(*root);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(QuadColor(commands[0], 0), k.packed) << std::hex << k.packed;
  }
}

// The quads turn with the yaw of the camera of the current view; the root's
// position goes into the world matrix, so the particles move with the root.
TEST_F(GameParticleDrawTest, QuadsFaceTheCurrentViewsCameraAndFollowTheRoot) {
  ViewTwo view;
  GameSetFlashDrawServices(&view);
  view.yaw = 90.0f;  // right vector (0, 0, -1)
  auto root = Root(1);
  root->position = KtVector{5.0f, 1.0f, 0.0f, 1.0f};
  auto commands = Draw(*root);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(view.asked, 2);
  const float expected[4][3] = {{0, 2, 2}, {0, 2, -2}, {0, -2, -2}, {0, -2, 2}};
  for (int v = 0; v < 4; ++v) {
    const std::vector<float> vertex = QuadVertex(commands[0], v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(vertex[size_t(i)], expected[v][i], 1e-6f) << "vertex " << v;
  }
  EXPECT_EQ(FixedByte(commands[0], 1) & 0x01, 0x01) << "view 2's stencil";
  EXPECT_EQ(FixedByte(commands[0], 20), 0x40);
  EXPECT_EQ(FixedByte(commands[0], 0) & 0x03, 0x01) << "depth tested, not written";

  // The world-view-projection matrix is the translation by the position times view x projection.
  env_.UpdateViewProjection();
  const KtMatrix vp = env_.camera()->matrices[kKtCameraViewProjection];
  const float* wvp = Constant(commands[0], "_kt_world_view_projection_matrix", false);
  ASSERT_NE(wvp, nullptr);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(wvp[row * 4 + col], vp.m[row][col]);
  for (int col = 0; col < 4; ++col)
    EXPECT_NEAR(wvp[12 + col], 5.0f * vp.m[0][col] + vp.m[1][col] + vp.m[3][col], 1e-5f) << col;
}

TEST_F(GameParticleDrawTest, NothingIsRecordedUnlessShownWithLivingParticlesAndAlpha) {
  struct Case {
    const char* what;
    int32_t active, visible, living;
    float draw_alpha;
    size_t commands;
  };
  const Case cases[] = {
      {"shown", 1, 1, 2, 1.0f, 1},        {"inactive", 0, 1, 2, 1.0f, 0}, {"invisible", 1, 0, 2, 1.0f, 0},
      {"no living particle", 1, 1, 0, 1.0f, 0}, {"draw alpha 0", 1, 1, 2, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = Root(c.living);
    root->active = c.active;
    root->visible = c.visible;
    root->draw_alpha = c.draw_alpha;
    EXPECT_EQ(Draw(*root).size(), c.commands);
  }
  // A root of 200 that was never activated emits and draws nothing.
  GameParticleRoot idle(200, "idle", 0);
  idle.visible = 1;
  for (int32_t i = 0; i < 10; ++i) idle.Update();
  EXPECT_EQ(idle.CountAlive(), 0);
  EXPECT_TRUE(Draw(idle).empty());
}

// Right after its step a root's draw copies the records the step made; after
// a direct change to the pool (or with another draw alpha) it walks the pool.
// Both give the same records, frame after frame of spawns, fades, deaths and
// final flashes, and with an alive count below the living particles.
TEST_F(GameParticleDrawTest, TheStepsRecordsAreWhatTheWalkOfThePoolRecords) {
  auto records = [](const std::vector<const KtDrawCommand*>& commands) {
    if (commands.size() != 1) return std::vector<uint8_t>();
    const KtVertexStream* s = commands[0]->pipeline->streams[1];
    EXPECT_EQ(commands[0]->pipeline->draws[0]->instances, s->count);
    const auto* data = static_cast<const uint8_t*>(s->data);
    return std::vector<uint8_t>(data, data + size_t(s->count) * s->stride);
  };
  SeedRandom(11);
  GameParticleParams params;
  params.velocity_variance = 0.4f;
  params.size_variance = 0.5f;
  params.color_a[0] = 0.2f, params.color_a[3] = 0.6f;
  params.color_b[2] = 0.1f;
  params.life = 12.0f;
  params.life_variance = 0.5f;
  params.emission_interval = 0.4f;  // 2 or 3 a frame
  params.spread = 0.1f;
  params.burst_odds = 4;
  params.burst_spread = 0.3f;
  params.final_flash = 1;
  params.draw_alpha = 0.8f;
  GameParticleRoot root(40, "mixed", 0);
  root.ApplyParams(&params);
  root.active = root.visible = 1;
  int32_t drawn = 0, capped = 0;
  for (int32_t frame = 0; frame < 60; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    root.Update();
    const int32_t alive_count = root.alive_count;
    if (frame % 5 == 2) root.draw_alpha = 0.55f;  // changed after the step
    if (frame % 7 == 4) root.alive_count -= 3, ++capped;
    const std::vector<uint8_t> copied = records(Draw(root));
    root.GetParticles();  // as a direct change would
    const std::vector<uint8_t> walked = records(Draw(root));
    EXPECT_EQ(copied, walked);
    drawn += copied.empty() ? 0 : 1;
    root.draw_alpha = params.draw_alpha;
    root.alive_count = alive_count;
  }
  EXPECT_GT(drawn, 50);
  EXPECT_GT(capped, 5);

  // The first draw after a step copies: a change through a pool pointer kept
  // from before the step shows once the pool is asked for again.
  GameParticle* kept = root.GetParticles();
  root.Update();
  int32_t first = 0;
  while (first < root.GetCapacity() && kept[first].IsAlive() == 0) ++first;
  ASSERT_LT(first, root.GetCapacity());
  const float moved = kept[first].GetPosition().x + 100.0f;
  kept[first].SetPosition(KtVector{moved, 0.0f, 0.0f, 1.0f});
  float x = 0.0f;
  std::memcpy(&x, records(Draw(root)).data(), 4);
  EXPECT_NE(x, moved);
  root.GetParticles();
  std::memcpy(&x, records(Draw(root)).data(), 4);
  EXPECT_EQ(x, moved);
}

// Without "particle.srd" a root has no texture, and its quads are still recorded.
TEST_F(GameParticleDrawTest, AMissingTextureStillRecordsTheQuads) {
  auto root = Root(2);
  ASSERT_EQ(root->texture, nullptr);
  const auto commands = Draw(*root);
  ASSERT_EQ(commands.size(), 1u);
  const KtTextureSlot* slot = commands[0]->pipeline->textures[0];
  EXPECT_TRUE(slot == nullptr || slot->texture == nullptr);
  EXPECT_EQ(commands[0]->pipeline->streams[1]->count, 2u);
  EXPECT_EQ(commands[0]->pipeline->draws[0]->instances, 2u);
}

// Roots take texture 0 of "particle.srd" from the resident data, at creation
// and again with ResetTexture.
TEST_F(GameParticleDrawTest, RootsTakeTheResidentParticleTexture) {
  const RgbaPicture picture = DrawParticlePicture();
  SrdTexture texture;
  SrdWriter writer;
  SrdImages images;
  std::string error;
  ASSERT_TRUE(BuildSrdTexture("particle", picture.rgba.data(), picture.width, picture.height,
                              SrdTextureEncoding::kRgba8, false, &texture, &error))
      << error;
  ASSERT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
  ASSERT_TRUE(writer.Finish(&images, &error)) << error;
  q7test::ResidentData data("q7_particles");
  ASSERT_TRUE(data.Load({q7test::KtcFile("particle.srd", images.srd), q7test::KtcFile("particle.srdv", images.srdv)}));

  auto root = Root(2);
  ASSERT_NE(root->texture, nullptr);
  EXPECT_EQ(root->texture->GetWidth(), 32u);
  Kt2Texture* resident = root->texture;
  root->texture = nullptr;
  root->ResetTexture();
  EXPECT_EQ(root->texture, resident);
  const auto commands = Draw(*root);
  ASSERT_EQ(commands.size(), 1u);
  ASSERT_NE(commands[0]->pipeline->textures[0], nullptr);
  EXPECT_EQ(commands[0]->pipeline->textures[0]->texture, resident);
}

// The screen composition draws a root only from task phase 3 with pass 2
// (layers 20-22 of the view, 32 of any view: the OPAQ node) or pass 17
// (layers 0-2, 30: the 3DUI node), never in a 2D layer.
TEST_F(GameParticleDrawTest, TheCompositionDrawsParticlesOnlyInPasses2And17) {
  KtTaskServer tasks;
  auto* task_root = new KtTask(&tasks, "TaskRoot");
  GameScreenManager* screen = GameScreenManager::Create(task_root);
  GameParticleManager* particles = GameParticleManager::Create();
  KtPassNode* opaq = env_.CreateNode(env_.GetPassNode(kKtPassRender), "OPAQ");
  KtPassNode* ui = env_.CreateNode(env_.GetPassNode(kKtPassRender), "3DUI");
  struct Case {
    int32_t layer;
    int32_t pass;  // the one pass that draws it, -1 none
  };
  const Case cases[] = {{20, 2}, {32, 2}, {0, 17}, {30, 17}, {21, -1}, {1, -1}, {10, -1}, {-1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer);
    const int32_t slot = particles->CreateRoot(4, "p", -1);
    GameParticleRoot* root = particles->GetParticle(slot);
    root->active = root->visible = 1;
    root->layer = c.layer;
    root->sphere_radius = 0.0f;
    ASSERT_TRUE(root->Spawn());
    root->alive_count = 1;
    root->GetParticles()[0].Step(1.0f);  // faded in a little
    screen->BuildDrawList();
    screen->SetCurrentView(0, opaq, ui);
    for (int32_t pass = 0; pass <= 18; ++pass) {
      const int32_t before = env_.commands().count;
      screen->PrePhase3(pass);
      const std::vector<const KtDrawCommand*> all = Commands();
      EXPECT_EQ(env_.commands().count - before, pass == c.pass ? 1 : 0) << "pass " << pass;
      if (pass == c.pass && !all.empty()) {
        EXPECT_EQ(all.back()->node, pass == 2 ? opaq : ui);
      }
    }
    for (int32_t layer : {0, 1, 2, 10, 20, 30, 32, -1, -2}) screen->Draw2D(env_.GetPassNode(kKtPassRender), layer, 0);
    EXPECT_EQ(env_.commands().count, c.pass >= 0 ? 1 : 0) << "nothing in 2D";
    particles->Release(slot);
    particles->DeleteReleased();
    env_.EndFrame();
    env_.BeginFrame();
    env_.InitRenderState();
    opaq = env_.CreateNode(env_.GetPassNode(kKtPassRender), "OPAQ");
    ui = env_.CreateNode(env_.GetPassNode(kKtPassRender), "3DUI");
  }
  GameParticleManager::Destroy();
  task_root->DestroyNow();
}

}  // namespace
