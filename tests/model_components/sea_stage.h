#pragma once
// A small stage for the sea tests: a graphic server (null or Vulkan) with the
// graphics and resource layers installed and the built-in shaders and
// declarations made; scene targets; normal maps made by our own writers;
// coloured quads drawn with the built-in shaders; and one frame's playback
// through the pass-node tree.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "resource/builtin_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader_parameter_manager.h"
#include "support/render_engine.h"
#include "support/scoped_engine_globals.h"
#include "writers/srd_texture_writer.h"
#include "writers/srd_writer.h"

namespace q7test {

// A resource file holding one RGBA8 normal map with its mips: gentle waves of
// `frequency` cycles across, running along `angle` (radians).
class SeaNormalMap {
 public:
  SeaNormalMap(const char* name, uint32_t size, float frequency, float angle) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    const float dx = std::cos(angle), dz = std::sin(angle);
    for (uint32_t y = 0; y < size; ++y) {
      for (uint32_t x = 0; x < size; ++x) {
        const float phase = 6.2831853f * frequency * (dx * float(x) + dz * float(y)) / float(size);
        const float slope = 0.45f * std::cos(phase) + 0.2f * std::sin(2.0f * phase + 1.0f);
        float n[3] = {-slope * dx, -slope * dz, 1.0f};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
        for (int32_t c = 0; c < 3; ++c) p[c] = uint8_t(std::lround((n[c] / length * 0.5f + 0.5f) * 255.0f));
        p[3] = 255;
      }
    }
    SrdTexture texture;
    std::string error;
    EXPECT_TRUE(BuildSrdTexture(name, rgba.data(), size, size, SrdTextureEncoding::kRgba8, true, &texture, &error))
        << error;
    SrdWriter writer;
    EXPECT_TRUE(AddSrdTexture(&writer, texture, &error)) << error;
    EXPECT_TRUE(writer.Finish(&images_, &error)) << error;
    loaded_ = Kt2ResourceFile::Load(&file_, images_.srd.data(), images_.srd.size(), nullptr, 0, images_.srdv.data(),
                                    images_.srdv.size(), &factory_);
  }
  Kt2ResourceFile* file() { return loaded_ ? &file_ : nullptr; }

 private:
  SrdImages images_;
  Kt2ResourceFactory factory_;
  Kt2ResourceFile file_;
  bool loaded_ = false;
};

class SeaStage {
 public:
  // False (and the caller skips) when the backend's device did not start.
  bool Start(const char* name, platform::GpuBackendKind backend) {
    return engine_.Start(name, backend, {.engine_server = true});
  }
  void Stop() { engine_.Stop(); }
  KtGraphicServer* server() { return engine_.server(); }

  static KtRenderTarget* MakeTarget(const char* name, int32_t kind, int32_t width, int32_t height) {
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kind;
    record.width = record.pitch = width;
    record.height = height;
    record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
    return new KtRenderTarget(record);
  }

  // A flat-coloured quad of four world-space corners (clockwise as seen from
  // its front) in the current node, with the state's camera.
  static void DrawQuad(KtEnv* env, const float corners[4][3], uint32_t color) {
    struct Vertex {
      float position[3];
      uint32_t color;
    };
    auto* v = static_cast<Vertex*>(env->packet()->Alloc(4 * sizeof(Vertex)));
    ASSERT_NE(v, nullptr);
    for (int32_t i = 0; i < 4; ++i) v[i] = Vertex{{corners[i][0], corners[i][1], corners[i][2]}, color};
    env->PushState();
    env->UpdateViewProjection();
    static const int32_t wvp = KtShaderParameterManager::GetInstance()->GetIndex("_kt_world_view_projection_matrix");
    env->current_state()->SetConstantMatrix(wvp, env->camera()->matrices[kKtCameraViewProjection]);
    env->SetVertexShader(GetBuiltinVertexShader(11));  // position x matrix, colour
    env->SetPixelShader(GetBuiltinPixelShader(0));     // the colour
    env->SetVertexDeclaration(GetVertexDeclarationP3C());
    env->SetVertexStream(0, v, sizeof(Vertex), 4);
    env->SetPrimitive(0, 7, 0, 0);
    env->SetDefaultDrawCallback();
    env->AddDrawCommand(nullptr, 0.0f, 0);
    env->PopState();
  }

  // A wall facing -z at depth z, from x0 to x1 and y0 to y1.
  static void DrawWall(KtEnv* env, float x0, float x1, float y0, float y1, float z, uint32_t color) {
    const float corners[4][3] = {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
    DrawQuad(env, corners, color);
  }

  // Gathers `env`'s commands into its tree, plays the tree on the server's
  // deferred context and runs the command list.
  bool PlayFrame(KtEnv* env) {
    const KtDrawCommandList lists[1] = {env->commands()};
    KtEnv::GatherCommands(env->root(), lists, 1);
    KtEnv::ExecuteNodes(env->root());
    return engine_.server()->FinishAndExecuteCommandList(true);
  }

 private:
  RenderEngine engine_;
};

}  // namespace q7test
