#include "graphics/draw_buffers.h"

#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/draw_execution.h"
#include "kernel/log.h"

namespace {

// The index patterns; made once and kept, since a lost device makes the buffers
// again from them.
struct IndexData {
  std::vector<uint16_t> ascending, fan, quad;
  IndexData() {
    ascending.resize(kKtDefaultIndexAscending);
    for (uint32_t i = 0; i < kKtDefaultIndexAscending; ++i) ascending[i] = static_cast<uint16_t>(i);
    fan.reserve(kKtDefaultIndexFan);
    for (uint32_t k = 0; k < kKtDefaultIndexFan / 3; ++k) {
      fan.push_back(0);
      fan.push_back(static_cast<uint16_t>(k + 1));
      fan.push_back(static_cast<uint16_t>(k + 2));
    }
    quad.reserve(kKtDefaultIndexQuad);
    for (uint32_t q = 0; q < kKtDefaultIndexQuad / 6; ++q) {
      const uint16_t base = static_cast<uint16_t>(4 * q);
      for (uint16_t offset : {0, 1, 2, 2, 3, 0}) quad.push_back(static_cast<uint16_t>(base + offset));
    }
  }
};

const IndexData& Indices() {
  static const IndexData data;
  return data;
}

KtDrawBuffers g_buffers;
bool g_made = false;

// The draw executor's cached states belong to the device: this child of the
// device-child server drops them whenever the device goes away (loss, restore,
// the server's end), before the device itself is released.
class CacheGuard final : public KtD3DDeviceChild {
 public:
  CacheGuard() : KtD3DDeviceChild("Draw State Caches", kKtD3DListViews) { _Register([] {}); }
  void OnDeviceRestored() override {}
  void OnDeviceLost() override { KtDrawGetExecutor().DropCaches(); }
};
CacheGuard* g_guard = nullptr;

KtD3DResourceBuffer* MakeBuffer(const char* name, uint32_t size, platform::GpuUsage usage, uint32_t bind,
                                uint32_t stride, const void* data) {
  platform::GpuBufferDesc desc;
  desc.size = size;
  desc.usage = usage;
  desc.bind = bind;
  desc.stride = stride;
  desc.name = name;
  platform::GpuInitialData initial;
  initial.data = data;
  KtD3DResourceBuffer* buffer = KtD3DResourceBuffer::Create(name, desc, data != nullptr ? &initial : nullptr);
  if (buffer == nullptr) KtLog(KtLogLevel::kError, "draw buffers: \"%s\" could not be made", name);
  return buffer;
}

}  // namespace

bool KtDrawBuffersCreate() {
  if (g_made) KtDrawBuffersRelease();
  g_buffers = KtDrawBuffers{};
  const IndexData& data = Indices();
  bool ok = true;
  struct Pattern {
    int32_t owner;
    const char* name;
    const std::vector<uint16_t>* indices;
    const int32_t types[4];
  } const patterns[] = {
      {9, "Default Index Buffer Ascending Order", &data.ascending, {1, 2, 3, 4}},
      {10, "Default Index Buffer Triangle Fan", &data.fan, {6, 6, 6, 6}},
      {11, "Default Index Buffer Quad List", &data.quad, {7, 8, 8, 8}},
  };
  for (const Pattern& p : patterns) {
    const uint32_t count = static_cast<uint32_t>(p.indices->size());
    KtD3DResourceBuffer* buffer = MakeBuffer(p.name, count * 2, platform::GpuUsage::kImmutable,
                                             platform::kGpuBindIndexBuffer, 0, p.indices->data());
    ok = ok && buffer != nullptr;
    auto set = [&](int32_t type) {
      g_buffers.default_index[type] = buffer;
      g_buffers.default_index_data[type] = p.indices->data();
      g_buffers.default_index_count[type] = count;
    };
    set(p.owner);
    for (int32_t type : p.types) set(type);
  }
  // Triangle strips read the ascending run as well.
  g_buffers.default_index[5] = g_buffers.default_index[9];
  g_buffers.default_index_data[5] = g_buffers.default_index_data[9];
  g_buffers.default_index_count[5] = g_buffers.default_index_count[9];

  for (int32_t i = 0; i < kKtUploadBufferCount; ++i) {
    g_buffers.upload[i] = MakeBuffer("Dummy Buffer for UpdateSubresource()", kKtUploadBufferSmallest << i,
                                     platform::GpuUsage::kDefault, platform::kGpuBindVertexBuffer, 16, nullptr);
    ok = ok && g_buffers.upload[i] != nullptr;
  }
  const char* const ladder_names[2] = {"Vertex Shader Constants", "Pixel Shader Constants"};
  for (int32_t stage = 0; stage < 2; ++stage) {
    for (int32_t i = 0; i < kKtConstantLadderCount; ++i) {
      g_buffers.constants[stage][i] = MakeBuffer(ladder_names[stage], 16u << i, platform::GpuUsage::kDefault,
                                                 platform::kGpuBindConstantBuffer, 0, nullptr);
      ok = ok && g_buffers.constants[stage][i] != nullptr;
    }
  }
  g_guard = new CacheGuard();
  g_made = true;
  return ok;
}

void KtDrawBuffersRelease() {
  if (!g_made) return;
  g_made = false;
  KtDrawGetExecutor().DropCaches();
  KtD3DSafeRelease(g_guard);
  for (int32_t type = 9; type < kKtPrimitiveTypeSlots; ++type) KtD3DSafeRelease(g_buffers.default_index[type]);
  for (KtD3DResourceBuffer*& buffer : g_buffers.upload) KtD3DSafeRelease(buffer);
  for (auto& ladder : g_buffers.constants)
    for (KtD3DResourceBuffer*& buffer : ladder) KtD3DSafeRelease(buffer);
  g_buffers = KtDrawBuffers{};
}

const KtDrawBuffers* KtDrawBuffersGet() { return g_made ? &g_buffers : nullptr; }

int32_t KtDrawConstantBufferIndex(uint32_t size) {
  for (int32_t i = 0; i < kKtConstantLadderCount; ++i)
    if (size <= (16u << i)) return i;
  return -1;
}
