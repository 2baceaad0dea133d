#include "model/model_shaders.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "files/cmp_container.h"
#include "files/package_manager.h"
#include "graphics/d3d_resource.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "model/kt2_model_items.h"
#include "model/model_shader_blocks.h"
#include "platform/gpu/gpu_context.h"
#include "resource/builtin_shader.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/texture.h"

namespace {

constexpr int32_t kLayoutCount = 7;
constexpr const char* kLayoutNames[kLayoutCount] = {"p", "pn", "pnt", "pntb", "pntt", "pnttb", "pnttbb"};
// The heap the dummy texture's data comes from, and its alignment.
constexpr int32_t kDummyTextureHeap = 3;
constexpr int32_t kDummyTextureAlignment = 4096;

struct ModelShaderSet {
  Kt2VertexShader* vertex[kKt2ModelDefaultShaderCount] = {};
  Kt2PixelShader* pixel[kKt2ModelDefaultShaderCount] = {};
  Kt2ModelVertexShader* vertex_item[kKt2ModelDefaultShaderCount] = {};
  Kt2ModelPixelShader* pixel_item[kKt2ModelDefaultShaderCount] = {};
  Kt2ComputeShader* compute[kKt2ModelSkinningShaderCount] = {};
  KtD3DResourceComputeShader* compute_device[kKt2ModelSkinningShaderCount] = {};
  Kt2VertexShader* skinning[kKt2ModelSkinningShaderCount] = {};
  KtD3DResourceGeometryShader* geometry[kKt2ModelSkinningShaderCount] = {};
  Kt2Texture* dummy_texture = nullptr;
  void* dummy_texture_data = nullptr;
};
ModelShaderSet g_set;

// The stream-output entries of each layout: every entry four components into slot 0 of stream 0.
struct StreamOutputTables {
  std::vector<platform::GpuStreamOutputEntry> entries[kLayoutCount];
  std::string names[kKt2ModelSkinningShaderCount];
  StreamOutputTables() {
    for (int32_t layout = 0; layout < kLayoutCount; ++layout) {
      auto add = [&](const char* semantic, uint32_t index) {
        platform::GpuStreamOutputEntry e;
        e.semantic = semantic;
        e.semantic_index = index;
        entries[layout].push_back(e);
      };
      uint32_t tangents = 0, binormals = 0;
      for (const char* c = kLayoutNames[layout]; *c != '\0'; ++c) {
        if (*c == 'p') add("SV_POSITION", 0);
        if (*c == 'n') add("NORMAL", 0);
        if (*c == 't') add("TANGENT", tangents++);
        if (*c == 'b') add("BINORMAL", binormals++);
      }
    }
    for (int32_t i = 0; i < kKt2ModelSkinningShaderCount; ++i)
      names[i] = "kt2_model_skinning_f_" + std::to_string(i / kLayoutCount + 1) + "_" + kLayoutNames[i % kLayoutCount];
  }
};
const StreamOutputTables& Tables() {
  static const StreamOutputTables tables;
  return tables;
}

void MakeDummyTexture() {
  uint32_t expanded = 0, work_size = 0;
  if (!CmpGetSizes(&expanded, &work_size, kKt2ModelDummyTextureData, kKt2ModelDummyTextureDataSize) ||
      expanded == 0) {
    KtLog(KtLogLevel::kError, "model: the dummy texture's data does not read");
    return;
  }
  // The heap table may lack the texture heap; then there is no dummy texture
  // (materials bind nothing in its place) rather than a write through null.
  KtHeapState* heaps = KtHeap::GetHeapTable();
  void* block = heaps != nullptr ? heaps[kDummyTextureHeap].Alloc(expanded, kDummyTextureAlignment, 0, "dummytexture")
                                 : nullptr;
  if (block == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for the dummy texture (%u bytes)", expanded);
    return;
  }
  std::vector<uint8_t> work(work_size);
  if (CmpDecode(static_cast<uint8_t*>(block), expanded, work.data(), work.size(), kKt2ModelDummyTextureData,
                kKt2ModelDummyTextureDataSize) != 1) {
    KtLog(KtLogLevel::kError, "model: the dummy texture's data does not expand");
    KtHeapFree(block);
    return;
  }
  auto* texture = new (std::nothrow) Kt2Texture;
  if (texture == nullptr ||
      !texture->Setup(kKt2ModelDummyTextureImage, kKt2ModelDummyTextureImageSize, nullptr, 0,
                      static_cast<uint8_t*>(block), expanded)) {
    KtLog(KtLogLevel::kError, "model: the dummy texture could not be made");
    delete texture;
    KtHeapFree(block);
    return;
  }
  g_set.dummy_texture = texture;
  g_set.dummy_texture_data = block;
}

template <class T>
T* MakeShader(const KtBuiltinShaderBlock& block, const char* kind, int32_t index) {
  char what[64];
  std::snprintf(what, sizeof(what), "model %s shader %d", kind, static_cast<int>(index));
  return KtMakeShaderFromBlock<T>(block, what);
}

}  // namespace

void Kt2ModelShaders::Create() {
  Destroy();
  const StreamOutputTables& tables = Tables();
  {
    // Setting an item up relocates its stored block in place.
    std::lock_guard<std::mutex> lock(KtResourceBuildLock());
    for (int32_t i = 0; i < kKt2ModelDefaultShaderCount; ++i) {
      g_set.vertex[i] = MakeShader<Kt2VertexShader>(kKt2ModelVertexShaderBlocks[i], "vertex", i);
      g_set.pixel[i] = MakeShader<Kt2PixelShader>(kKt2ModelPixelShaderBlocks[i], "pixel", i);
      g_set.vertex_item[i] = new (std::nothrow) Kt2ModelVertexShader;
      if (g_set.vertex_item[i] != nullptr && g_set.vertex[i] != nullptr) g_set.vertex_item[i]->AttachResource(g_set.vertex[i]);
      g_set.pixel_item[i] = new (std::nothrow) Kt2ModelPixelShader;
      if (g_set.pixel_item[i] != nullptr && g_set.pixel[i] != nullptr) g_set.pixel_item[i]->AttachResource(g_set.pixel[i]);
    }
    for (int32_t i = 0; i < kKt2ModelSkinningShaderCount; ++i) {
      Kt2ComputeShader* cs = MakeShader<Kt2ComputeShader>(kKt2ModelSkinningComputeShaderBlocks[i], "skinning compute", i);
      g_set.compute[i] = cs;
      if (cs != nullptr)
        g_set.compute_device[i] = KtD3DResourceComputeShader::Create(cs->GetName(), cs->GetByteCode(), cs->GetByteCodeSize());
    }
    for (int32_t i = 0; i < kKt2ModelSkinningShaderCount; ++i) {
      Kt2VertexShader* vs = MakeShader<Kt2VertexShader>(kKt2ModelSkinningVertexShaderBlocks[i], "skinning vertex", i);
      g_set.skinning[i] = vs;
      const std::vector<platform::GpuStreamOutputEntry>& entries = tables.entries[i % kLayoutCount];
      if (vs != nullptr)
        g_set.geometry[i] = KtD3DResourceGeometryShader::Create(tables.names[i].c_str(), vs->GetByteCode(),
                                                                vs->GetByteCodeSize(), entries.data(),
                                                                uint32_t(entries.size()), nullptr, 0, 0);
    }
    MakeDummyTexture();
  }
  platform::GpuDevice* device = KtD3DGetDevice();
  if (stream_out_skinning_ != 0 && device != nullptr && !device->SupportsStreamOutput()) {
    KtLog(KtLogLevel::kWarning, "model: stream-output skinning needs a geometry stage, which the %s device lacks; "
                                "skinning with compute shaders",
          platform::GpuBackendName(device->kind()));
    stream_out_skinning_ = 0;
  }
}

void Kt2ModelShaders::Destroy() {
  delete g_set.dummy_texture;
  g_set.dummy_texture = nullptr;
  KtHeapFree(g_set.dummy_texture_data);
  g_set.dummy_texture_data = nullptr;
  for (int32_t i = 0; i < kKt2ModelSkinningShaderCount; ++i) {
    KtD3DSafeRelease(g_set.compute_device[i]);
    delete g_set.compute[i];
    g_set.compute[i] = nullptr;
  }
  for (int32_t i = 0; i < kKt2ModelSkinningShaderCount; ++i) {
    delete g_set.skinning[i];
    g_set.skinning[i] = nullptr;
    KtD3DSafeRelease(g_set.geometry[i]);
  }
  for (int32_t i = 0; i < kKt2ModelDefaultShaderCount; ++i) {
    delete g_set.pixel_item[i];
    g_set.pixel_item[i] = nullptr;
    delete g_set.vertex_item[i];
    g_set.vertex_item[i] = nullptr;
    delete g_set.pixel[i];
    g_set.pixel[i] = nullptr;
    delete g_set.vertex[i];
    g_set.vertex[i] = nullptr;
  }
}

void Kt2ModelShaders::EndFrame() {}

Kt2ModelVertexShader* Kt2ModelShaders::GetDefaultVertexShader(int32_t index) {
  return index >= 0 && index < kKt2ModelDefaultShaderCount ? g_set.vertex_item[index] : nullptr;
}

Kt2ModelPixelShader* Kt2ModelShaders::GetDefaultPixelShader(int32_t index) {
  return index >= 0 && index < kKt2ModelDefaultShaderCount ? g_set.pixel_item[index] : nullptr;
}

Kt2VertexShader* Kt2ModelShaders::GetDefaultVertexShaderResource(int32_t index) {
  return index >= 0 && index < kKt2ModelDefaultShaderCount ? g_set.vertex[index] : nullptr;
}

Kt2PixelShader* Kt2ModelShaders::GetDefaultPixelShaderResource(int32_t index) {
  return index >= 0 && index < kKt2ModelDefaultShaderCount ? g_set.pixel[index] : nullptr;
}

Kt2Texture* Kt2ModelShaders::GetDummyTexture() { return g_set.dummy_texture; }

int32_t Kt2ModelShaders::GetLayoutIndex(uint32_t influences, const char* layout) {
  if (influences < 1 || influences > 4 || layout == nullptr) return -1;
  for (int32_t l = 0; l < kLayoutCount; ++l) {
    if (std::strcmp(layout, kLayoutNames[l]) == 0) return kLayoutCount * int32_t(influences - 1) + l;
  }
  return -1;
}

Kt2VertexShader* Kt2ModelShaders::GetSkinningVertexShader(uint32_t influences, const char* layout) {
  const int32_t index = GetLayoutIndex(influences, layout);
  return index >= 0 ? g_set.skinning[index] : nullptr;
}

KtD3DResourceGeometryShader* Kt2ModelShaders::GetSkinningGeometryShader(uint32_t influences, const char* layout) {
  const int32_t index = GetLayoutIndex(influences, layout);
  return index >= 0 ? g_set.geometry[index] : nullptr;
}

Kt2ComputeShader* Kt2ModelShaders::GetSkinningComputeShader(uint32_t influences, uint32_t elements) {
  if (influences < 1 || influences > 4 || elements < 1 || elements > 7) return nullptr;
  return g_set.compute[kLayoutCount * (influences - 1) + (elements - 1)];
}

KtD3DResourceComputeShader* Kt2ModelShaders::GetSkinningComputeDeviceShader(uint32_t influences, uint32_t elements) {
  if (influences < 1 || influences > 4 || elements < 1 || elements > 7) return nullptr;
  return g_set.compute_device[kLayoutCount * (influences - 1) + (elements - 1)];
}

const platform::GpuStreamOutputEntry* Kt2ModelShaders::GetStreamOutputEntries(int32_t layout, uint32_t* count) {
  if (layout < 0 || layout >= kLayoutCount) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  const std::vector<platform::GpuStreamOutputEntry>& entries = Tables().entries[layout];
  if (count != nullptr) *count = uint32_t(entries.size());
  return entries.data();
}

const char* Kt2ModelShaders::GetSkinningShaderName(int32_t index) {
  return index >= 0 && index < kKt2ModelSkinningShaderCount ? Tables().names[index].c_str() : nullptr;
}
