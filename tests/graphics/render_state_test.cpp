// The copy-on-write render state: setters that change nothing take no memory,
// changes copy only the blocks on their way, snapshots stay as they were,
// push/pop, clones, constant lists, and frame memory running out.
#include "graphics/render_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/camera_block.h"
#include "graphics/draw_state_tables.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "support/fake_graphics_services.h"
#include "support/fake_servers.h"
#include "support/log_capture.h"
#include "support/scoped_engine_globals.h"

namespace {

constexpr int32_t kVirtual = 1, kReal = 3, kScreen = 5, kViewport = 7;

class RenderStateTest : public ::testing::Test {
 protected:
  RenderStateTest() : server_(1 << 20), packet_("main", 0x10000), env_("main", &packet_) {}
  void SetUp() override {
    KtGetEngineServers().graphic = &graphic_;
    KtRenderStateSetConstantService(&constants_);  // the screen parameters take indexes 1 to 10
    env_.BeginFrame();
    ASSERT_NE(state(), nullptr);
  }
  void TearDown() override { KtRenderStateSetConstantService(nullptr); }

  KtRenderState* state() { return env_.current_state(); }
  // Bytes of frame memory taken so far (chunk and pool).
  int64_t Used() const { return server_.GetUsedSize() - packet_.bytes_left(); }
  const float* Values(int32_t index) {
    const KtConstantRecord* record = state()->constant(index);
    return record != nullptr ? record->values : nullptr;
  }

  ScopedEngineGlobals globals_;
  FakeGraphicServer graphic_;  // display 1920 x 1080
  KtDynamicPacketServer server_;
  KtDynamicPacket packet_;
  KtEnv env_;
  int texture_a_ = 0, texture_b_ = 0, target_ = 0, vertices_[4] = {};
  FakeShaderConstantService constants_;
  // Shaders of our own: their constants' registry indexes.
  FakeShaderItem vertex_shader_{.indexes = {20, 0, 21}}, pixel_shader_{.indexes = {21}};
};


// The sub-blocks of a pipeline, in one table for comparisons.
std::vector<const void*> Blocks(const KtRenderPipeline* p) {
  return {p->targets, p->shaders, p->fixed, p->streams, p->draws, p->textures};
}

TEST_F(RenderStateTest, ResetGivesTheDefaults) {
  const KtRenderState* s = state();
  EXPECT_EQ(std::memcmp(s->fixed(), &KtDefaultFixedState(), sizeof(KtFixedState)), 0);
  const uint8_t* f = s->fixed()->bytes;
  EXPECT_EQ(f[0], 0x03);     // depth test and write on, no blending
  EXPECT_EQ(f[4] & 0xF, 1);  // less
  EXPECT_EQ(f[12], 0x0F);    // target 0 writes every channel
  EXPECT_EQ(s->targets()->clear_depth, 0xFFFFFFu);
  EXPECT_EQ(s->draw_callback(), &KtEngineDefaultDrawCallback);
  EXPECT_EQ(s->flags, uint32_t{kKtStateCameraDirtyBits | kKtStateConstantsChanged});
  EXPECT_EQ(s->shared, 0u);
  const float expected[4] = {1920.0f, 1080.0f, 1.0f / 1920.0f, 1.0f / 1080.0f};
  for (int32_t index : {kVirtual, kVirtual + 1, kReal, kReal + 1, kScreen, kScreen + 1}) {
    ASSERT_NE(Values(index), nullptr) << index;
    EXPECT_EQ(std::memcmp(Values(index), expected, sizeof(expected)), 0) << index;
  }
}

TEST_F(RenderStateTest, SettersWithTheCurrentValueCopyNothing) {
  KtRenderState* s = state();
  s->SetRenderTarget(0, &target_);
  s->SetTexture(3, &texture_a_);
  s->SetVertexStream(1, vertices_, 16, 4);
  s->SetPrimitive(2, 4, 0, 6);
  s->SetVertexShader(&vertex_shader_);
  s->SetConstantFloat4(30, 1, 2, 3, 4);
  s->SetConstantFloat3(31, 1, 2, 3);
  s->SetConstantMatrix(32, KtMatrix{});
  KtMatrix identity{};
  for (int32_t i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
  s->SetConstantMatrix(33, identity);
  KtSamplerDesc clamp = KtDefaultSamplerDesc();
  clamp.address[0] = clamp.address[1] = clamp.address[2] = 2;
  s->SetSampler(3, clamp);
  const float* viewport = s->targets()->viewport;
  const float vp[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};

  struct Case {
    const char* name;
    std::function<void(KtRenderState*)> set;
  } const cases[] = {
      {"target", [&](KtRenderState* t) { t->SetRenderTarget(0, &target_); }},
      {"empty target", [](KtRenderState* t) { t->SetRenderTarget(5, nullptr); }},
      {"viewport", [&](KtRenderState* t) { t->SetViewport(vp[0], vp[1], vp[2], vp[3]); }},
      {"clear colour", [](KtRenderState* t) { t->SetClearColor(0); }},
      {"vertex shader", [&](KtRenderState* t) { t->SetVertexShader(&vertex_shader_); }},
      {"pixel shader", [](KtRenderState* t) { t->SetPixelShader(nullptr); }},
      {"declaration", [](KtRenderState* t) { t->SetVertexDeclaration(nullptr); }},
      {"depth test", [](KtRenderState* t) { t->SetDepthTest(1, 1); }},
      {"depth write", [](KtRenderState* t) { t->SetDepthWrite(1); }},
      {"stencil", [](KtRenderState* t) { t->SetStencilEnable(0, 0); }},
      {"stencil func", [](KtRenderState* t) { t->SetStencilFunc(7, 0); }},
      {"cull", [](KtRenderState* t) { t->SetCullMode(0); }},
      {"blend enable", [](KtRenderState* t) { t->SetBlendEnable(2, 0); }},
      {"blend factor", [](KtRenderState* t) { t->SetBlendFactor(1, 0, 1, 0); }},
      {"blend op", [](KtRenderState* t) { t->SetBlendOp(0, 0); }},
      {"write mask", [](KtRenderState* t) { t->SetColorWriteMask(0, 0xF); }},
      {"reset fixed", [](KtRenderState* t) { t->ResetFixedState(); }},
      {"stream", [&](KtRenderState* t) { t->SetVertexStream(1, vertices_, 16, 4); }},
      {"primitive", [](KtRenderState* t) { t->SetPrimitive(2, 4, 0, 6); }},
      {"texture", [&](KtRenderState* t) { t->SetTexture(3, &texture_a_); }},
      {"no texture", [](KtRenderState* t) { t->SetTexture(4, nullptr); }},
      {"sampler", [&](KtRenderState* t) { t->SetSampler(3, clamp); }},
      {"address", [](KtRenderState* t) { t->SetTextureAddress(3, 2); }},
      {"filter", [](KtRenderState* t) { t->SetTextureFilter(3, 1); }},
      {"callback", [](KtRenderState* t) { t->SetDrawCallback(&KtEngineDefaultDrawCallback); }},
      {"float4", [](KtRenderState* t) { t->SetConstantFloat4(30, 1, 2, 3, 4); }},
      {"float3", [](KtRenderState* t) { t->SetConstantFloat3(31, 1, 2, 3); }},
      {"matrix", [&](KtRenderState* t) { t->SetConstantMatrix(33, identity); }},
      {"virtual screen", [](KtRenderState* t) { t->SetVirtualScreen(1920, 1080); }},
      {"screen size", [](KtRenderState* t) { t->SetScreenSize(1920, 1080); }},
  };
  // Every block is shared with a draw command, so any write would copy.
  const KtRenderPipeline* kept = s->Snapshot();
  const std::vector<const void*> blocks = Blocks(kept);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t used = Used();
    const KtConstantRecord* const* table = s->constants;
    const std::vector<const KtConstantRecord*> entries(table, table + 40);
    c.set(s);
    EXPECT_EQ(Used(), used);
    EXPECT_EQ(s->pipeline, kept);
    EXPECT_EQ(Blocks(s->pipeline), blocks);
    EXPECT_EQ(std::vector<const KtConstantRecord*>(table, table + 40), entries);
  }
}

TEST_F(RenderStateTest, AChangeCopiesThePipelineAndItsOneBlock) {
  enum { kTargets = 0, kShaders, kFixed, kStreams, kDraws, kTextures };
  struct Case {
    const char* name;
    std::function<void(KtRenderState*)> set;
    int32_t block;    // the sub-block that must be copied
    int64_t records;  // bytes of new records besides the copies
  } const cases[] = {
      {"depth test", [](KtRenderState* t) { t->SetDepthTest(1, 3); }, kFixed, 0},
      {"alpha blend", [](KtRenderState* t) { t->SetAlphaBlend(); }, kFixed, 0},
      {"write mask 3", [](KtRenderState* t) { t->SetColorWriteMask(3, 7); }, kFixed, 0},
      {"scissor", [](KtRenderState* t) { t->SetScissor(1, 2, 3, 4); }, kTargets, 0},
      {"clear colour", [](KtRenderState* t) { t->SetClearColor(0xFF0000FFu); }, kTargets, 0},
      {"pixel shader", [&](KtRenderState* t) { t->SetPixelShader(&pixel_shader_); }, kShaders, 0},
      {"stream", [&](KtRenderState* t) { t->SetVertexStream(0, vertices_, 12, 3); }, kStreams, sizeof(KtVertexStream)},
      {"primitive", [](KtRenderState* t) { t->SetPrimitive(7, 5, 1, 2); }, kDraws, sizeof(KtDrawRecord)},
      {"texture", [&](KtRenderState* t) { t->SetTexture(9, &texture_b_); }, kTextures,
       sizeof(KtTextureSlot) + sizeof(KtSamplerDesc)},
  };
  const int64_t pipeline_and_blocks[] = {sizeof(KtTargetBlock),        sizeof(KtShaderSet),
                                         sizeof(KtFixedState),         sizeof(void*) * kKtStreamSlots,
                                         sizeof(void*) * kKtDrawSlots, sizeof(void*) * kKtTextureSlots};
  KtRenderState* s = state();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KtRenderPipeline* kept = s->Snapshot();
    const KtRenderPipeline before = *kept;
    const std::vector<const void*> blocks = Blocks(kept);
    const int64_t used = Used();
    c.set(s);
    EXPECT_NE(s->pipeline, kept);
    EXPECT_EQ(std::memcmp(kept, &before, sizeof(before)), 0);  // the snapshot is untouched
    const std::vector<const void*> now = Blocks(s->pipeline);
    for (int32_t i = 0; i < static_cast<int32_t>(now.size()); ++i)
      EXPECT_EQ(now[i] != blocks[i], i == c.block) << "block " << i;
    EXPECT_EQ(Used() - used, int64_t{sizeof(KtRenderPipeline)} + pipeline_and_blocks[c.block] + c.records);
    // A second change before the next snapshot copies nothing more.
    const KtRenderPipeline* own = s->pipeline;
    c.set(s);
    EXPECT_EQ(s->pipeline, own);
  }
}

TEST_F(RenderStateTest, DrawsWithoutAChangeShareOnePipeline) {
  // Constant and shader changes make every snapshot rebuild its lists; none here.
  state()->flags &= ~uint32_t{kKtStateListsDirty};
  env_.SetPassNode(env_.GetPassNode(kKtPassRender));
  const KtDrawCommand* first = env_.AddDrawCommand(nullptr, 0.0f, 0);
  const KtDrawCommand* second = env_.AddDrawCommand(nullptr, 0.0f, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->pipeline, second->pipeline);
  env_.SetDepthWrite(0);
  const KtDrawCommand* third = env_.AddDrawCommand(nullptr, 0.0f, 0);
  EXPECT_NE(third->pipeline, second->pipeline);
  EXPECT_EQ(second->pipeline->fixed->bytes[0] & 2, 2);
  EXPECT_EQ(third->pipeline->fixed->bytes[0] & 2, 0);
}

TEST_F(RenderStateTest, TextureSlotsCopyTheirSamplerAndGoWithIt) {
  KtRenderState* s = state();
  s->SetTexture(3, &texture_a_);
  const KtTextureSlot* slot = s->pipeline->textures[3];
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(std::memcmp(slot->sampler, &KtDefaultSamplerDesc(), sizeof(KtSamplerDesc)), 0);
  const KtRenderPipeline* kept = s->Snapshot();
  // A changed sampler copies the slot record and its sampler; the kept ones stay.
  s->SetTextureFilter(3, 0);
  const KtTextureSlot* copy = s->pipeline->textures[3];
  EXPECT_NE(copy, slot);
  EXPECT_NE(copy->sampler, slot->sampler);
  EXPECT_EQ(copy->sampler_object, nullptr);
  EXPECT_EQ(copy->texture, &texture_a_);
  EXPECT_EQ(slot->sampler->filter[0], 1);
  EXPECT_EQ(copy->sampler->filter[0], 0);
  EXPECT_EQ(kept->textures[3], slot);
  // Null removes the record, sampler and all.
  s->SetTexture(3, nullptr);
  EXPECT_EQ(s->pipeline->textures[3], nullptr);
  EXPECT_EQ(kept->textures[3], slot);
}

TEST_F(RenderStateTest, ATargetInSlotZeroSetsViewportScissorAndScreenConstants) {
  struct Case {
    uint32_t keep;
    bool viewport_follows, scissor_follows;
  } const cases[] = {{0, true, true},
                     {kKtStateKeepViewport, false, true},
                     {kKtStateKeepScissor, true, false},
                     {kKtStateKeepViewport | kKtStateKeepScissor, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    env_.BeginFrame();
    KtRenderState* s = state();
    s->SetViewport(5, 5, 6, 6);
    s->SetScissor(7, 7, 8, 8);
    s->flags |= c.keep;
    graphic_.frame = reinterpret_cast<KtRenderTarget*>(&target_);
    graphic_.frame_width = 1280;
    graphic_.frame_height = 720;
    s->SetRenderTarget(0, &target_);
    const float whole[4] = {0, 0, 1280, 720}, old_vp[4] = {5, 5, 6, 6}, old_sc[4] = {7, 7, 8, 8};
    EXPECT_EQ(std::memcmp(s->targets()->viewport, c.viewport_follows ? whole : old_vp, sizeof(whole)), 0);
    EXPECT_EQ(std::memcmp(s->targets()->scissor, c.scissor_follows ? whole : old_sc, sizeof(whole)), 0);
    const float real[4] = {1280, 720, 1 / 1280.0f, 1 / 720.0f};
    for (int32_t index : {kReal, kReal + 1, kScreen, kScreen + 1})
      EXPECT_EQ(std::memcmp(Values(index), real, sizeof(real)), 0) << index;
    EXPECT_EQ(Values(kVirtual)[0], 1920.0f);  // the layout space stays
    EXPECT_EQ(s->screen->aspect_y, 0.5625f);
  }
}

TEST_F(RenderStateTest, PushAndPopKeepConstantsButRestoreTheScreenOnes) {
  KtRenderState* s = state();
  const KtRenderPipeline* outer = s->pipeline;
  s->SetConstantFloat4(kViewport, 1, 1, 0, 0);
  const KtConstantRecord* viewport = s->constant(kViewport);
  const KtConstantRecord* real = s->constant(kReal);
  env_.PushState();
  EXPECT_EQ(env_.state_depth(), 1);
  s->SetConstantFloat(40, 2.5f);
  s->SetConstantFloat4(kViewport, 0.5f, 0.5f, 0.25f, 0.25f);
  s->SetScreenSize(640, 480);
  s->SetCullMode(2);
  EXPECT_EQ(outer->fixed->bytes[5] & 0xF, 0);  // the saved blocks are not written
  env_.PopState();
  EXPECT_EQ(env_.current_state(), s);  // the same object
  EXPECT_EQ(s->pipeline, outer);
  EXPECT_EQ(s->fixed()->bytes[5] & 0xF, 0);
  EXPECT_EQ(s->screen->screen_width, 1920.0f);
  ASSERT_NE(s->constant(40), nullptr);
  EXPECT_EQ(s->constant(40)->values[0], 2.5f);  // set inside: still set
  EXPECT_EQ(s->constant(kViewport), viewport);  // the screen ones come back
  EXPECT_EQ(s->constant(kViewport + 1), viewport);
  EXPECT_EQ(s->constant(kReal), real);
  EXPECT_EQ(s->constant(kScreen + 1), real);
  EXPECT_NE(s->flags & kKtStateConstantsChanged, 0u);
  env_.PopState();  // empty: nothing happens
  EXPECT_EQ(s->pipeline, outer);
}

TEST_F(RenderStateTest, SnapshotsRebuildConstantListsOnceConstantsChanged) {
  KtRenderState* s = state();
  s->flags &= ~uint32_t{kKtStateListsDirty};
  s->SetVertexShader(&vertex_shader_);
  s->SetPixelShader(&pixel_shader_);
  s->flags &= ~uint32_t{kKtStateListsDirty};
  // Nothing changed: the lists stay as they are (none yet).
  EXPECT_EQ(s->Snapshot()->vertex_constants, nullptr);

  s->SetConstantFloat(20, 1.0f);
  const KtRenderPipeline* first = s->Snapshot();
  ASSERT_NE(first->vertex_constants, nullptr);
  ASSERT_EQ(first->vertex_constants->count, 3u);
  EXPECT_EQ(first->vertex_constants->entries[0], s->constant(20));
  EXPECT_EQ(first->vertex_constants->entries[1], nullptr);  // index 0
  EXPECT_EQ(first->vertex_constants->entries[2], nullptr);  // not set yet
  ASSERT_NE(first->pixel_constants, nullptr);
  EXPECT_EQ(first->pixel_constants->count, 1u);
  EXPECT_EQ(s->flags & kKtStateListsDirty, uint32_t{kKtStateListsDirty});

  // Every later snapshot of the frame builds both lists again.
  const KtRenderPipeline* second = s->Snapshot();
  EXPECT_NE(second, first);
  EXPECT_NE(second->vertex_constants, first->vertex_constants);
  s->SetConstantFloat(21, 3.0f);
  const KtRenderPipeline* third = s->Snapshot();
  EXPECT_EQ(third->vertex_constants->entries[2], s->constant(21));
  EXPECT_EQ(third->pixel_constants->entries[0], s->constant(21));
  EXPECT_EQ(first->vertex_constants->entries[2], nullptr);  // a kept list never changes

  // No shader, no list.
  s->SetVertexShader(nullptr);
  EXPECT_EQ(s->Snapshot()->vertex_constants, nullptr);
}

TEST_F(RenderStateTest, ClonesShareBlocksButNotTheConstantTable) {
  KtRenderState* s = state();
  s->SetConstantFloat(40, 1.0f);
  KtRenderState* clone = env_.SnapshotState();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->pipeline, s->pipeline);
  EXPECT_EQ(clone->camera, s->camera);
  EXPECT_NE(clone->constants, s->constants);
  EXPECT_EQ(clone->constant(40), s->constant(40));
  EXPECT_EQ(clone->flags & kKtStateConstantsShared, 0u);
  EXPECT_EQ(s->flags & kKtStateConstantsShared, 0u);
  clone->SetConstantFloat(40, 2.0f);
  clone->SetCullMode(1);
  EXPECT_EQ(s->constant(40)->values[0], 1.0f);
  EXPECT_EQ(s->fixed()->bytes[5] & 0xF, 0);
  s->SetCullMode(2);
  EXPECT_EQ(clone->fixed()->bytes[5] & 0xF, 1);
}

TEST_F(RenderStateTest, FindPassNodeSearchesDepthFirstBelowRoot) {
  KtPassNode* shadow = env_.GetPassNode(kKtPassShadow);
  KtPassNode* cascade = env_.CreateNode(shadow, "CASCADE");
  KtPassNode* inner = env_.CreateNode(cascade, "LIGHT");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(env_.FindPassNode("CASCADE"), cascade);
  EXPECT_EQ(env_.FindPassNode("LIGHT"), inner);  // depth first: SHADOW's subtree comes before LIGHT
  EXPECT_EQ(env_.FindPassNode("DEBUG"), env_.GetPassNode(kKtPassDebug));
  EXPECT_EQ(env_.FindPassNode("ROOT"), nullptr);
  EXPECT_EQ(env_.FindPassNode("NOWHERE"), nullptr);
}

// Frame memory of a tiny pool: draws beyond it are refused and reported once a
// frame; the next pool takes draws again, and pools rotate over three buffers.
TEST(RenderStateFrameMemory, ExhaustedFramesRefuseDrawsAndRotate) {
  ScopedEngineGlobals globals;
  FakeGraphicServer graphic;
  KtGetEngineServers().graphic = &graphic;
  constexpr int32_t kPool = 64 * 1024;
  KtDynamicPacketServer server(kPool);
  KtDynamicPacket packet("main", 0x2000);
  KtEnv env("main", &packet);
  std::vector<const void*> roots;
  for (int32_t frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    int32_t recorded = 0, refused = 0;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      env.BeginFrame();
      roots.push_back(env.root());
      for (int32_t i = 0; i < 2000; ++i) {
        if (KtRenderState* state = env.current_state()) state->SetCullMode(i % 3);
        if (env.AddDrawCommand(env.GetPassNode(kKtPassRender), 0.0f, 64) != nullptr) {
          ++recorded;
        } else {
          ++refused;
        }
      }
    });
    EXPECT_GT(recorded, 10);
    EXPECT_GT(refused, 0);
    EXPECT_LE(server.GetUsedSize(), kPool);
    size_t reports = 0;
    for (size_t at = log.find("exhausted"); at != std::string::npos; at = log.find("exhausted", at + 1)) ++reports;
    EXPECT_EQ(reports, 1u);
    env.EndFrame();
    server.EndFrame();
    EXPECT_GT(server.high_water(), kPool - 0x2000);  // the frame took (nearly) all of its pool
    EXPECT_LE(server.high_water(), kPool);
  }
  // Frames 0, 1, 2 in three buffers; frame 3 back in the first.
  EXPECT_NE(roots[0], roots[1]);
  EXPECT_NE(roots[1], roots[2]);
  EXPECT_NE(roots[0], roots[2]);
  EXPECT_EQ(roots[3], roots[0]);
}


// Float4 arrays: one record per change, the dirty flag only with it, values
// compared float by float against a record of 4 columns and as many rows.
TEST_F(RenderStateTest, Float4ArraysRecordOnlyWhatChanged) {
  const float nan = std::nanf("");
  const std::vector<float> three = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  std::vector<float> changed = three;
  changed[6] = 7.5f;
  std::vector<float> six(24);
  for (size_t i = 0; i < six.size(); ++i) six[i] = float(i) * 0.5f;
  struct Case {
    const char* name;
    std::function<void(KtRenderState*, int32_t)> before;  // what the entry holds first
    std::vector<float> values;
    int32_t count;
    bool records;
    uint32_t type;
  };
  const auto array = [](std::vector<float> v, int32_t count) {
    return [v, count](KtRenderState* s, int32_t i) { s->SetConstantFloat4Array(i, v.data(), count); };
  };
  const Case cases[] = {
      {"three, first time", nullptr, three, 3, true, 4},
      {"the same three again", array(three, 3), three, 3, false, 0},
      {"one component changed", array(three, 3), changed, 3, true, 4},
      {"one value is a float4", nullptr, {1, 2, 3, 4}, 1, true, 3},
      {"an equal float4 record", [](KtRenderState* s, int32_t i) { s->SetConstantFloat4(i, 1, 2, 3, 4); },
       {1, 2, 3, 4}, 1, false, 0},
      {"a float3 record is not 4 columns", [](KtRenderState* s, int32_t i) { s->SetConstantFloat3(i, 1, 2, 3); },
       {1, 2, 3, 0}, 1, true, 3},
      {"-0 equals 0", array({0, 0, 0, 0, 0, 0, 0, 0}, 2), {-0.0f, 0, 0, -0.0f, 0, 0, 0, 0}, 2, false, 0},
      {"a NaN never equals", array({1, nan, 3, 4}, 1), {1, nan, 3, 4}, 1, true, 3},
      {"fewer rows, same leading values", array(three, 3), three, 2, true, 4},
      {"longer than a matrix", nullptr, six, 6, true, 4},
      {"none", nullptr, {}, 0, true, 4},
      {"none again", array({}, 0), {}, 0, false, 0},
      {"a negative count", nullptr, three, -1, false, 0},
      {"past the largest constant buffer", nullptr, three, kKtConstantArrayMaxRows + 1, false, 0},
  };
  KtRenderState* s = state();
  int32_t index = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++index;
    if (c.before) c.before(s, index);
    const KtConstantRecord* old = s->constant(index);
    s->flags &= ~uint32_t{kKtStateConstantsChanged};
    s->SetConstantFloat4Array(index, c.values.data(), c.count);
    const KtConstantRecord* now = s->constant(index);
    if (!c.records) {
      EXPECT_EQ(now, old);
      EXPECT_EQ(s->flags & kKtStateConstantsChanged, 0u);
      continue;
    }
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_NE(s->flags & kKtStateConstantsChanged, 0u);
    EXPECT_EQ(now->type, c.type);
    EXPECT_EQ(now->columns, 4u);
    EXPECT_EQ(now->rows, uint32_t(c.count));
    EXPECT_EQ(now->values, now->data);  // the payload right behind the header
    for (int32_t i = 0; i < c.count * 4; ++i) {
      if (std::isnan(c.values[i])) {
        EXPECT_TRUE(std::isnan(now->values[i])) << i;
      } else {
        EXPECT_EQ(now->values[i], c.values[i]) << i;
      }
    }
  }
  // Null values with a count change nothing; a later record leaves the long one intact.
  const KtConstantRecord* long_record = s->constant(50);
  s->SetConstantFloat4Array(50, nullptr, 2);
  EXPECT_EQ(s->constant(50), long_record);
  s->SetConstantFloat4Array(51, three.data(), 3);
  EXPECT_EQ(std::vector<float>(long_record->values, long_record->values + 24), six);
}

}  // namespace

// The light pass's states reach the GPU layer's descriptions: the volume's
// stencil operations, and a shadow map's border, address and comparison
// code (below 2 a plain read; 2-8 less .. always).
TEST_F(RenderStateTest, StencilOperationsBorderAndComparisonReachTheDescriptions) {
  KtRenderState* s = state();
  s->SetStencilEnable(1, 0);
  s->SetStencilFunc(7, 255);
  s->SetStencilOp(0, 1, 2);
  platform::GpuDepthStencilDesc depth = KtDrawDepthStencilDesc(*s->fixed());
  EXPECT_TRUE(depth.stencil_enable);
  EXPECT_EQ(depth.front.func, platform::GpuComparison::kAlways);
  EXPECT_EQ(depth.front.fail, platform::GpuStencilOp::kKeep);
  EXPECT_EQ(depth.front.depth_fail, platform::GpuStencilOp::kZero);
  EXPECT_EQ(depth.front.pass, platform::GpuStencilOp::kReplace);
  EXPECT_EQ(s->fixed()->bytes[20], 255);

  s->SetTexture(7, &texture_a_);
  s->SetTextureAddress(7, 1);
  s->SetTextureBorderColor(7, 1);
  const struct {
    int32_t code;
    platform::GpuComparison comparison;
  } codes[] = {{0, platform::GpuComparison::kNever},     {1, platform::GpuComparison::kNever},
               {2, platform::GpuComparison::kLess},      {4, platform::GpuComparison::kLessEqual},
               {8, platform::GpuComparison::kAlways},    {9, platform::GpuComparison::kNever}};
  for (const auto& c : codes) {
    SCOPED_TRACE(c.code);
    s->SetTextureCompareFunc(7, c.code);
    const platform::GpuSamplerDesc sampler = KtDrawSamplerDesc(*s->pipeline->textures[7]->sampler, 1);
    EXPECT_EQ(sampler.comparison, c.comparison);
    EXPECT_EQ(sampler.address_u, platform::GpuAddressMode::kBorder);
    EXPECT_EQ(sampler.border_color[0], 1.0f);
  }
  // Setting the same code again copies nothing.
  const KtTextureSlot* slot = s->pipeline->textures[7];
  s->SetTextureCompareFunc(7, 9);
  EXPECT_EQ(s->pipeline->textures[7], slot);
}
