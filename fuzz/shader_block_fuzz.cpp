// Reads shader blocks and vertex-buffer layouts from arbitrary bytes. Input:
// one selector byte, then the image. Selector % 4: 0 vertex, 1 pixel, 2 compute
// shader (a stand-alone image: "$CFH", the item with its "$RSI", "$CT0"),
// 3 a "$VTX" descriptor made into a vertex declaration. A shader either is
// refused, or keeps only names, defaults, byte code and constants that lie
// inside the image and its buffer; a declaration has every element inside its
// 8-bit record and its stream; everything taken from the Kernel heap is given back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/vertex_declaration.h"
#include "graphics/vertex_format.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "resource/pixel_shader.h"
#include "resource/shader.h"
#include "resource/shader_parameter_manager.h"
#include "resource/vertex_buffer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Inside(const void* p, size_t size, const std::vector<uint8_t>& image) {
  const auto* q = static_cast<const uint8_t*>(p);
  return q >= image.data() && size <= image.size() && size_t(q - image.data()) <= image.size() - size;
}

void CheckName(const char* name, const std::vector<uint8_t>& image) {
  if (name != nullptr) Check(Inside(name, std::strlen(name) + 1, image));
}

void CheckShader(const Kt2Shader& shader, const std::vector<uint8_t>& image) {
  Check(Inside(shader.GetByteCode(), shader.GetByteCodeSize(), image));
  Check(shader.GetByteCodeKind() != Kt2ByteCodeKind::kUnknown);
  uint32_t end = 0;
  for (uint32_t i = 0; i < shader.GetConstantCount(); ++i) {
    const Kt2ShaderConstant& c = shader.GetConstants()[i];
    CheckName(c.name, image);
    CheckName(c.source, image);
    const uint32_t last = uint32_t(c.location->offset) + c.location->size;
    Check(last <= shader.GetConstantBufferSize() && last <= kKt2ShaderMaxConstantBufferSize);
    if (c.default_value != nullptr) Check(Inside(c.default_value, c.location->size, image));
    end = last > end ? last : end;
  }
  Check(shader.GetConstantBufferSize() == (end + 15) / 16 * 16);
  Check((shader.GetConstantShadow() != nullptr) == (shader.GetConstantBufferSize() != 0));
  if (shader.GetConstantShadow() != nullptr) {
    // The whole shadow is writable: what draw execution does with it.
    std::memset(shader.GetConstantShadow(), 0xA5, shader.GetConstantBufferSize());
  }
  for (uint32_t i = 0; i < shader.GetTextureCount(); ++i) {
    const Kt2ShaderTexture& t = shader.GetTextures()[i];
    CheckName(t.name, image);
    CheckName(t.binding, image);
    CheckName(t.material, image);
    Check(t.kind >= 0 && t.kind <= 5);
  }
  for (uint32_t i = 0; i < shader.GetInputCount(); ++i) Check(shader.GetInputs()[i].usage <= 15);
  for (uint32_t i = 0; i < shader.GetOutputCount(); ++i) Check(shader.GetOutputs()[i].usage <= 15);
}

template <class T>
void ReadShader(std::vector<uint8_t>& image) {
  auto shader = std::make_unique<T>();
  if (!shader->Setup(image.data(), image.size())) return;
  CheckShader(*shader, image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    KtLogSetLevel(KtLogLevel::kError);
    KtShaderParameterManager::GetInstance();  // the registry lives for the whole run
    return true;
  }();
  (void)quiet;
  if (size < 1) return 0;
  const int selector = data[0] % 4;
  std::vector<uint8_t> image(data + 1, data + size);
  const int32_t kernel_blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  switch (selector) {
    case 0: ReadShader<Kt2VertexShader>(image); break;
    case 1: ReadShader<Kt2PixelShader>(image); break;
    case 2: ReadShader<Kt2ComputeShader>(image); break;
    default: {
      std::unique_ptr<Kt2VertexDeclaration> d(
          Kt2VertexBuffer::CreateVertexDeclaration(image.empty() ? nullptr : image.data(), uint32_t(image.size())));
      if (d == nullptr) break;
      Check(d->IsUsable() && d->GetElementCount() <= d->GetElementCapacity());
      for (int32_t i = 0; i < d->GetElementCount(); ++i) {
        const Kt2VertexElement& e = d->GetElements()[i];
        Check(e.stream < d->GetStreamCount() && KtVertexFormatSize(e.format) > 0 && e.usage <= kKt2DeclUsageTessfactor);
        const uint32_t stride = d->GetStreams()[e.stream].stride;
        Check(stride == 0 || uint32_t(e.offset) + uint32_t(KtVertexFormatSize(e.format)) <= stride);
      }
      break;
    }
  }
  Check(KtHeapUsedBlockCount(kKtHeapKernel) == kernel_blocks);
  return 0;
}
