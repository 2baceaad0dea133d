// Draw execution over the null GPU: the apply filter, constant and vertex
// upload, draws by primitive type and the clears, checked on the immediate
// context's call record.
#include "graphics/draw_execution.h"

#include <memory>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics/draw_buffers.h"
#include "graphics/draw_state_tables.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "support/fake_graphics_services.h"
#include "support/scoped_engine_globals.h"
#include "support/small_graphic_server.h"

namespace {

using platform::GpuPtr;

const uint8_t kCode[8] = {1, 2, 3, 4, 5, 6, 7, 8};

const std::string kUnbindPixelResources = [] {
  std::string line = "PSSetShaderResources 0 16";
  for (int i = 0; i < 16; ++i) line += " null";
  return line;
}();

class DrawExecutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KtRenderStateSetConstantService(&constants_);
    KtDrawSetResourceService(&resources_);
    gpu_.Start("DrawExecutionTest", platform::GpuBackendKind::kNull);
    server_ = gpu_.server.get();
    device_ = server_->GetDevice();
    ASSERT_NE(device_, nullptr);
    ASSERT_NE(KtDrawBuffersGet(), nullptr);
    color_a_ = MakeTarget(0, "colorA", kKtRenderTargetKindColor, 64, 32);
    color_b_ = MakeTarget(1, "colorB", kKtRenderTargetKindColor, 16, 16);
    depth_ = MakeTarget(2, "depth", kKtRenderTargetKindDepth, 64, 32);
    for (int i = 0; i < 2; ++i) {
      platform::GpuTextureDesc desc;
      desc.width = desc.height = 4;
      desc.bind = platform::kGpuBindShaderResource;
      desc.name = i == 0 ? "texA" : "texB";
      auto texture = device_->CreateTexture2D(desc, nullptr);
      textures_[i].view = device_->CreateShaderResourceView(texture.get(), nullptr);
    }
    shader_.byte_code = kCode;
    shader_.byte_code_size = sizeof(kCode);
    shader_.vs = device_->CreateVertexShader(kCode, sizeof(kCode));
    shader_.ps = device_->CreatePixelShader(kCode, sizeof(kCode));
    decl_.SetStream(0, nullptr, 16, 0);
    decl_.AddElement(0, kKt2DeclUsagePosition, 0, 0, 3);
    decl_.AddElement(0, kKt2DeclUsageTexcoord, 0, 12, 1);
    decl_.Finish();

    env_.BeginFrame();
    env_.SetRenderTarget(0, color_a_);
    env_.SetRenderTarget(kKtRenderTargetDepth, depth_);
    env_.SetVertexDeclaration(&decl_);
    env_.SetVertexShader(&shader_);
    env_.SetPixelShader(&shader_);
    KtDrawGetExecutor().Begin(device_, device_->GetImmediateContext(), &packet_);
    Calls();
  }
  void TearDown() override {
    KtDrawGetExecutor().End();
    env_.EndFrame();
    for (auto& target : targets_) target.reset();
    gpu_.Stop();
    KtDrawSetResourceService(nullptr);
    KtRenderStateSetConstantService(nullptr);
  }

  // The immediate context's calls since the last look, without the context name.
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const std::string& line : device_->GetCallRecord())
      if (line.rfind("immediate.", 0) == 0) calls.push_back(line.substr(10));
    device_->ClearCallRecord();
    return calls;
  }
  // The call names alone.
  std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const std::string& call : Calls()) names.push_back(call.substr(0, call.find(' ')));
    return names;
  }
  static bool Has(const std::vector<std::string>& calls, const std::string& call) {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }

  const KtRenderPipeline* Snapshot() {
    KtDrawCommand* command = env_.AddDrawCommand(env_.GetPassNode(kKtPassRender), 0.0f, 0);
    return command != nullptr ? command->pipeline : nullptr;
  }

  ScopedEngineGlobals globals_;
  KtDynamicPacketServer pool_{1 << 23};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
  q7test::SmallGraphicServer gpu_;
  KtGraphicServer* server_ = nullptr;
  platform::GpuDevice* device_ = nullptr;
  KtRenderTarget* MakeTarget(int index, const char* name, int32_t kind, int32_t width, int32_t height) {
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kind;
    record.width = record.pitch = width;
    record.height = height;
    targets_[index] = std::make_unique<KtRenderTarget>(record);
    return targets_[index].get();
  }

  std::unique_ptr<KtRenderTarget> targets_[3];
  KtRenderTarget* color_a_ = nullptr;
  KtRenderTarget* color_b_ = nullptr;
  KtRenderTarget* depth_ = nullptr;
  // A shader item with device shaders and a constant buffer of two float4
  // constants, the second with a default (or other places and sizes, in a
  // larger buffer).
  FakeShaderConstantService constants_;
  FakeDrawResourceService resources_;
  FakeTextureItem textures_[2];
  FakeShaderItem shader_;
  Kt2VertexDeclaration decl_{4, 1};
  std::vector<float> vertices_ = std::vector<float>(4 * 20000, 0.5f);
};

TEST_F(DrawExecutionTest, TheFirstApplySetsEverythingAndTheSamePipelineNothing) {
  env_.SetTexture(0, &textures_[0]);
  env_.SetTexture(2, &textures_[1]);
  const KtRenderPipeline* p = Snapshot();
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Apply(p);
  const std::vector<std::string> first = Calls();
  EXPECT_EQ(first.front(), kUnbindPixelResources);
  EXPECT_TRUE(Has(first, "OMSetRenderTargets 4 colorA null null null depth")) << testing::PrintToString(first);
  EXPECT_TRUE(Has(first, "RSSetViewports 1 0 0 64 32 0 1"));
  EXPECT_TRUE(Has(first, "RSSetScissorRects 1 0 0 64 32"));
  for (const char* name : {"VSSetShader", "PSSetShader", "IASetInputLayout", "IASetVertexBuffers", "RSSetState",
                           "OMSetBlendState", "OMSetDepthStencilState"}) {
    bool found = false;
    for (const std::string& c : first) found = found || c.rfind(name, 0) == 0;
    EXPECT_TRUE(found) << name;
  }
  EXPECT_TRUE(Has(first, "PSSetShaderResources 0 1 texA"));
  EXPECT_TRUE(Has(first, "PSSetShaderResources 2 1 texB"));

  executor.Apply(p);
  EXPECT_TRUE(Calls().empty());
  // Forgetting the last pipeline sets it all again.
  executor.ForgetLastPipeline();
  executor.Apply(p);
  EXPECT_EQ(Calls().size(), first.size());
}

TEST_F(DrawExecutionTest, ApplyFilterSetsOnlyWhatChanged) {
  env_.SetTexture(0, &textures_[0]);
  env_.SetTexture(1, &textures_[1]);
  struct Case {
    const char* name;
    void (*change)(KtEnv* env, FakeTextureItem* textures);
    std::vector<std::string> calls;
  } const cases[] = {
      {"scissor", [](KtEnv* env, FakeTextureItem*) { env->SetScissor(4, 4, 20, 20); }, {"RSSetScissorRects 1 4 4 20 20"}},
      {"viewport",
       [](KtEnv* env, FakeTextureItem*) { env->SetViewport(0, 0, 32, 16); },
       {"RSSetViewports 1 0 0 32 16 0 1", "RSSetScissorRects 1 0 0 32 16"}},
      {"depth test", [](KtEnv* env, FakeTextureItem*) { env->SetDepthTest(1, 7); }, {"OMSetDepthStencilState"}},
      {"cull", [](KtEnv* env, FakeTextureItem*) { env->SetCullMode(2); }, {"RSSetState"}},
      {"blend", [](KtEnv* env, FakeTextureItem*) { env->SetAlphaBlend(); }, {"OMSetBlendState"}},
      // A texture slot emptied keeps the earlier binding: nothing is bound.
      {"empty slot", [](KtEnv* env, FakeTextureItem*) { env->SetTexture(1, nullptr); }, {}},
      {"sampler", [](KtEnv* env, FakeTextureItem*) { env->SetTextureFilter(1, 0); }, {"PSSetSamplers"}},
      // The slot keeps its sampler (the same object): only the view is bound.
      {"texture", [](KtEnv* env, FakeTextureItem* textures) { env->SetTexture(1, &textures[0]); },
       {"PSSetShaderResources 1 1 texA"}},
  };
  KtDrawExecutor& executor = KtDrawGetExecutor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.PushState();
    executor.ForgetLastPipeline();
    executor.Apply(Snapshot());
    Calls();
    c.change(&env_, textures_);
    executor.Apply(Snapshot());
    std::vector<std::string> calls = Calls();
    // Fixed-state objects are named by the backend; compare those by call name.
    for (std::string& call : calls)
      if (call.rfind("OMSet", 0) == 0 || call.rfind("RSSetState", 0) == 0 || call.rfind("PSSetSamplers", 0) == 0)
        call = call.substr(0, call.find(' '));
    EXPECT_EQ(calls, c.calls);
    env_.PopState();
  }
  EXPECT_EQ(device_->GetImmediateContext()->PSGetShaderResource(1), textures_[0].view.get());
}

// The fixed-function states are found again by their key while the frame's
// passes switch between them (the same objects, none made), and made anew for
// a lost device, whose objects the executor must not hand out again.
TEST_F(DrawExecutionTest, FixedStatesAreFoundAgainAndMadeAnewAfterTheCachesGo) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  const auto fixed_calls = [&] {
    std::vector<std::string> fixed;
    for (const std::string& call : Calls())
      if (call.rfind("OMSetBlendState", 0) == 0 || call.rfind("OMSetDepthStencilState", 0) == 0 ||
          call.rfind("RSSetState", 0) == 0)
        fixed.push_back(call);
    return fixed;
  };
  const KtRenderPipeline* plain = Snapshot();
  env_.PushState();
  env_.SetCullMode(2);
  env_.SetAlphaBlend();
  env_.SetDepthTest(1, 7);
  const KtRenderPipeline* changed = Snapshot();
  env_.PopState();
  executor.ForgetLastPipeline();
  executor.Apply(plain);
  const std::vector<std::string> plain_calls = fixed_calls();
  executor.Apply(changed);
  const std::vector<std::string> changed_calls = fixed_calls();
  ASSERT_EQ(plain_calls.size(), 3u);
  ASSERT_EQ(changed_calls.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_NE(plain_calls[i], changed_calls[i]);
  const int64_t made = executor.objects_made();
  for (int32_t round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    executor.Apply(plain);
    EXPECT_EQ(fixed_calls(), plain_calls);
    executor.Apply(changed);
    EXPECT_EQ(fixed_calls(), changed_calls);
  }
  EXPECT_EQ(executor.objects_made(), made);
  for (const char* how : {"lost device", "another device"}) {
    SCOPED_TRACE(how);
    if (how[0] == 'l') {
      executor.DropCaches();
    } else {
      executor.End();
      executor.Begin(nullptr, nullptr, &packet_);
      executor.End();
      executor.Begin(device_, device_->GetImmediateContext(), &packet_);
    }
    const int64_t before = executor.objects_made();
    executor.ForgetLastPipeline();
    executor.Apply(plain);
    EXPECT_EQ(executor.objects_made(), before + 4);  // its three states and the input layout
    executor.Apply(changed);
    EXPECT_EQ(executor.objects_made(), before + 7);
    Calls();
  }
}

TEST_F(DrawExecutionTest, ANewTargetUnbindsThePixelResourcesAndBindsTheSlotsAgain) {
  env_.SetTexture(0, &textures_[0]);
  env_.SetTexture(5, &textures_[1]);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Apply(Snapshot());
  Calls();
  env_.SetRenderTarget(0, color_b_);
  executor.Apply(Snapshot());
  const std::vector<std::string> calls = Calls();
  const std::vector<std::string> expected_prefix = {kUnbindPixelResources, "OMSetRenderTargets 4 colorB null null null depth",
                                                    "RSSetViewports 1 0 0 16 16 0 1", "RSSetScissorRects 1 0 0 16 16"};
  ASSERT_GE(calls.size(), expected_prefix.size());
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), expected_prefix);
  EXPECT_TRUE(Has(calls, "PSSetShaderResources 0 1 texA"));
  EXPECT_TRUE(Has(calls, "PSSetShaderResources 5 1 texB"));
}

// The depth target bound read-only and back: each change binds the targets
// again (the backend's pass and pipelines depend on it). Before its
// read-only view is made none is bound; the view is made once.
TEST_F(DrawExecutionTest, AReadOnlyDepthTargetBindsItsOwnViewAndBackAgain) {
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Apply(Snapshot());
  Calls();
  auto creations = [&] {
    int32_t n = 0;
    for (const std::string& line : device_->GetCallRecord()) n += line == "CreateDepthStencilView depth read-only";
    return n;
  };
  const std::string with_depth = "OMSetRenderTargets 4 colorA null null null depth";
  const struct {
    bool make;
    int32_t read_only;
    const char* bound;
  } steps[] = {
      {false, 1, "OMSetRenderTargets 4 colorA null null null null"},
      {false, 0, with_depth.c_str()},
      {true, 1, with_depth.c_str()},
      {true, 0, with_depth.c_str()},
      {true, 1, with_depth.c_str()},
  };
  int32_t made = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << step.make << " " << step.read_only);
    EXPECT_EQ(depth_->GetReadOnlyDepthView() != nullptr, made != 0);
    if (step.make) {
      ASSERT_NE(depth_->MakeReadOnlyDepthView(), nullptr);
    }
    made += creations();
    EXPECT_EQ(made, step.make ? 1 : 0);
    env_.SetDepthTargetReadOnly(step.read_only);
    executor.Apply(Snapshot());
    const std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), step.bound);
    // The same again binds nothing.
    executor.Apply(Snapshot());
    EXPECT_FALSE(Has(Calls(), step.bound));
  }
  EXPECT_EQ(depth_->MakeReadOnlyDepthView(), depth_->GetReadOnlyDepthView());
  EXPECT_TRUE(depth_->GetReadOnlyDepthView()->read_only());
  EXPECT_FALSE(depth_->GetDepthView()->read_only());
}

// Snapshots with blocks of their own that bind what the context holds already:
// only the new vertex data and the draw reach the context.
TEST_F(DrawExecutionTest, CallsThatSetWhatTheContextHoldsAreSkipped) {
  env_.SetTexture(0, &textures_[0]);
  env_.SetVertexStream(0, vertices_.data(), 16, 4);
  env_.SetPrimitive(0, 7, 0, 4);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  const KtRenderPipeline* first = Snapshot();
  executor.Apply(first);
  executor.Draw(first);
  Calls();
  env_.SetVertexStream(0, vertices_.data() + 16, 16, 4);  // the same upload buffer
  env_.SetTexture(0, &textures_[1]);
  env_.SetTexture(0, &textures_[0]);  // a new slot record with the same texture and sampler
  env_.SetShaderFloat4(constants_.ParameterIndex("unused"), 1, 2, 3, 4);  // new, equal constant lists
  const KtRenderPipeline* second = Snapshot();
  ASSERT_NE(second->streams, first->streams);
  ASSERT_NE(second->textures[0], first->textures[0]);
  executor.Apply(second);
  executor.Draw(second);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"UpdateBuffer Dummy Buffer for UpdateSubresource() 0 64",
                                               "DrawIndexed 6 0 0"}));
}

// Wherever the context may hold what the executor did not set, its calls are
// made again: a full apply, a new playback, a lost device.
TEST_F(DrawExecutionTest, WhatTheContextHoldsIsForgottenWhenItMayHaveChanged) {
  struct Case {
    const char* name;
    void (*forget)(KtDrawExecutor* executor, platform::GpuDevice* device, KtDynamicPacket* packet);
  } const cases[] = {
      {"full apply", [](KtDrawExecutor* e, platform::GpuDevice*, KtDynamicPacket*) { e->ForgetLastPipeline(); }},
      {"new playback",
       [](KtDrawExecutor* e, platform::GpuDevice* device, KtDynamicPacket* packet) {
         e->End();
         e->Begin(device, device->GetImmediateContext(), packet);
       }},
      {"lost device", [](KtDrawExecutor* e, platform::GpuDevice*, KtDynamicPacket*) { e->DropCaches(); }},
      {"another callback", [](KtDrawExecutor* e, platform::GpuDevice*, KtDynamicPacket*) { e->ForgetBound(); }},
  };
  env_.SetTexture(0, &textures_[0]);
  env_.SetPrimitive(0, 7, 0, 4);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  size_t offset = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.SetVertexStream(0, vertices_.data() + (offset += 16), 16, 4);
    const KtRenderPipeline* before = Snapshot();
    executor.Apply(before);
    executor.Draw(before);
    Calls();
    c.forget(&executor, device_, &packet_);
    env_.SetVertexStream(0, vertices_.data() + (offset += 16), 16, 4);
    const KtRenderPipeline* after = Snapshot();
    executor.Apply(after);
    executor.Draw(after);
    const std::vector<std::string> calls = CallNames();
    for (const char* name : {"IASetInputLayout", "IASetVertexBuffers", "IASetIndexBuffer", "IASetPrimitiveTopology"})
      EXPECT_TRUE(Has(calls, name)) << name << " in " << testing::PrintToString(calls);
  }
}

// A callback other than the engine's may bind on the context itself; playback
// does not trust what it remembers after one.
TEST_F(DrawExecutionTest, PlaybackForgetsWhatTheContextHoldsAfterAnotherCallback) {
  static platform::GpuBuffer* foreign = nullptr;
  platform::GpuBufferDesc desc;
  desc.size = 64;
  desc.bind = platform::kGpuBindVertexBuffer;
  desc.name = "foreign";
  GpuPtr<platform::GpuBuffer> buffer = device_->CreateBuffer(desc, nullptr);
  foreign = buffer.get();
  KtPassNode* node = env_.GetPassNode(kKtPassLight);  // recording order
  env_.SetVertexStream(0, vertices_.data(), 16, 4);
  env_.SetPrimitive(0, 7, 0, 4);
  ASSERT_NE(env_.AddDrawCommand(node, 0.0f, 0), nullptr);
  env_.SetDrawCallback([](const KtDrawCommand*, const KtRenderPipeline*, void*) -> int32_t {
    const uint32_t stride = 16, offset = 0;
    KtDrawGetExecutor().context()->IASetVertexBuffers(0, 1, &foreign, &stride, &offset);
    return 1;
  });
  ASSERT_NE(env_.AddDrawCommand(node, 0.0f, 0), nullptr);
  env_.SetDefaultDrawCallback();
  env_.SetVertexStream(0, vertices_.data() + 16, 16, 4);
  ASSERT_NE(env_.AddDrawCommand(node, 0.0f, 0), nullptr);
  const KtDrawCommandList list = env_.commands();
  KtEnv::GatherCommands(env_.root(), &list, 1);
  Calls();
  EXPECT_EQ(KtEnv::ExecuteNodes(env_.root()), 3);
  std::vector<std::string> after_foreign;
  bool seen = false;
  for (const std::string& call : Calls()) {
    if (seen) after_foreign.push_back(call);
    seen = seen || call == "IASetVertexBuffers 0 1 foreign/16/0";
  }
  ASSERT_TRUE(seen);
  EXPECT_TRUE(Has(after_foreign, "IASetVertexBuffers 0 1 Dummy Buffer for UpdateSubresource()/16/0"))
      << testing::PrintToString(after_foreign);
}

TEST_F(DrawExecutionTest, ConstantsGoFromTheListOrTheDefaultsIntoTheShadowAndTheBuffer) {
  shader_.indexes = {constants_.ParameterIndex("tint"), constants_.ParameterIndex("offset")};
  env_.SetVertexShader(nullptr);
  env_.SetVertexShader(&shader_);  // the lists are built for the shader's constants
  env_.SetShaderFloat4(shader_.indexes[0], 1, 2, 3, 4);
  KtDrawGetExecutor().Apply(Snapshot());
  float shadow[8];
  std::memcpy(shadow, shader_.shadow, sizeof(shadow));
  EXPECT_EQ(std::vector<float>(shadow, shadow + 8), (std::vector<float>{1, 2, 3, 4, 9, 8, 7, 6}));
  const std::vector<std::string> calls = Calls();
  EXPECT_TRUE(Has(calls, "UpdateBuffer Vertex Shader Constants 0 32")) << testing::PrintToString(calls);
  EXPECT_TRUE(Has(calls, "VSSetConstantBuffers 0 1 Vertex Shader Constants"));
  EXPECT_TRUE(Has(calls, "UpdateBuffer Pixel Shader Constants 0 32"));
  EXPECT_TRUE(Has(calls, "PSSetConstantBuffers 0 1 Pixel Shader Constants"));
}

TEST_F(DrawExecutionTest, AFloat4ArrayUploadsItsRowsAndNoMore) {
  // A six-row array (96 bytes, more than a record's inline matrix) and the
  // defaulted constant behind it.
  shader_.shadow_size = 128;
  shader_.offsets[1] = 96;
  shader_.sizes[0] = 96;
  shader_.indexes = {constants_.ParameterIndex("bones"), constants_.ParameterIndex("offset")};
  env_.SetVertexShader(nullptr);
  env_.SetVertexShader(&shader_);
  float six[24];
  for (int i = 0; i < 24; ++i) six[i] = float(i + 1);
  env_.current_state()->SetConstantFloat4Array(shader_.indexes[0], six, 6);
  KtDrawGetExecutor().Apply(Snapshot());
  float shadow[28];
  std::memcpy(shadow, shader_.shadow, sizeof(shadow));
  std::vector<float> want(six, six + 24);
  want.insert(want.end(), {9, 8, 7, 6});
  EXPECT_EQ(std::vector<float>(shadow, shadow + 28), want);
  // Two rows replace the first 32 bytes; the rest of the array stays as it was.
  const float two[8] = {-1, -2, -3, -4, -5, -6, -7, -8};
  env_.current_state()->SetConstantFloat4Array(shader_.indexes[0], two, 2);
  KtDrawGetExecutor().Apply(Snapshot());
  std::memcpy(shadow, shader_.shadow, sizeof(shadow));
  for (int i = 0; i < 8; ++i) want[i] = two[i];
  EXPECT_EQ(std::vector<float>(shadow, shadow + 28), want);
}

TEST_F(DrawExecutionTest, EqualConstantListsUploadNothingAgain) {
  shader_.indexes = {constants_.ParameterIndex("tint"), constants_.ParameterIndex("offset")};
  env_.SetVertexShader(nullptr);
  env_.SetVertexShader(&shader_);
  env_.SetShaderFloat4(shader_.indexes[0], 1, 2, 3, 4);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  const KtRenderPipeline* first = Snapshot();
  executor.Apply(first);
  Calls();
  // Every snapshot after a constant change builds new lists; equal ones change nothing.
  env_.SetScissor(1, 1, 8, 8);
  const KtRenderPipeline* second = Snapshot();
  ASSERT_NE(second->vertex_constants, first->vertex_constants);
  executor.Apply(second);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"RSSetScissorRects 1 1 1 8 8"}));
  env_.SetShaderFloat4(shader_.indexes[0], 5, 6, 7, 8);
  executor.Apply(Snapshot());
  const std::vector<std::string> calls = Calls();
  EXPECT_TRUE(Has(calls, "UpdateBuffer Vertex Shader Constants 0 32"));
  EXPECT_TRUE(Has(calls, "UpdateBuffer Pixel Shader Constants 0 32"));
}

// Sorted draws switch between a few shaders from draw to draw, and every
// texture set gives the slot a new record: the resource layer is asked once a
// playback for each shader item and texture, and again in the next playback
// (whose device may be new); every switch still binds and uploads.
TEST_F(DrawExecutionTest, ShadersAndTexturesAreAskedOfTheResourceLayerOncePerPlayback) {
  struct Counting : FakeDrawResourceService {
    int vertex = 0, pixel = 0, shadow = 0, view = 0;
    platform::GpuVertexShader* VertexShader(const Kt2Shader* shader, const uint8_t** code, size_t* size) override {
      ++vertex;
      return FakeDrawResourceService::VertexShader(shader, code, size);
    }
    platform::GpuPixelShader* PixelShader(const Kt2Shader* shader) override {
      ++pixel;
      return FakeDrawResourceService::PixelShader(shader);
    }
    uint8_t* ConstantShadow(const Kt2Shader* shader, uint32_t* size) override {
      ++shadow;
      return FakeDrawResourceService::ConstantShadow(shader, size);
    }
    platform::GpuShaderResourceView* TextureView(const Kt2Texture* texture, uint32_t* levels) override {
      ++view;
      return FakeDrawResourceService::TextureView(texture, levels);
    }
  } counting;
  KtDrawSetResourceService(&counting);
  FakeShaderItem other;
  other.byte_code = kCode;
  other.byte_code_size = sizeof(kCode);
  other.vs = device_->CreateVertexShader(kCode, sizeof(kCode));
  other.ps = device_->CreatePixelShader(kCode, sizeof(kCode));
  shader_.indexes = other.indexes = {constants_.ParameterIndex("tint"), constants_.ParameterIndex("offset")};
  env_.SetVertexStream(0, vertices_.data(), 16, 4);
  env_.SetPrimitive(0, 7, 0, 4);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  auto frame = [&] {
    for (int d = 0; d < 6; ++d) {
      FakeShaderItem* item = d % 2 == 0 ? &shader_ : &other;
      env_.SetVertexShader(item);
      env_.SetPixelShader(item);
      env_.SetTexture(0, &textures_[1]);
      env_.SetTexture(0, &textures_[0]);  // a new record of the same texture
      env_.SetShaderFloat4(shader_.indexes[0], float(d), 0, 0, 1);
      const KtRenderPipeline* p = Snapshot();
      executor.Apply(p);
      executor.Draw(p);
    }
  };
  frame();
  EXPECT_EQ(counting.vertex, 2);
  EXPECT_EQ(counting.pixel, 2);
  EXPECT_EQ(counting.shadow, 4);  // each item's layout, for each stage
  EXPECT_EQ(counting.view, 1);
  std::map<std::string, int> counts;
  for (const std::string& name : CallNames()) ++counts[name];
  EXPECT_EQ(counts["VSSetShader"], 6);
  EXPECT_EQ(counts["PSSetShader"], 6);
  EXPECT_EQ(counts["UpdateBuffer"], 6 * 3);  // both stages' constants and the vertices
  EXPECT_EQ(counts["PSSetShaderResources"], 2);  // the first apply's unbinding, then the texture once
  EXPECT_EQ(counts["DrawIndexed"], 6);
  // The last draw's constant reached the shadow of its shader.
  float tint[4];
  std::memcpy(tint, other.shadow, sizeof(tint));
  EXPECT_EQ(std::vector<float>(tint, tint + 4), (std::vector<float>{5, 0, 0, 1}));

  executor.ForgetAll();
  frame();
  EXPECT_EQ(counting.vertex, 4);
  EXPECT_EQ(counting.pixel, 4);
  EXPECT_EQ(counting.shadow, 8);
  EXPECT_EQ(counting.view, 2);
  KtDrawSetResourceService(&resources_);
}

// Sorted passes come back to the same textures and resource buffers draw
// after draw; what the resource layer gives for them is asked once a
// playback, and asked again in the next one, whose answers may differ.
TEST_F(DrawExecutionTest, ResourceItemsAreAskedOncePerPlaybackAndAgainInTheNext) {
  struct Resource {
    GpuPtr<platform::GpuBuffer> vertices, indices;
    uint32_t stride = 16;
  };
  struct Counting : FakeDrawResourceService {
    int views = 0, streams = 0, levels = 0;
    platform::GpuShaderResourceView* TextureView(const Kt2Texture* texture, uint32_t* levels_out) override {
      ++views;
      return FakeDrawResourceService::TextureView(texture, levels_out);
    }
    platform::GpuBuffer* StreamBuffer(const Kt2ResourceItem* item, uint32_t index, uint32_t* stride) override {
      ++streams;
      const auto* resource = reinterpret_cast<const Resource*>(item);
      if (index != 0) return nullptr;
      *stride = resource->stride;
      return resource->vertices.get();
    }
    bool IndexLevel(const Kt2ResourceItem* item, uint32_t level, KtDrawIndexLevel* out) override {
      ++levels;
      const auto* resource = reinterpret_cast<const Resource*>(item);
      if (resource->indices == nullptr || level != 0) return false;
      *out = KtDrawIndexLevel{nullptr, 36, resource->indices.get(), 1, 72};
      return true;
    }
  } counting;
  auto buffer = [&](const char* name, uint32_t bytes, uint32_t bind) {
    platform::GpuBufferDesc desc;
    desc.size = bytes;
    desc.bind = bind;
    desc.name = name;
    return device_->CreateBuffer(desc, nullptr);
  };
  Resource resources[2];
  resources[0].vertices = buffer("vertices0", 16 * 64, platform::kGpuBindVertexBuffer);
  resources[1].vertices = buffer("vertices1", 16 * 64, platform::kGpuBindVertexBuffer);
  resources[0].indices = buffer("indices0", 72, platform::kGpuBindIndexBuffer);
  resources[1].indices = buffer("indices1", 72, platform::kGpuBindIndexBuffer);
  KtDrawSetResourceService(&counting);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  // Draw d: texture d % 2 on slot 0, resource d % 2's vertices and indices;
  // the buffers and the view it binds, and whether it drew.
  auto draw = [&](int d) {
    env_.PushState();
    env_.SetTexture(0, &textures_[d % 2]);
    const Resource& r = resources[d % 2];
    auto* stream = static_cast<KtVertexStream*>(packet_.Alloc(sizeof(KtVertexStream)));
    *stream = KtVertexStream{&r, 64, 16, 1, 0};
    env_.current_state()->GetWritableStreams()[0] = stream;
    auto* record = static_cast<KtDrawRecord*>(packet_.Alloc(sizeof(KtDrawRecord)));
    *record = KtDrawRecord{&r, 0, 36, 4, 0, 1, 0xFF, {}};
    env_.current_state()->GetWritableDraws()[0] = record;
    const KtRenderPipeline* p = Snapshot();
    executor.Apply(p);
    std::string bound = executor.Draw(p) == 1 ? "drawn" : "not drawn";
    env_.PopState();
    for (const std::string& call : Calls())
      if (call.rfind("IASetVertexBuffers", 0) == 0 || call.rfind("IASetIndexBuffer", 0) == 0 ||
          call.rfind("PSSetShaderResources 0 1 ", 0) == 0)
        bound += ", " + call;
    return bound;
  };
  const std::string kDraws[2] = {
      "drawn, IASetVertexBuffers 0 1 vertices0/16/0, PSSetShaderResources 0 1 texA, IASetIndexBuffer indices0 uint16 0",
      "drawn, IASetVertexBuffers 0 1 vertices1/16/0, PSSetShaderResources 0 1 texB, IASetIndexBuffer indices1 uint16 0"};
  for (int d = 0; d < 6; ++d) EXPECT_EQ(draw(d), kDraws[d % 2]) << d;
  EXPECT_EQ(counting.views, 2);
  EXPECT_EQ(counting.streams, 2);
  EXPECT_EQ(counting.levels, 2);

  // Between playbacks the items may change: the next one asks again and binds what it is given.
  resources[0].vertices = buffer("wider0", 32 * 64, platform::kGpuBindVertexBuffer);
  resources[0].stride = 32;
  resources[1].indices = nullptr;
  executor.ForgetAll();
  const std::string kChanged[3] = {
      "drawn, IASetVertexBuffers 0 1 wider0/32/0, PSSetShaderResources 0 1 texA, IASetIndexBuffer indices0 uint16 0",
      // No index data: nothing drawn, so the index buffer bound stays the one before.
      "not drawn, IASetVertexBuffers 0 1 vertices1/16/0, PSSetShaderResources 0 1 texB",
      "drawn, IASetVertexBuffers 0 1 wider0/32/0, PSSetShaderResources 0 1 texA"};
  for (int d = 0; d < 6; ++d) EXPECT_EQ(draw(d), kChanged[d == 0 ? 0 : d % 2 == 1 ? 1 : 2]) << d;
  EXPECT_EQ(counting.views, 4);
  EXPECT_EQ(counting.streams, 4);
  EXPECT_EQ(counting.levels, 4);
  KtDrawSetResourceService(&resources_);
}

TEST_F(DrawExecutionTest, DrawsByPrimitiveTypeCheckTheirCounts) {
  struct Case {
    const char* name;
    int32_t type;
    uint32_t first, count, stream_count;
    std::vector<std::string> draw;  // the index buffer and draw lines; empty: nothing drawn
  } const cases[] = {
      {"quad list of 6", 7, 0, 6, 6,
       {"IASetIndexBuffer Default Index Buffer Quad List uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 6 0 0"}},
      {"rectangles of 8", 8, 0, 8, 8,
       {"IASetIndexBuffer Default Index Buffer Quad List uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 12 0 0"}},
      {"fan of 5", 6, 0, 5, 5,
       {"IASetIndexBuffer Default Index Buffer Triangle Fan uint16 0", "IASetPrimitiveTopology triangle_list",
        "DrawIndexed 9 0 0"}},
      {"fan of 3", 6, 0, 3, 3,
       {"IASetIndexBuffer Default Index Buffer Triangle Fan uint16 0", "IASetPrimitiveTopology triangle_list",
        "DrawIndexed 3 0 0"}},
      // 3 x 2 - 6 would be negative: nothing is drawn.
      {"fan of 2", 6, 0, 2, 2, {}},
      {"quad list of 3", 7, 0, 3, 3, {}},
      {"count 0 takes stream 0's", 4, 0, 0, 12, {"IASetPrimitiveTopology triangle_list", "Draw 12 0"}},
      {"strip from 2", 5, 2, 4, 6, {"IASetPrimitiveTopology triangle_strip", "Draw 4 2"}},
      {"past the stream", 4, 2, 12, 12, {}},
      {"fan past the stream", 6, 0, 9, 8, {}},
      {"more quads than the pattern", 7, 0, 65536, 65536, {}},
  };
  KtDrawExecutor& executor = KtDrawGetExecutor();
  std::vector<uint8_t> vertices(65536 * 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.PushState();
    env_.SetVertexStream(0, vertices.data(), c.stream_count > 4096 ? 1 : 16, c.stream_count);
    env_.SetPrimitive(0, c.type, c.first, c.count);
    const KtRenderPipeline* p = Snapshot();
    executor.ForgetLastPipeline();  // each case binds its index buffer and topology
    executor.Apply(p);
    Calls();
    EXPECT_EQ(executor.Draw(p), c.draw.empty() ? 0 : 1);
    EXPECT_EQ(Calls(), c.draw);
    env_.PopState();
  }
}

TEST_F(DrawExecutionTest, IndexedDrawsBuildOrCopyTheirIndices) {
  const uint16_t indices[8] = {10, 11, 12, 13, 20, 21, 22, 23};
  env_.SetVertexStream(0, vertices_.data(), 16, 40);
  struct Case {
    const char* name;
    uint8_t type;
    uint32_t first, count;
    std::vector<std::string> calls;
  } const cases[] = {
      // Six 16-bit indices per quad, built in frame memory.
      {"quads", 7, 0, 8,
       {"IASetIndexBuffer buffer24 uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 12 0 0"}},
      // (0, j + 1, j + 2) for each triangle of the fan.
      {"fan", 6, 0, 5, {"IASetIndexBuffer buffer18 uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 9 0 0"}},
      // Other types copy (first + count) indices.
      {"list", 4, 2, 6, {"IASetIndexBuffer buffer16 uint16 0", "IASetPrimitiveTopology triangle_list", "DrawIndexed 6 2 0"}},
  };
  KtDrawExecutor& executor = KtDrawGetExecutor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.PushState();
    auto* record = static_cast<KtDrawRecord*>(packet_.Alloc(sizeof(KtDrawRecord)));
    *record = KtDrawRecord{indices, c.first, c.count, c.type, 0, 0, 0xFF, {}};
    env_.current_state()->GetWritableDraws()[0] = record;
    const KtRenderPipeline* p = Snapshot();
    executor.ForgetLastPipeline();
    executor.Apply(p);
    Calls();
    const int64_t made = executor.objects_made();
    EXPECT_EQ(executor.Draw(p), 1);
    EXPECT_EQ(executor.objects_made(), made + 1);  // one temporary index buffer
    EXPECT_EQ(Calls(), c.calls);
    env_.PopState();
  }
}

TEST_F(DrawExecutionTest, MemoryStreamsUseTheSmallestUploadBufferThatHoldsThem) {
  struct Case {
    uint32_t bytes;
    bool upload;
  } const cases[] = {{64, true}, {65, true}, {65536, true}, {65537, false}};
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Apply(Snapshot());  // the fixed-function states and the input layout are made once
  std::vector<uint8_t> data(65537);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    env_.SetVertexStream(0, data.data(), 1, c.bytes);
    const int64_t made = executor.objects_made();
    executor.Apply(Snapshot());
    const std::vector<std::string> calls = Calls();
    const std::string update = "UpdateBuffer Dummy Buffer for UpdateSubresource() 0 " + std::to_string(c.bytes);
    EXPECT_EQ(Has(calls, update), c.upload) << testing::PrintToString(calls);
    EXPECT_EQ(executor.objects_made(), made + (c.upload ? 0 : 1));
  }
  EXPECT_EQ(KtDrawUploadBufferIndex(64), 0);
  EXPECT_EQ(KtDrawUploadBufferIndex(65), 1);
  EXPECT_EQ(KtDrawUploadBufferIndex(65536), kKtUploadBufferCount - 1);
  EXPECT_EQ(KtDrawUploadBufferIndex(65537), -1);
}

TEST_F(DrawExecutionTest, ClearCallbacksClearWhatTheirTargetsBlockHolds) {
  env_.SetRenderTarget(1, color_b_);
  env_.SetClearColor(0xFF0000FFu);  // red, opaque
  env_.current_state()->GetWritableTargets()->clear_stencil = 5;
  struct Case {
    KtDrawCallback callback;
    std::vector<std::string> clears;
  } const cases[] = {
      {&KtEngineClearColorCallback, {"ClearRenderTargetView colorA 1 0 0 1", "ClearRenderTargetView colorB 1 0 0 1"}},
      {&KtEngineClearDepthCallback, {"ClearDepthStencilView depth 1 1 5"}},
      {&KtEngineClearDepthStencilCallback, {"ClearDepthStencilView depth 3 1 5"}},
      {&KtEngineClearStencilCallback, {"ClearDepthStencilView depth 2 0 5"}},
      {&KtEngineClearColorDepthCallback,
       {"ClearRenderTargetView colorA 1 0 0 1", "ClearRenderTargetView colorB 1 0 0 1",
        "ClearDepthStencilView depth 3 1 5"}},
  };
  for (const Case& c : cases) {
    env_.SetDrawCallback(c.callback);
    KtDrawCommand* command = env_.AddDrawCommand(env_.GetPassNode(kKtPassInit), 0.0f, 0);
    ASSERT_NE(command, nullptr);
    KtDrawGetExecutor().ForgetLastPipeline();
    KtDrawGetExecutor().Apply(command->pipeline);
    Calls();
    EXPECT_EQ(command->callback(command, command->pipeline, command->payload()), 1);
    EXPECT_EQ(Calls(), c.clears);
  }
}

TEST(DrawStateTables, CodesMapToTheGpuLayersValues) {
  using platform::GpuBlend;
  using platform::GpuComparison;
  EXPECT_EQ(KtDrawCompare(3), GpuComparison::kLessEqual);
  EXPECT_EQ(KtDrawCompare(6), GpuComparison::kGreaterEqual);
  const GpuBlend factors[15] = {GpuBlend::kZero,        GpuBlend::kOne,          GpuBlend::kSrcColor,
                                GpuBlend::kInvSrcColor, GpuBlend::kSrcAlpha,     GpuBlend::kInvSrcAlpha,
                                GpuBlend::kDestColor,   GpuBlend::kInvDestColor, GpuBlend::kDestAlpha,
                                GpuBlend::kInvDestAlpha, GpuBlend::kBlendFactor, GpuBlend::kInvBlendFactor,
                                GpuBlend::kOne,         GpuBlend::kOne,          GpuBlend::kSrcAlphaSat};
  for (uint32_t code = 0; code < 15; ++code) EXPECT_EQ(KtDrawBlendFactor(code), factors[code]) << code;
  EXPECT_EQ(KtDrawBlendOp(2), platform::GpuBlendOp::kMin);
  EXPECT_EQ(KtDrawBlendOp(4), platform::GpuBlendOp::kRevSubtract);
  EXPECT_EQ(KtDrawStencilOp(6), platform::GpuStencilOp::kIncr);
  EXPECT_EQ(KtDrawCullMode(1), platform::GpuCullMode::kFront);
  EXPECT_EQ(KtDrawAddressMode(1), platform::GpuAddressMode::kBorder);
  EXPECT_EQ(KtDrawAddressMode(3), platform::GpuAddressMode::kMirror);
  EXPECT_EQ(KtDrawTopology(6), platform::GpuTopology::kTriangleList);
  EXPECT_EQ(KtDrawTopology(3), platform::GpuTopology::kLineStrip);

  // Filter index and sampler limits.
  KtSamplerDesc desc = KtDefaultSamplerDesc();
  desc.filter[0] = 1;
  desc.filter[1] = 0;
  desc.filter[2] = 1;
  desc.anisotropy = 1;
  EXPECT_EQ(KtDrawFilterIndex(desc), 5);
  desc.anisotropy = 4;
  desc.lod_bias = 40.0f;
  desc.min_lod = 3;
  desc.max_lod = 15;
  EXPECT_EQ(KtDrawFilterIndex(desc), 13);
  const platform::GpuSamplerDesc s = KtDrawSamplerDesc(desc, 3);
  EXPECT_TRUE(s.anisotropic);
  EXPECT_EQ(s.max_anisotropy, 4u);
  EXPECT_EQ(s.mip_lod_bias, 15.96875f);
  EXPECT_EQ(s.min_lod, 2.0f);
  EXPECT_EQ(s.max_lod, 2.0f);
  EXPECT_EQ(s.border_color[0], 0.0f);

  // Fixed state: blend factor colour order and the back face following the front.
  KtFixedState fixed = KtDefaultFixedState();
  fixed.bytes[8] = 255;
  fixed.bytes[11] = 51;
  float factor[4];
  KtDrawBlendFactorColor(fixed, factor);
  EXPECT_FLOAT_EQ(factor[0], 0.2f);
  EXPECT_FLOAT_EQ(factor[1], 1.0f);
  fixed.bytes[15] = 0x22;  // pass replace, compare equal
  platform::GpuDepthStencilDesc d = KtDrawDepthStencilDesc(fixed);
  EXPECT_EQ(d.front.pass, platform::GpuStencilOp::kReplace);
  EXPECT_EQ(d.back.func, GpuComparison::kEqual);
  fixed.bytes[1] |= 2;
  d = KtDrawDepthStencilDesc(fixed);
  EXPECT_EQ(d.back.func, GpuComparison::kAlways);
  const platform::GpuBlendDesc b = KtDrawBlendDesc(KtDefaultFixedState());
  EXPECT_EQ(b.target[0].write_mask, 0xF);
  EXPECT_EQ(b.target[1].write_mask, 0);
  EXPECT_EQ(b.target[4].write_mask, 0);
  EXPECT_TRUE(b.independent_blend);
}

TEST(DrawStateTables, VertexFormatsAsElementTypes) {
  using platform::GpuVertexType;
  struct Case {
    int32_t format;
    bool known;
    GpuVertexType type;
    uint8_t components;
  } const cases[] = {
      {3, true, GpuVertexType::kFloat32, 3},  {8, true, GpuVertexType::kFloat16, 4},
      {7, false, {}, 0},                      {11, true, GpuVertexType::kSint8, 4},
      {23, true, GpuVertexType::kSnorm16, 4}, {25, false, {}, 0},
      {38, true, GpuVertexType::kUnorm8, 4},  {43, false, {}, 0},
      {45, true, GpuVertexType::kUint32, 1},  {46, true, GpuVertexType::kUnorm8, 4},
      {0, false, {}, 0},                      {47, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    GpuVertexType type{};
    uint8_t components = 0;
    ASSERT_EQ(KtDrawVertexFormat(c.format, &type, &components), c.known);
    if (!c.known) continue;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(components, c.components);
  }
}

// Instanced draws: the per-instance stream bounds the instances, stream 0
// the vertices; one draw call repeats the primitive.
TEST_F(DrawExecutionTest, InstancedDrawsRepeatThePrimitiveOncePerRecord) {
  Kt2VertexDeclaration decl(3, 2);
  decl.SetStream(0, nullptr, 12, 0);
  decl.SetStream(1, nullptr, 16, 0);
  decl.SetStreamPerInstance(1);
  decl.AddElement(0, kKt2DeclUsagePosition, 0, 0, 3);
  decl.AddElement(1, kKt2DeclUsageTexcoord, 0, 0, 3);
  decl.AddElement(1, kKt2DeclUsageColor, 0, 12, 46);
  ASSERT_EQ(decl.Finish(), 1);
  EXPECT_EQ(decl.GetInstanceMask(), 2u);
  struct Case {
    const char* name;
    int32_t type;
    uint32_t count, instances, records;
    std::vector<std::string> draw;
  } const cases[] = {
      {"quads", 7, 4, 3, 3,
       {"IASetIndexBuffer Default Index Buffer Quad List uint16 0", "IASetPrimitiveTopology triangle_list",
        "DrawIndexedInstanced 6 3 0 0 0"}},
      {"triangles", 4, 3, 2, 5, {"IASetPrimitiveTopology triangle_list", "DrawInstanced 3 2 0 0"}},
      {"more instances than records", 7, 4, 4, 3, {}},
      {"more vertices than corners", 7, 8, 3, 3, {}},
  };
  KtDrawExecutor& executor = KtDrawGetExecutor();
  std::vector<uint8_t> corners(4 * 12), records(16 * 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.PushState();
    env_.SetVertexDeclaration(&decl);
    env_.SetVertexStream(0, corners.data(), 12, 4);
    env_.SetVertexStream(1, records.data(), 16, c.records);
    env_.SetInstancedPrimitive(0, c.type, 0, c.count, c.instances);
    const KtRenderPipeline* p = Snapshot();
    ASSERT_EQ(p->draws[0]->instances, c.instances);
    executor.ForgetLastPipeline();
    executor.Apply(p);
    Calls();
    EXPECT_EQ(executor.Draw(p), c.draw.empty() ? 0 : 1);
    EXPECT_EQ(Calls(), c.draw);
    env_.PopState();
  }
  // SetPrimitive after an instanced record draws once again.
  env_.PushState();
  env_.SetInstancedPrimitive(0, 4, 0, 3, 2);
  env_.SetPrimitive(0, 4, 0, 3);
  EXPECT_EQ(Snapshot()->draws[0]->instances, 0u);
  env_.PopState();
}

}  // namespace
