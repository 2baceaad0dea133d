#include "graphics/vertex_declaration.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/vertex_format.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr int32_t kShaderToDeclaration[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 0, 0, 0, 11};
constexpr int32_t kDeclarationToShader[12] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 15};
constexpr int32_t kModelToDeclaration[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
constexpr const char* kUsageNames[12] = {"Unknown", "Position", "Normal",       "Color", "Texcoord", "Tangent",
                                         "Binormal", "Blendweight", "Blendindices", "Fog",   "Psize",    "Tessfactor"};

}  // namespace

Kt2VertexDeclaration::Kt2VertexDeclaration(int32_t elementCapacity, int32_t streamCount) {
  if (elementCapacity < 0 || elementCapacity > 255 || streamCount < 0 || streamCount > 8) {
    // The stream mask has 8 bits and the counts one byte each.
    _Refuse("capacity %d or stream count %d out of range", elementCapacity, streamCount);
    return;
  }
  const size_t bytes = sizeof(Kt2VertexElement) * size_t(elementCapacity) + sizeof(Kt2VertexStream) * size_t(streamCount) +
                       sizeof(KtD3DDeviceChild*) * size_t(streamCount);
  // The stream records hold pointers: their start is kept 8-byte aligned. Long-lived: from the heap's back.
  block_ = static_cast<uint8_t*>(
      KtHeap::GetHeapTable()[kKtHeapKernel].Alloc(bytes + 8, 8, kKtHeapBack, "_kt_member_buffer"));
  if (block_ == nullptr) {
    _Refuse("no memory for %zu bytes", bytes);
    return;
  }
  std::memset(block_, 0, bytes + 8);
  elements_ = reinterpret_cast<Kt2VertexElement*>(block_);
  const size_t streams_at = (sizeof(Kt2VertexElement) * size_t(elementCapacity) + 7) / 8 * 8;
  streams_ = reinterpret_cast<Kt2VertexStream*>(block_ + streams_at);
  buffers_ = reinterpret_cast<KtD3DDeviceChild**>(streams_ + streamCount);
  element_capacity_ = uint8_t(elementCapacity);
  stream_count_ = uint8_t(streamCount);
}

Kt2VertexDeclaration::~Kt2VertexDeclaration() { KtHeapFree(block_); }

void Kt2VertexDeclaration::_Refuse(const char* format, ...) {
  char reason[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  KtLog(KtLogLevel::kWarning, "vertex declaration: %s; refused", reason);
  refused_ = true;
}

int32_t Kt2VertexDeclaration::AddElement(int32_t stream, int32_t usage, int32_t usageIndex, int32_t offset,
                                         int32_t format) {
  if (block_ == nullptr) return -1;
  if (stream < 0 || stream >= stream_count_) {
    _Refuse("element stream %d of %d streams", stream, int32_t(stream_count_));
    return -1;
  }
  if (offset < 0 || offset > 255) {
    _Refuse("element offset %d does not fit in 8 bits", offset);
    return -1;
  }
  if (KtVertexFormatSize(format) == 0) {
    _Refuse("unknown element format %d", format);
    return -1;
  }
  if (usage < 0 || usage > kKt2DeclUsageTessfactor || usageIndex < 0 || usageIndex > 255) {
    _Refuse("element usage %d index %d out of range", usage, usageIndex);
    return -1;
  }
  int32_t at = 0;
  while (at < element_count_ && !(elements_[at].usage == usage && elements_[at].usage_index == usageIndex)) ++at;
  if (at == element_count_) {
    if (element_count_ == element_capacity_) {
      _Refuse("more than its %d elements", int32_t(element_capacity_));
      return -1;
    }
    ++element_count_;
  }
  elements_[at] = {uint8_t(stream), uint8_t(offset), uint8_t(format), uint8_t(usage), uint8_t(usageIndex), {0, 0, 0}};
  return 0;
}

void Kt2VertexDeclaration::SetStream(int32_t n, const void* data, uint32_t stride, uint32_t count) {
  if (block_ == nullptr) return;
  if (n < 0 || n >= stream_count_) {
    _Refuse("stream %d of %d", n, int32_t(stream_count_));
    return;
  }
  streams_[n] = {data, stride * count, stride, count};
}

void Kt2VertexDeclaration::SetStreamPerInstance(int32_t n) {
  if (block_ == nullptr) return;
  if (n < 0 || n >= stream_count_) {
    _Refuse("stream %d of %d", n, int32_t(stream_count_));
    return;
  }
  instance_mask_ = uint8_t(instance_mask_ | (1u << n));
}

int32_t Kt2VertexDeclaration::Finish() {
  if (!IsUsable()) return 0;
  for (int32_t i = 0; i < element_count_; ++i) {
    const Kt2VertexElement& e = elements_[i];
    const uint32_t stride = streams_[e.stream].stride;
    const uint32_t end = uint32_t(e.offset) + uint32_t(KtVertexFormatSize(e.format));
    // A stride of 0 is a layout whose vertices come later with their own stride.
    if (stride != 0 && end > stride) {
      _Refuse("element %d ends at byte %u, past its stream's %u-byte stride", i, end, stride);
      return 0;
    }
  }
  for (int32_t i = 0; i < stream_count_; ++i)
    if (streams_[i].data != nullptr) stream_mask_ = uint8_t(stream_mask_ | (1u << i));
  uint32_t h = KtStringHash(reinterpret_cast<const char*>(elements_), sizeof(Kt2VertexElement) * element_count_, 1);
  for (int32_t i = 0; i < stream_count_; ++i) {
    uint8_t stride[4];
    for (int b = 0; b < 4; ++b) stride[b] = uint8_t(streams_[i].stride >> (8 * b));
    h = KtStringHash(reinterpret_cast<const char*>(stride), 4, h);
  }
  // Per-instance streams make another input layout; declarations without them keep their hash.
  if (instance_mask_ != 0) h = KtStringHash(reinterpret_cast<const char*>(&instance_mask_), 1, h);
  hash_ = h;
  return 1;
}

int32_t Kt2VertexDeclaration::ShaderUsageToDeclarationUsage(int32_t shaderUsage) {
  return shaderUsage >= 0 && shaderUsage < 16 ? kShaderToDeclaration[shaderUsage] : 0;
}

int32_t Kt2VertexDeclaration::ModelUsageToDeclarationUsage(int32_t modelUsage) {
  return modelUsage >= 0 && modelUsage < 10 ? kModelToDeclaration[modelUsage] : 0;
}

int32_t Kt2VertexDeclaration::DeclarationUsageToShaderUsage(int32_t declarationUsage) {
  return declarationUsage >= 0 && declarationUsage < 12 ? kDeclarationToShader[declarationUsage] : 0;
}

const char* Kt2VertexDeclaration::GetUsageName(int32_t declarationUsage) {
  return declarationUsage >= 0 && declarationUsage < 12 ? kUsageNames[declarationUsage] : "";
}
