// Compute skinning of a strip through the built-in skinning shaders: on Vulkan
// (lavapipe) the skinned vertex buffer is read back and compared with the same
// sums on the CPU; on the null backend the calls are recorded.
#include "model/kt2_model_mesh_skinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/graphic_server.h"
#include "model/model_shaders.h"
#include "platform/gpu/gpu_context.h"
#include "support/small_graphic_server.h"

namespace {

constexpr uint32_t kVertices = 70;  // two groups of 64, the second partly used
constexpr uint32_t kElements = 2;   // position and normal

struct Influence {
  float weights[4];
  uint32_t indices[4];
};

KtMatrix Bone(float angle, float tx, float ty, float tz) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {tx, ty, tz, 1}}};
}

// p x M with row-vector matrices.
void Transform(const float in[4], float w, const KtMatrix& m, float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + w * m.m[3][c];
}

class Kt2ModelMeshSkinningTest : public ::testing::TestWithParam<platform::GpuBackendKind> {
 protected:
  void SetUp() override {
    graphics_.Start("MeshSkinningTest", GetParam());
    if (KtD3DGetDevice() == nullptr) GTEST_SKIP() << "no device of that kind";
    Kt2ModelShaders::Create();
    for (uint32_t i = 0; i < kVertices; ++i) {
      const float x = float(i / 2), y = float(i % 2);
      vertices_.insert(vertices_.end(), {x, y, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f});
      const float t = float(i) / float(kVertices - 1);
      // The last vertex names bone 5 of 2: it reads the last bone.
      influences_.push_back({{1.0f - t, t, 0, 0}, {0, i + 1 == kVertices ? 5u : 1u, 0, 0}});
    }
    bones_[0] = Bone(0.0f, 1.0f, 0.0f, 0.0f);
    bones_[1] = Bone(1.5707963f, 0.0f, 2.0f, -1.0f);
  }
  void TearDown() override {
    skinning_.Release();
    Kt2ModelShaders::Destroy();
    graphics_.Stop();
  }

  bool Make() {
    Kt2ModelMeshSkinning::Source source{"strip", kVertices, kElements, 2, 2, vertices_.data(), influences_.data()};
    if (!skinning_.Create(source)) return false;
    skinning_.SetBoneMatrices(bones_, 2);
    return true;
  }

  q7test::SmallGraphicServer graphics_;
  std::vector<float> vertices_;
  std::vector<Influence> influences_;
  KtMatrix bones_[2];
  Kt2ModelMeshSkinning skinning_;
};

TEST_P(Kt2ModelMeshSkinningTest, SkinsEveryVertexByItsWeightedBones) {
  ASSERT_TRUE(Make());
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuContext* context = KtGraphicServer::GetInstance()->GetImmediateContext();
  device->ClearCallRecord();
  skinning_.RunSkinningCommand(context);
  if (GetParam() == platform::GpuBackendKind::kNull) {
    std::vector<std::string> lines;
    for (const std::string& line : device->GetCallRecord())
      if (line.rfind("immediate.", 0) == 0) lines.push_back(line.substr(10));
    const std::vector<std::string> expected = {
        "UpdateBuffer strip 0 128",
        lines.size() > 1 ? lines[1] : "",  // CSSetShader with the shader's own name
        "CSSetConstantBuffers 0 1 strip",
        "CSSetShaderResources 0 3 strip strip strip",
        "CSSetUnorderedAccessViews 0 1 strip",
        "Dispatch 2 1 1",
        "CSSetUnorderedAccessViews 0 1 null",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines.size() > 1 ? lines[1].rfind("CSSetShader ", 0) : 1u, 0u);
    return;
  }
  platform::GpuBufferDesc desc;
  desc.size = kVertices * kElements * 16;
  desc.usage = platform::GpuUsage::kStaging;
  auto staging = device->CreateBuffer(desc, nullptr);
  ASSERT_TRUE(staging);
  context->CopyBuffer(staging.get(), skinning_.GetSkinnedBuffer());
  void* data = nullptr;
  ASSERT_TRUE(context->MapBuffer(staging.get(), platform::GpuMapMode::kRead, &data));
  const auto* out = static_cast<const float*>(data);
  for (uint32_t v = 0; v < kVertices; ++v) {
    const Influence& inf = influences_[v];
    KtMatrix m{};
    for (int b = 0; b < 2; ++b) {
      const KtMatrix& bone = bones_[inf.indices[b] < 2 ? inf.indices[b] : 1];
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] += inf.weights[b] * bone.m[r][c];
    }
    for (uint32_t e = 0; e < kElements; ++e) {
      const float* source = &vertices_[(v * kElements + e) * 4];
      float expected[3];
      Transform(source, e == 0 ? 1.0f : 0.0f, m, expected);
      const float* got = &out[(v * kElements + e) * 4];
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 1e-4f) << "vertex " << v << " element " << e;
      EXPECT_EQ(got[3], source[3]) << "vertex " << v << " element " << e;  // kept from the source
    }
  }
  context->UnmapBuffer(staging.get());
}

TEST_P(Kt2ModelMeshSkinningTest, CountsOutsideTheirRangesMakeNothing) {
  struct Case {
    uint32_t vertices, elements, influences, bones;
  };
  const Case cases[] = {{0, 2, 2, 2}, {4, 0, 2, 2}, {4, 8, 2, 2}, {4, 2, 0, 2}, {4, 2, 5, 2}, {4, 2, 2, 0}};
  for (const Case& c : cases) {
    Kt2ModelMeshSkinning::Source source{"bad", c.vertices, c.elements, c.influences, c.bones, vertices_.data(),
                                        influences_.data()};
    Kt2ModelMeshSkinning skinning;
    EXPECT_FALSE(skinning.Create(source));
    EXPECT_FALSE(skinning.IsCreated());
    skinning.RunSkinningCommand(KtGraphicServer::GetInstance()->GetImmediateContext());  // does nothing
  }
  Kt2ModelMeshSkinning::Source no_data{"none", 4, 2, 2, 2, nullptr, influences_.data()};
  EXPECT_FALSE(skinning_.Create(no_data));
}

INSTANTIATE_TEST_SUITE_P(Devices, Kt2ModelMeshSkinningTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace
