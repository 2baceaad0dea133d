// A lost device in the middle of play, on lavapipe: a small scene (a texture
// item of a resource container on a quad, and a triangle of vertex colours)
// recorded through KtEnv, gathered and played into the deferred context, run
// on the immediate context and read back, matches its golden. Then a present
// reports the device removed, and the graphic server is rebuilt the way the
// game server asks for it (adapters enumerated, the device restored on the
// current adapter): every wrapper the scene draws with (texture and view, the
// target's texture and views, the built-in shaders, the draw code's buffers,
// an input layout) holds a new object of the new device, and the next frames
// draw the same golden. Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/d3d_resource.h"
#include "graphics/draw_buffers.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/module.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "srd_test_support.h"
#include "support/golden_image.h"
#include "support/render_engine.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace device_loss_render_test {

namespace {

using platform::GpuObject;
using platform::GpuPtr;

constexpr int32_t kSize = 64;  // the target, and the virtual screen in pixels
constexpr int32_t kVsTextured = 23;  // kt_vertex_shader_v2n_n_pt_pt.vcg
constexpr int32_t kPsTextured = 1;   // kt_pixel_shader_n_n_t_1.pcg
constexpr int32_t kVsColored = 22;   // kt_vertex_shader_v2n_n_pc_pc.vcg
constexpr int32_t kPsColored = 0;    // kt_pixel_shader_n_n_c_1.pcg

// 8 x 8: four quadrants (orange, teal, white, violet), the main diagonal
// black, so that a turned or mirrored picture shows.
std::vector<uint8_t> TexturePixels() {
  std::vector<uint8_t> rgba;
  static const uint8_t kQuadrants[4][4] = {
      {255, 140, 0, 255}, {0, 160, 160, 255}, {250, 250, 250, 255}, {120, 40, 200, 255}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t* c = kQuadrants[(y / 4) * 2 + x / 4];
      const uint8_t black[4] = {0, 0, 0, 255};
      rgba.insert(rgba.end(), x == y ? black : c, (x == y ? black : c) + 4);
    }
  }
  return rgba;
}

struct TexturedVertex {
  float x, y, u, v;
};
struct ColoredVertex {
  float x, y;
  uint8_t rgba[4];
};
// The quad covers pixels 8-39 (four pixels a texel); the triangle crosses its corner.
constexpr TexturedVertex kQuad[4] = {{8, 8, 0, 0}, {40, 8, 1, 0}, {40, 40, 1, 1}, {8, 40, 0, 1}};
constexpr ColoredVertex kTriangle[3] = {
    {30, 20, {255, 32, 32, 255}}, {60, 56, {32, 255, 32, 255}}, {20, 58, {32, 32, 255, 255}}};

class DeviceLossRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine_.Start("DeviceLossRender", platform::GpuBackendKind::kVulkan, {.graphics = false}))
      GTEST_SKIP() << "no Vulkan device";
    server_ = engine_.server();

    // The texture comes as the game loads it: a container read by the resource layer.
    SrdTexture texture;
    texture.name = "scene_tex";
    texture.width = texture.height = 8;
    texture.levels.push_back(TexturePixels());
    SrdWriter writer;
    std::string error;
    ASSERT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
    images_ = q7test::Finish(writer);
    file_ = std::make_unique<Kt2ResourceFile>();
    ASSERT_TRUE(q7test::LoadImages(file_.get(), images_, Kt2ResourceFactory::GetInstance()));
    texture_ = file_->FindTexture("scene_tex");
    ASSERT_NE(texture_, nullptr);
    ASSERT_NE(texture_->GetView(), nullptr);

    KtRenderTargetRecord record;
    record.name = "device loss scene";
    record.width = record.height = record.pitch = kSize;
    target_ = new KtRenderTarget(record);
    ASSERT_NE(target_->GetColorView(), nullptr);

    // The textured quad's input layout is a wrapper made in advance (the
    // executor makes and caches the triangle's).
    Kt2VertexShader* vs = GetBuiltinVertexShader(kVsTextured);
    ASSERT_NE(vs, nullptr);
    platform::GpuInputElementDesc elements[2];
    elements[0].semantic = "POSITION";
    elements[0].components = 2;
    elements[1].semantic = "TEXCOORD";
    elements[1].components = 2;
    elements[1].offset = 8;
    layout_ = KtD3DResourceInputLayout::Create("device loss quad layout", elements, 2, vs->GetByteCode(),
                                               vs->GetByteCodeSize());
    ASSERT_NE(layout_, nullptr);
  }

  void TearDown() override {
    if (layout_ != nullptr) layout_->Release();
    KtReleaseRenderTarget(target_);
    file_.reset();
    engine_.Stop();
  }

  // One frame of the scene, played as the video thread plays it, then read back.
  std::vector<uint8_t> DrawFrame() {
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first
    env.SetRenderTarget(0, target_);
    env.SetClearColor(KtPackColor(40 / 255.0f, 48 / 255.0f, 64 / 255.0f, 1.0f));
    env.SetDrawCallback(&KtEngineClearColorCallback);
    EXPECT_NE(env.AddDrawCommand(node, 3.0f, 0), nullptr);
    env.SetDefaultDrawCallback();
    env.SetDepthTest(0, 0);
    env.SetDepthWrite(0);
    env.SetVirtualScreen(float(kSize), float(kSize));

    env.SetVertexDeclaration(GetVertexDeclarationP2T());
    env.SetVertexShader(GetBuiltinVertexShader(kVsTextured));
    env.SetPixelShader(GetBuiltinPixelShader(kPsTextured));
    env.GetWritableShaderSet()->input_layout = layout_;
    env.SetTexture(0, texture_);
    env.SetTextureFilter(0, 0);
    env.SetTextureAddress(0, 2);
    env.SetVertexStream(0, kQuad, sizeof(TexturedVertex), 4);
    env.SetPrimitive(0, 7, 0, 4);  // a quad list: the default quad indices
    EXPECT_NE(env.AddDrawCommand(node, 2.0f, 0), nullptr);

    env.SetVertexDeclaration(GetVertexDeclarationP2C());
    env.SetVertexShader(GetBuiltinVertexShader(kVsColored));
    env.SetPixelShader(GetBuiltinPixelShader(kPsColored));
    env.SetTexture(0, nullptr);
    env.SetVertexStream(0, kTriangle, sizeof(ColoredVertex), 3);
    env.SetPrimitive(0, 4, 0, 3);  // a triangle list
    EXPECT_NE(env.AddDrawCommand(node, 1.0f, 0), nullptr);

    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    EXPECT_EQ(KtEnv::ExecuteNodes(env.root()), 3);
    EXPECT_TRUE(server_->FinishAndExecuteCommandList(true));
    env.EndFrame();
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(server_->ReadBackTarget(target_, &rgba, &width, &height));
    EXPECT_EQ(width, kSize);
    EXPECT_EQ(height, kSize);
    EXPECT_EQ(server_->Present(0, 0), kKtPresentOk);
    server_->EndFrame();
    return rgba;
  }

  // The device objects behind every wrapper the scene uses, by wrapper name.
  std::vector<std::pair<std::string, GpuObject*>> SceneObjects() {
    std::vector<std::pair<std::string, GpuObject*>> objects = {
        {"texture", texture_->GetDeviceTexture()->GetTexture()},
        {"texture view", texture_->GetView()->GetView()},
        {"target texture", target_->GetTexture()},
        {"target view", target_->GetColorView()},
        {"target shader view", target_->GetShaderResourceView()},
        {"textured vertex shader", GetBuiltinVertexShader(kVsTextured)->GetDeviceShader()->GetShader()},
        {"textured pixel shader", GetBuiltinPixelShader(kPsTextured)->GetDeviceShader()->GetShader()},
        {"coloured vertex shader", GetBuiltinVertexShader(kVsColored)->GetDeviceShader()->GetShader()},
        {"coloured pixel shader", GetBuiltinPixelShader(kPsColored)->GetDeviceShader()->GetShader()},
        {"input layout", layout_->GetLayout()},
    };
    const KtDrawBuffers* buffers = KtDrawBuffersGet();
    objects.emplace_back("quad index buffer", buffers->default_index[7]->GetBuffer());
    for (int32_t i = 0; i < kKtUploadBufferCount; ++i)
      objects.emplace_back("upload buffer " + std::to_string(i), buffers->upload[i]->GetBuffer());
    return objects;
  }

  q7test::RenderEngine engine_;
  KtGraphicServer* server_ = nullptr;
  KtDynamicPacketServer pool_{1 << 22};
  SrdImages images_;
  std::unique_ptr<Kt2ResourceFile> file_;
  Kt2Texture* texture_ = nullptr;
  KtRenderTarget* target_ = nullptr;
  KtD3DResourceInputLayout* layout_ = nullptr;
};

TEST_F(DeviceLossRenderTest, ARestoredDeviceDrawsTheSamePictureWithNewObjects) {
  q7test::GoldenOptions options;
  options.allowed_pixels = 4;  // triangle edges may round either way on another rasteriser
  ASSERT_TRUE(q7test::MatchesGolden("device_loss_scene", kSize, kSize, DrawFrame().data(), options));

  // The old device and its objects are held until the end, so that no new
  // object can take an old one's address.
  GpuPtr<platform::GpuDevice> old_device = GpuPtr<platform::GpuDevice>::Share(server_->GetDevice());
  std::vector<std::pair<std::string, GpuObject*>> before = SceneObjects();
  std::vector<GpuPtr<GpuObject>> held;
  for (const auto& [name, object] : before) {
    ASSERT_NE(object, nullptr) << name;
    held.push_back(GpuPtr<GpuObject>::Share(object));
  }

  const void* old_tag = texture_->GetDeviceTexture()->GetTexture()->device_tag();
  old_device->SimulateDeviceLost();
  ASSERT_EQ(server_->Present(0, 0), kKtPresentDeviceRemoved);
  // What the game server does before its next frame when a present says so.
  server_->EnumerateAdapters();
  ASSERT_TRUE(server_->RestoreD3DDevice(-1));
  ASSERT_NE(server_->GetDevice(), old_device.get());
  EXPECT_FALSE(server_->GetDevice()->IsDeviceLost());

  const std::vector<std::pair<std::string, GpuObject*>> after = SceneObjects();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_NE(after[i].second, nullptr) << after[i].first;
    EXPECT_NE(after[i].second, before[i].second) << after[i].first << " kept its object";
  }
  // The textures and buffers belong to the new device.
  EXPECT_NE(texture_->GetDeviceTexture()->GetTexture()->device_tag(), old_tag);
  EXPECT_EQ(target_->GetTexture()->device_tag(), texture_->GetDeviceTexture()->GetTexture()->device_tag());
  EXPECT_EQ(KtDrawBuffersGet()->upload[0]->GetBuffer()->device_tag(),
            texture_->GetDeviceTexture()->GetTexture()->device_tag());

  for (int frame = 0; frame < 2; ++frame)
    EXPECT_TRUE(q7test::MatchesGolden("device_loss_scene", kSize, kSize, DrawFrame().data(), options))
        << "frame " << frame << " after the restore";
  held.clear();
  old_device.reset();
}

}  // namespace

}  // namespace device_loss_render_test
