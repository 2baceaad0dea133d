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
#include "platform/gpu/gpu_limits.h"
#include "support/log_capture.h"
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
        "CSSetConstantBuffers 0 2 strip strip",  // the skinning information, then the bones
        "CSSetShaderResources 0 3 strip null strip",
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

// A draw command's skinning runs once a playback for one pose: the shadow
// cascades draw what the main pass skinned. Another pose, another playback,
// another context or a skinning made outside the draws' memory runs again.
TEST_P(Kt2ModelMeshSkinningTest, ADrawsSkinningRunsOncePerPlaybackForOnePose) {
  ASSERT_TRUE(Make());
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuContext* context = KtGraphicServer::GetInstance()->GetImmediateContext();
  auto deferred = device->CreateDeferredContext();
  ASSERT_TRUE(deferred);
  const KtMatrix other[2] = {bones_[1], bones_[0]};
  KtMatrix same[2];
  std::memcpy(same, bones_, sizeof same);
  struct Step {
    const char* what;
    platform::GpuContext* context;
    const KtMatrix* bones;
    uint64_t playback;
    bool runs;
  };
  const Step steps[] = {
      {"the first draw", context, bones_, 1, true},
      {"the same matrices again", context, bones_, 1, false},
      {"equal matrices elsewhere", context, same, 1, false},
      {"another pose", context, other, 1, true},
      {"the first pose after it", context, same, 1, true},
      {"the next playback", context, same, 2, true},
      {"another context", deferred.get(), same, 2, true},
  };
  for (const Step& step : steps) {
    device->ClearCallRecord();
    EXPECT_EQ(skinning_.RunSkinningCommandOnce(step.context, step.bones, step.playback), step.runs) << step.what;
    if (GetParam() == platform::GpuBackendKind::kNull && step.context == context) {
      size_t dispatches = 0;
      for (const std::string& line : device->GetCallRecord()) dispatches += line == "immediate.Dispatch 2 1 1";
      EXPECT_EQ(dispatches, step.runs ? 1u : 0u) << step.what;
    }
  }
  // A skinning from the mesh's own matrices: the next draw cannot rely on the buffer.
  skinning_.RunSkinningCommand(deferred.get());
  EXPECT_TRUE(skinning_.RunSkinningCommandOnce(deferred.get(), same, 2));
  EXPECT_FALSE(skinning_.RunSkinningCommandOnce(nullptr, same, 3));
  skinning_.Release();
  EXPECT_FALSE(skinning_.RunSkinningCommandOnce(context, same, 3));
}

TEST_P(Kt2ModelMeshSkinningTest, CountsOutsideTheirRangesMakeNothing) {
  struct Case {
    uint32_t vertices, elements, influences, bones;
  };
  // The last: more bones than a constant buffer holds.
  const Case cases[] = {{0, 2, 2, 2}, {4, 0, 2, 2}, {4, 8, 2, 2}, {4, 2, 0, 2}, {4, 2, 5, 2}, {4, 2, 2, 0},
                        {4, 2, 2, Kt2ModelMeshSkinning::kMaxBones + 1}};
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

TEST_P(Kt2ModelMeshSkinningTest, ADeviceWhoseConstantBuffersHoldLessThanTheBoneBufferSkinsNothing) {
  EXPECT_EQ(platform::GpuMaxConstantBufferBytes(KtD3DGetDevice()), Kt2ModelMeshSkinning::kBoneBufferBytes)
      << "the 64 KB that Direct3D 11 gives and lavapipe reports";
  // The device reporting the least Vulkan allows (16 KB).
  platform::GpuLimitConstantBufferBytes(16384);
  EXPECT_EQ(platform::GpuMaxConstantBufferBytes(KtD3DGetDevice()), 16384u);
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(Make()); });
  platform::GpuLimitConstantBufferBytes(0);
  EXPECT_FALSE(skinning_.IsCreated());
  EXPECT_NE(log.find("the device's constant buffers hold 16384 bytes, the bones need 65536"), std::string::npos) << log;
  skinning_.RunSkinningCommand(KtGraphicServer::GetInstance()->GetImmediateContext());  // does nothing
  EXPECT_TRUE(Make()) << "the device's own limit again";
}

// The most bones a mesh may have, each vertex by one of them: the shader's
// bone array covers every one (the last vertices name bones past the last,
// which read the last), and a mesh with fewer bones binds only its own.
TEST_P(Kt2ModelMeshSkinningTest, EveryBoneUpToTheMostIsReadAndIndexesPastTheLastReadTheLast) {
  if (GetParam() != platform::GpuBackendKind::kVulkan) GTEST_SKIP() << "read back on Vulkan only";
  platform::GpuDevice* device = KtD3DGetDevice();
  platform::GpuContext* context = KtGraphicServer::GetInstance()->GetImmediateContext();
  for (const uint32_t bone_count : {Kt2ModelMeshSkinning::kMaxBones, 300u}) {
    SCOPED_TRACE(bone_count);
    const uint32_t vertices = bone_count + 8;
    std::vector<float> positions;
    std::vector<Influence> influences;
    std::vector<KtMatrix> bones;
    for (uint32_t b = 0; b < bone_count; ++b) bones.push_back(Bone(0.001f * float(b), float(b), -float(b % 7), 0.5f));
    for (uint32_t v = 0; v < vertices; ++v) {
      positions.insert(positions.end(), {1.0f, float(v % 3), 0.25f, 1.0f});
      influences.push_back({{1, 0, 0, 0}, {v < bone_count ? v : bone_count + v, 0, 0, 0}});
    }
    Kt2ModelMeshSkinning skinning;
    Kt2ModelMeshSkinning::Source source{"bones", vertices, 1, 1, bone_count, positions.data(), influences.data()};
    ASSERT_TRUE(skinning.Create(source));
    skinning.SetBoneMatrices(bones.data(), bone_count);
    skinning.RunSkinningCommand(context);
    platform::GpuBufferDesc desc;
    desc.size = vertices * 16;
    desc.usage = platform::GpuUsage::kStaging;
    auto staging = device->CreateBuffer(desc, nullptr);
    ASSERT_TRUE(staging);
    context->CopyBuffer(staging.get(), skinning.GetSkinnedBuffer());
    void* data = nullptr;
    ASSERT_TRUE(context->MapBuffer(staging.get(), platform::GpuMapMode::kRead, &data));
    const auto* out = static_cast<const float*>(data);
    int wrong = 0;
    for (uint32_t v = 0; v < vertices && wrong < 5; ++v) {
      float expected[3];
      Transform(&positions[v * 4], 1.0f, bones[v < bone_count ? v : bone_count - 1], expected);
      for (int c = 0; c < 3; ++c) {
        if (std::fabs(out[v * 4 + c] - expected[c]) > 1e-4f * (1.0f + std::fabs(expected[c]))) {
          ADD_FAILURE() << "vertex " << v << " component " << c << ": " << out[v * 4 + c] << ", not " << expected[c];
          ++wrong;
        }
      }
    }
    context->UnmapBuffer(staging.get());
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, Kt2ModelMeshSkinningTest,
                         ::testing::Values(platform::GpuBackendKind::kNull, platform::GpuBackendKind::kVulkan),
                         [](const ::testing::TestParamInfo<platform::GpuBackendKind>& info) {
                           return std::string(platform::GpuBackendName(info.param));
                         });

}  // namespace
