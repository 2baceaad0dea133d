// "q7tool render texture FILE.srd OUT.png [--item NAME] [--gpu vulkan|null]":
// draws one texture item of a resource container the way the game puts a
// picture on the screen, and writes what the GPU drew as a PNG.
//
// The path: the graphic server on a headless window, the container loaded by
// the resource layer (the texture made on the device), the built-in shaders
// and vertex declarations of the "ShaderEmbedded" and "Prim" modules, a render
// target of the texture's size, a frame recorded through KtEnv (a clear, then
// one quad in virtual-screen pixels with vertex shader v2n_n_pt_pt and pixel
// shader n_n_t_1), the pass nodes gathered, sorted and played into the
// deferred context, its command list run on the immediate context, and the
// target read back. The quad covers the target exactly and samples with point
// filtering at texel centres, so an uncompressed texture comes back unchanged
// (block-compressed ones as the GPU decodes them; sRGB textures through an
// sRGB target, so their bytes come back as stored).
//
// --gpu null runs the same path on the null backend, which does not
// rasterise: the output is the cleared target (every pixel 0, 0, 0, 0), and the
// command fails unless the draw reached the immediate context.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/builtin_vertex_declarations.h"
#include "graphics/d3d_resource.h"
#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "platform/gpu/gpu_context.h"
#include "platform/png.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/shader.h"
#include "resource/texture.h"
#include "srd_item_text.h"
#include "tool_common.h"
#include "tool_render_engine.h"

namespace {

using platform::GpuBackendKind;
using platform::GpuDevice;

constexpr const char* kVertexShader = "kt_vertex_shader_v2n_n_pt_pt.vcg";
constexpr const char* kPixelShader = "kt_pixel_shader_n_n_t_1.pcg";
constexpr int32_t kPrimitiveQuadList = 7;

template <class Shader>
Shader* BuiltinByName(Shader* (*get)(int32_t), int32_t count, const char* name) {
  for (int32_t n = 0; n < count; ++n) {
    Shader* shader = get(n);
    if (shader != nullptr && std::strcmp(shader->GetName(), name) == 0) return shader;
  }
  return nullptr;
}

// The texture to draw: the one named, else the container's first. Null with
// the reason in `error`.
Kt2Texture* PickTexture(const Kt2ResourceFile& file, const std::string& item, std::string* error) {
  if (item.empty()) {
    Kt2Texture* first = file.GetTexture(0);
    if (first == nullptr) *error = "no texture items";
    return first;
  }
  if (Kt2Texture* texture = file.FindTexture(item.c_str())) return texture;
  for (uint32_t n = 0; n < file.GetTypeCount(); ++n) {
    if (const Kt2ResourceItem* other = file.FindItem(file.GetTypeIdAt(n), item.c_str())) {
      *error = "item \"" + item + "\" is no texture (" + SrdItemText(*other) + ")";
      return nullptr;
    }
  }
  *error = "no item named \"" + item + "\"";
  return nullptr;
}

// Records the frame, plays it and reads the target back.
bool Draw(KtGraphicServer* server, Kt2Texture* texture, KtRenderTarget* target, std::vector<uint8_t>* rgba,
          std::string* error) {
  Kt2VertexShader* vs = BuiltinByName(&GetBuiltinVertexShader, 66, kVertexShader);
  Kt2PixelShader* ps = BuiltinByName(&GetBuiltinPixelShader, 56, kPixelShader);
  Kt2VertexDeclaration* declaration = GetVertexDeclarationP2T();
  if (vs == nullptr || ps == nullptr || declaration == nullptr) {
    *error = "the built-in shaders or vertex declarations are missing";
    return false;
  }
  const float w = float(texture->GetWidth()), h = float(texture->GetHeight());
  // A block-compressed texture is made on the device at its size rounded up
  // to whole blocks: the picture is the top-left w x h of it.
  const platform::GpuTextureDesc& stored = texture->GetView()->GetView()->texture()->desc();
  const float u = w / float(stored.width), v = h / float(stored.height);
  // Corners in virtual-screen pixels with their texture coordinates: pixel
  // centre (x + 0.5) / w meets texel centre x.
  const float vertices[4][4] = {{0, 0, 0, 0}, {w, 0, u, 0}, {w, h, u, v}, {0, h, 0, v}};

  KtDynamicPacketServer pool(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  KtPassNode* node = env.GetPassNode(kKtPassRender);  // larger key first: the clear leads
  env.SetRenderTarget(0, target);
  env.SetClearColor(0u);
  env.SetDrawCallback(&KtEngineClearColorCallback);
  const bool cleared = env.AddDrawCommand(node, 1.0f, 0) != nullptr;
  env.SetDefaultDrawCallback();
  env.SetDepthTest(0, 0);
  env.SetDepthWrite(0);
  env.SetCullMode(0);
  env.SetVirtualScreen(w, h);
  env.SetVertexDeclaration(declaration);
  env.SetVertexShader(vs);
  env.SetPixelShader(ps);
  env.SetTexture(0, texture);
  env.SetTextureFilter(0, 0);   // point
  env.SetTextureAddress(0, 2);  // clamp
  env.SetVertexStream(0, vertices, sizeof(vertices[0]), 4);
  env.SetPrimitive(0, kPrimitiveQuadList, 0, 4);
  const bool recorded = env.AddDrawCommand(node, 0.0f, 0) != nullptr;
  if (!cleared || !recorded) {
    env.EndFrame();
    *error = "the frame could not be recorded (frame memory)";
    return false;
  }
  const KtDrawCommandList lists[1] = {env.commands()};
  KtEnv::GatherCommands(env.root(), lists, 1);
  GpuDevice* device = server->GetDevice();
  device->ClearCallRecord();
  KtEnv::ExecuteNodes(env.root());
  const bool executed = server->FinishAndExecuteCommandList(true);
  env.EndFrame();
  if (!executed) {
    *error = "the deferred context's command list could not be run";
    return false;
  }
  if (device->kind() == GpuBackendKind::kNull) {
    bool drew = false;
    for (const std::string& line : device->GetCallRecord()) drew = drew || line.rfind("immediate.Draw", 0) == 0;
    if (!drew) {
      *error = "the draw did not reach the device";
      return false;
    }
  }
  int32_t width = 0, height = 0;
  if (!server->ReadBackTarget(target, rgba, &width, &height)) {
    *error = "the target could not be read back";
    return false;
  }
  return true;
}

}  // namespace

// argv[0] is "texture".
int RenderTextureCommand(int argc, char** argv) {
  std::vector<const char*> positional;
  std::string item;
  GpuBackendKind backend = GpuBackendKind::kVulkan;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--item") == 0 && i + 1 < argc) {
      item = argv[++i];
    } else if (std::strcmp(argv[i], "--gpu") == 0 && i + 1 < argc) {
      const char* name = argv[++i];
      if (!ToolParseGpu(name, &backend)) return ToolError("render texture: unknown GPU \"%s\" (vulkan or null)", name);
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      ToolError("render texture: unknown option \"%s\"", argv[i]);
      return 2;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() != 2) return ToolUsageError("render", "texture");
  const std::string input = positional[0], output = positional[1];

  std::vector<uint8_t> srd, srdi, srdv;
  std::string error;
  if (!ToolReadResourceContainer(input, &srd, &srdi, &srdv, &error)) return ToolError("%s", error.c_str());
  // The container's faults first, before any device starts.
  if (!ToolCheckResourceContainer(srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                                  srdv.empty() ? nullptr : srdv.data(), srdv.size(), &error))
    return ToolError("%s: %s", input.c_str(), error.c_str());

  ToolRenderEngine engine;
  if (!engine.Start(backend, "render texture", &error)) return ToolError("render texture: %s", error.c_str());
  Kt2ResourceFile file;
  if (!Kt2ResourceFile::Load(&file, srd.data(), srd.size(), srdi.empty() ? nullptr : srdi.data(), srdi.size(),
                             srdv.empty() ? nullptr : srdv.data(), srdv.size(), Kt2ResourceFactory::GetInstance()))
    return ToolError("%s: the game's loader refuses it", input.c_str());
  Kt2Texture* texture = PickTexture(file, item, &error);
  if (texture == nullptr) return ToolError("%s: %s", input.c_str(), error.c_str());
  const std::string label = texture->GetName();
  if (texture->IsCube())
    return ToolError("%s: texture \"%s\" is a cube map (only flat textures are drawn)", input.c_str(), label.c_str());
  if (texture->GetView() == nullptr || texture->GetView()->GetView() == nullptr)
    return ToolError("%s: texture \"%s\" (%s, %u x %u): the device could not make it", input.c_str(), label.c_str(),
                     SrdFormatName(texture->GetFormatId()).c_str(), texture->GetWidth(), texture->GetHeight());

  KtRenderTargetRecord record;
  record.name = "q7tool render target";
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = int32_t(texture->GetWidth());
  record.height = int32_t(texture->GetHeight());
  record.image_size = uint64_t{4} * texture->GetWidth() * texture->GetHeight();
  // An sRGB texture is decoded when sampled; an sRGB target encodes it again.
  if (texture->GetFlags() & kKt2TextureSrgb) record.format = platform::GpuFormat::kRgba8UnormSrgb;
  auto* target = new KtRenderTarget(record);
  std::vector<uint8_t> rgba;
  bool drawn = false;
  if (target->GetColorView() == nullptr) {
    error = "the device could not make a " + std::to_string(record.width) + " x " + std::to_string(record.height) +
            " render target";
  } else {
    drawn = Draw(engine.server(), texture, target, &rgba, &error);
  }
  KtReleaseRenderTarget(target);
  if (!drawn) return ToolError("render texture: %s", error.c_str());
  if (!platform::WritePng(output, texture->GetWidth(), texture->GetHeight(), rgba.data(), texture->GetWidth() * 4,
                          &error))
    return ToolError("%s: %s", output.c_str(), error.c_str());
  return 0;
}
