// A draw with built-in shader items through the resource layer's hooks on the
// null GPU: the input layout is made from the declaration against the vertex
// shader's SPIR-V, the shaders and their constants are bound, and it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/vertex_declaration.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "support/render_engine.h"

namespace {

TEST(BuiltinShaderDraw, InputLayoutShadersAndConstantsReachTheContext) {
  q7test::RenderEngine engine;
  ASSERT_TRUE(engine.Start("BuiltinShaderDraw", platform::GpuBackendKind::kNull,
                           {.graphics = false, .vertex_declarations = false}));
  {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    // Position float4 and texture coordinate float2, the inputs of vertex shader 5.
    Kt2VertexDeclaration decl(2, 1);
    decl.SetStream(0, nullptr, 24, 0);
    ASSERT_EQ(decl.AddElement(0, kKt2DeclUsagePosition, 0, 0, 4), 0);
    ASSERT_EQ(decl.AddElement(0, kKt2DeclUsageTexcoord, 0, 16, 2), 0);
    ASSERT_EQ(decl.Finish(), 1);
    const float vertices[4 * 6] = {};

    Kt2VertexShader* vs = GetBuiltinVertexShader(5);
    Kt2PixelShader* ps = GetBuiltinPixelShader(3);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(vs->GetDeviceShader(), nullptr);
    ASSERT_NE(ps, nullptr);
    env.BeginFrame();
    env.SetRenderTarget(0, engine.server()->GetRenderColorTarget());
    env.SetVertexDeclaration(&decl);
    env.SetVertexShader(vs);
    env.SetPixelShader(ps);
    env.SetVertexStream(0, vertices, 24, 4);
    env.SetPrimitive(0, 5, 0, 4);
    KtDrawCommand* command = env.AddDrawCommand(env.GetPassNode(kKtPassRender), 0.0f, 0);
    ASSERT_NE(command, nullptr);

    platform::GpuDevice* device = engine.server()->GetDevice();
    KtDrawExecutor& executor = KtDrawGetExecutor();
    executor.Begin(device, device->GetImmediateContext(), &packet);
    device->ClearCallRecord();
    EXPECT_EQ(command->callback(command, command->pipeline, command->payload()), 1);
    executor.End();
    const std::vector<std::string> calls = device->GetCallRecord();
    auto has_prefix = [&](const std::string& prefix) {
      for (const std::string& c : calls)
        if (c.rfind(prefix, 0) == 0) return true;
      return false;
    };
    EXPECT_TRUE(has_prefix("CreateInputLayout ")) << testing::PrintToString(calls);
    EXPECT_FALSE(has_prefix("CreateInputLayout refused"));
    EXPECT_FALSE(has_prefix("immediate.IASetInputLayout null"));
    EXPECT_TRUE(has_prefix("immediate.VSSetShader vs"));
    EXPECT_TRUE(has_prefix("immediate.PSSetShader ps"));
    if (vs->GetConstantCount() > 0) {
      EXPECT_TRUE(has_prefix("immediate.VSSetConstantBuffers 0 1 Vertex Shader Constants"));
    }
    EXPECT_TRUE(has_prefix("immediate.Draw 4 0"));
    env.EndFrame();
  }
  engine.Stop();
}

}  // namespace
