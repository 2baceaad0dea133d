// The model renderer's built-in shaders and dummy texture: the skinning table's
// indexing, the stream-output entries, and what Create makes on the null and
// Vulkan devices (with the stream-output switch falling back on Vulkan).
#include "model/model_shaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3d_resource.h"
#include "kernel/heap.h"
#include "model/kt2_model_items.h"
#include "platform/gpu/gpu_context.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "support/log_capture.h"
#include "support/small_graphic_server.h"

namespace {

TEST(ModelShadersTest, LayoutIndexCoversTheSevenLayoutsAndRefusesTheRest) {
  struct Case {
    uint32_t influences;
    const char* layout;
    int32_t index;
  };
  const Case cases[] = {
      {1, "p", 0},       {1, "pn", 1},  {1, "pntb", 3}, {1, "pntt", 4},    {1, "pnttbb", 6}, {2, "p", 7},
      {3, "pnt", 16},    {4, "pnttbb", 27},
      // Outside the tables: no shader, never the slot before the row.
      {0, "p", -1},      {5, "p", -1},  {1, nullptr, -1}, {1, "", -1}, {1, "pb", -1}, {1, "P", -1},
      {2, "pnttbbb", -1}, {4, "pntbt", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.influences) + " " + (c.layout ? c.layout : "null"));
    EXPECT_EQ(Kt2ModelShaders::GetLayoutIndex(c.influences, c.layout), c.index);
    if (c.index < 0) {
      EXPECT_EQ(Kt2ModelShaders::GetSkinningVertexShader(c.influences, c.layout), nullptr);
      EXPECT_EQ(Kt2ModelShaders::GetSkinningGeometryShader(c.influences, c.layout), nullptr);
    }
  }
  for (uint32_t k : {0u, 5u}) EXPECT_EQ(Kt2ModelShaders::GetSkinningComputeShader(k, 1), nullptr);
  for (uint32_t n : {0u, 8u}) EXPECT_EQ(Kt2ModelShaders::GetSkinningComputeShader(1, n), nullptr);
  EXPECT_STREQ(Kt2ModelShaders::GetSkinningShaderName(0), "kt2_model_skinning_f_1_p");
  EXPECT_STREQ(Kt2ModelShaders::GetSkinningShaderName(11), "kt2_model_skinning_f_2_pntt");
  EXPECT_STREQ(Kt2ModelShaders::GetSkinningShaderName(27), "kt2_model_skinning_f_4_pnttbb");
  EXPECT_EQ(Kt2ModelShaders::GetSkinningShaderName(28), nullptr);
}

std::string Entries(int32_t layout) {
  uint32_t count = 0;
  const platform::GpuStreamOutputEntry* entries = Kt2ModelShaders::GetStreamOutputEntries(layout, &count);
  std::string text;
  for (uint32_t i = 0; i < count; ++i) {
    const platform::GpuStreamOutputEntry& e = entries[i];
    EXPECT_EQ(e.stream, 0u);
    EXPECT_EQ(e.start_component, 0u);
    EXPECT_EQ(e.component_count, 4u);
    EXPECT_EQ(e.slot, 0u);
    text += (text.empty() ? "" : " ") + e.semantic + std::to_string(e.semantic_index);
  }
  return text;
}

TEST(ModelShadersTest, StreamOutputEntriesFollowTheLayout) {
  EXPECT_EQ(Entries(0), "SV_POSITION0");
  EXPECT_EQ(Entries(1), "SV_POSITION0 NORMAL0");
  EXPECT_EQ(Entries(3), "SV_POSITION0 NORMAL0 TANGENT0 BINORMAL0");
  // Two tangents and no binormal: not the same as "pntb".
  EXPECT_EQ(Entries(4), "SV_POSITION0 NORMAL0 TANGENT0 TANGENT1");
  EXPECT_EQ(Entries(6), "SV_POSITION0 NORMAL0 TANGENT0 TANGENT1 BINORMAL0 BINORMAL1");
  EXPECT_EQ(Entries(-1), "");
  EXPECT_EQ(Entries(7), "");
}

TEST(ModelShadersTest, FrameCounterWraps) {
  const uint32_t saved = Kt2ModelShaders::GetFrameCount();
  Kt2ModelShaders::SetFrameCount(0xffffffffu);
  Kt2ModelShaders::CountFrame();
  EXPECT_EQ(Kt2ModelShaders::GetFrameCount(), 0u);
  Kt2ModelShaders::SetFrameCount(saved);
}

struct DeviceCase {
  platform::GpuBackendKind backend;
  bool stream_output;  // the device makes geometry shaders
};

class ModelShadersDeviceTest : public ::testing::TestWithParam<DeviceCase> {
 protected:
  void SetUp() override {
    graphics_.Start("ModelShadersTest", GetParam().backend);
    if (KtD3DGetDevice() == nullptr) GTEST_SKIP() << "no device of that kind";
  }
  void TearDown() override {
    Kt2ModelShaders::Destroy();
    Kt2ModelShaders::SetStreamOutSkinning(0);
    graphics_.Stop();
  }
  q7test::SmallGraphicServer graphics_;
};

TEST_P(ModelShadersDeviceTest, CreateMakesEveryShaderAndTheDummyTexture) {
  Kt2ModelShaders::SetStreamOutSkinning(1);
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] { Kt2ModelShaders::Create(); });
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Kt2VertexShader* vs = Kt2ModelShaders::GetDefaultVertexShaderResource(i);
    Kt2PixelShader* ps = Kt2ModelShaders::GetDefaultPixelShaderResource(i);
    ASSERT_TRUE(vs && ps);
    // The model items carry the resources.
    ASSERT_NE(Kt2ModelShaders::GetDefaultVertexShader(i), nullptr);
    ASSERT_NE(Kt2ModelShaders::GetDefaultPixelShader(i), nullptr);
    EXPECT_EQ(Kt2ModelShaders::GetDefaultVertexShader(i)->GetResource(), vs);
    EXPECT_EQ(Kt2ModelShaders::GetDefaultPixelShader(i)->GetResource(), ps);
    EXPECT_NE(vs->GetDeviceShader(), nullptr);
    ASSERT_EQ(vs->GetConstantCount(), 1u);
    EXPECT_STREQ(vs->GetConstants()[0].source, "WORLDVIEWPROJECTION");
    EXPECT_STREQ(vs->GetConstants()[0].name, "_kt_world_view_projection_matrix");
  }
  // Pixel shaders 0 and 2 sample "COLORMAP0"; 1 writes the primitive colour.
  for (int32_t i : {0, 2}) {
    Kt2PixelShader* ps = Kt2ModelShaders::GetDefaultPixelShaderResource(i);
    ASSERT_EQ(ps->GetTextureCount(), 1u);
    EXPECT_STREQ(ps->GetTextures()[0].name, "COLORMAP0");
    EXPECT_STREQ(ps->GetTextures()[0].binding, "KTHINT_COLORMAP0_TEXCOORD0");
  }
  ASSERT_EQ(Kt2ModelShaders::GetDefaultPixelShaderResource(1)->GetConstantCount(), 1u);
  EXPECT_STREQ(Kt2ModelShaders::GetDefaultPixelShaderResource(1)->GetConstants()[0].source, "PRIMITIVE_COLOR");
  EXPECT_EQ(Kt2ModelShaders::GetDefaultVertexShaderResource(3), nullptr);

  for (uint32_t k = 1; k <= 4; ++k) {
    for (uint32_t n = 1; n <= 7; ++n) {
      SCOPED_TRACE(std::to_string(k) + " " + std::to_string(n));
      Kt2ComputeShader* cs = Kt2ModelShaders::GetSkinningComputeShader(k, n);
      ASSERT_NE(cs, nullptr);
      EXPECT_NE(Kt2ModelShaders::GetSkinningComputeDeviceShader(k, n), nullptr);
      // The bone matrices are the second constant buffer, which the skinning
      // fills whole: no constants of their own, and no view.
      ASSERT_EQ(cs->GetConstantCount(), 2u);
      EXPECT_STREQ(cs->GetConstants()[0].name, "_kt_vertex_count");
      EXPECT_STREQ(cs->GetConstants()[1].name, "_kt_bone_count");
      ASSERT_NE(cs->GetConstants()[1].location, nullptr);
      EXPECT_EQ(cs->GetConstants()[1].location->offset, 4u);
      EXPECT_STREQ(cs->GetConstants()[1].source, "SKINNING_BONE_COUNT");
      ASSERT_EQ(cs->GetTextureCount(), 2u);
      EXPECT_STREQ(cs->GetTextures()[0].name, "influences");
      EXPECT_STREQ(cs->GetTextures()[1].name, "verticesIn");
    }
  }
  const char* layouts[] = {"p", "pn", "pnt", "pntb", "pntt", "pnttb", "pnttbb"};
  for (uint32_t k = 1; k <= 4; ++k) {
    for (const char* layout : layouts) {
      SCOPED_TRACE(std::to_string(k) + " " + layout);
      Kt2VertexShader* vs = Kt2ModelShaders::GetSkinningVertexShader(k, layout);
      ASSERT_NE(vs, nullptr);
      // Position, the layout's letters past p, weights and indices.
      EXPECT_EQ(vs->GetInputCount(), std::strlen(layout) + 2);
      ASSERT_EQ(vs->GetTextureCount(), 1u);
      EXPECT_STREQ(vs->GetTextures()[0].name, "matrices");
      EXPECT_EQ(Kt2ModelShaders::GetSkinningGeometryShader(k, layout) != nullptr, GetParam().stream_output);
    }
  }
  Kt2Texture* dummy = Kt2ModelShaders::GetDummyTexture();
  ASSERT_NE(dummy, nullptr);
  EXPECT_STREQ(dummy->GetName(), "dummytexture.bmp");
  EXPECT_EQ(dummy->GetWidth(), 32u);
  EXPECT_EQ(dummy->GetHeight(), 32u);
  EXPECT_EQ(dummy->GetMipCount(), 6u);

  // Without a geometry stage the switch falls back to compute, said once.
  EXPECT_EQ(Kt2ModelShaders::IsStreamOutSkinning() != 0, GetParam().stream_output);
  const bool said = log.find("stream-output skinning needs a geometry stage") != std::string::npos;
  EXPECT_EQ(said, !GetParam().stream_output) << log;

  // Made again, and then gone.
  Kt2ModelShaders::Create();
  EXPECT_NE(Kt2ModelShaders::GetSkinningComputeShader(4, 7), nullptr);
  Kt2ModelShaders::Destroy();
  EXPECT_EQ(Kt2ModelShaders::GetDummyTexture(), nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetDefaultVertexShaderResource(0), nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetDefaultVertexShader(0), nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetDefaultPixelShader(2), nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetSkinningComputeShader(4, 7), nullptr);
  EXPECT_EQ(Kt2ModelShaders::GetSkinningVertexShader(1, "p"), nullptr);
}

// The dummy texture's data lives in the video-memory heap; a heap that gives
// no block (absent, or full) leaves the set without a dummy texture, said in
// one line, and every shader is still made.
TEST_P(ModelShadersDeviceTest, AVideoHeapWithoutRoomGivesNoDummyTextureButEveryShader) {
  KtHeapState* heaps = KtHeap::GetHeapTable();
  ASSERT_NE(heaps, nullptr);
  KtHeapState& video = heaps[kKtHeapVram];
  const int64_t size = video.size;
  video.size = 0;  // serves nothing, as a heap never laid out
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [] { Kt2ModelShaders::Create(); });
  video.size = size;
  EXPECT_EQ(Kt2ModelShaders::GetDummyTexture(), nullptr);
  EXPECT_NE(log.find("no memory for the dummy texture"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(Kt2ModelShaders::GetDefaultPixelShaderResource(0), nullptr);
  EXPECT_NE(Kt2ModelShaders::GetSkinningComputeShader(4, 7), nullptr);
  Kt2ModelShaders::Destroy();
  // With its heap back the next set has its dummy texture.
  Kt2ModelShaders::Create();
  EXPECT_NE(Kt2ModelShaders::GetDummyTexture(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Devices, ModelShadersDeviceTest,
                         ::testing::Values(DeviceCase{platform::GpuBackendKind::kNull, true},
                                           DeviceCase{platform::GpuBackendKind::kVulkan, false}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) {
                           return std::string(platform::GpuBackendName(info.param.backend));
                         });

}  // namespace
