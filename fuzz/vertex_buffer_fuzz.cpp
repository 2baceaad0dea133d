// Reads vertex buffer items ("$VTX") from arbitrary bytes. Input: uint32
// ".srdi" size, uint32 ".srdv" size, then a stand-alone item image ("$CFH",
// the item with its "$RSI", "$CT0") and its two companions. An item either is
// refused, or keeps only names, vertex data and index data inside the images,
// with every element inside its stream's stride, every stream holding its
// vertices and every index naming a vertex; its declaration is then always
// made, and rebuilding from it copies only inside both buffers. Everything
// taken from the heaps and every device wrapper is given back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/vertex_declaration.h"
#include "graphics/vertex_format.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "resource/vertex_buffer.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Images {
  std::vector<uint8_t> image, srdi, srdv;
  bool Inside(const void* p, uint64_t size) const {
    for (const std::vector<uint8_t>* v : {&image, &srdi, &srdv}) {
      const auto* q = static_cast<const uint8_t*>(p);
      if (!v->empty() && q >= v->data() && size <= v->size() && uint64_t(q - v->data()) <= v->size() - size)
        return true;
    }
    return false;
  }
};

void CheckItem(const Kt2VertexBuffer& vb, const Images& images) {
  Check(vb.GetElementCount() > 0 && vb.GetStreamCount() > 0 && vb.GetStreamCount() <= Kt2VertexBuffer::kMaxStreams);
  Check(images.Inside(vb.GetVertexData(), vb.GetVertexDataSize()));
  for (int32_t i = 0; i < vb.GetStreamCount(); ++i) {
    const Kt2VertexBufferStream& s = vb.GetStreams()[i];
    const uint32_t end = i + 1 < vb.GetStreamCount() ? vb.GetStreams()[i + 1].offset : vb.GetVertexDataSize();
    Check(s.stride > 0 && s.offset < end && end <= vb.GetVertexDataSize());
    Check(uint64_t(s.stride) * vb.GetVertexCount() <= end - s.offset);
    Check(vb.GetStreamBuffer(i) != nullptr && vb.GetStreamBuffer(i)->GetDesc().size == end - s.offset);
  }
  for (int32_t i = 0; i < vb.GetElementCount(); ++i) {
    const Kt2VertexBufferElement& e = vb.GetElements()[i];
    Check(e.stream < vb.GetStreamCount() && e.usage >= 0 && e.usage <= 9);
    Check(KtVertexFormatSize(e.format) > 0);
    Check(e.offset + uint32_t(KtVertexFormatSize(e.format)) <= vb.GetStreams()[e.stream].stride);
    Check(e.name != nullptr && (e.name[0] == '\0' || images.Inside(e.name, std::strlen(e.name) + 1)));
  }
  const bool wide = (vb.GetFlags() & Kt2VertexBuffer::kFlagIndex32) != 0;
  for (int32_t i = 0; i < vb.GetIndexRecordCount(); ++i) {
    const Kt2VertexBufferIndexRecord& r = vb.GetIndexRecords()[i];
    for (int which = 0; which < 2; ++which) {
      if (r.data[which] == nullptr) {
        Check(which == 1 && r.count[1] == 0);
        continue;
      }
      Check(images.Inside(r.data[which], r.size[which]) && r.count[which] * (wide ? 4u : 2u) == r.size[which]);
      for (uint32_t k = 0; k < r.count[which]; ++k) {
        const uint8_t* p = r.data[which] + k * (wide ? 4 : 2);
        const uint32_t index = wide ? ReadLe32(p) : uint32_t(ReadLe16(p));
        Check(index < vb.GetVertexCount() || index == (wide ? 0xFFFFFFFFu : 0xFFFFu));
      }
    }
    Check(vb.GetIndexBuffer(i) != nullptr);
  }
  for (int32_t i = 0; i < vb.GetNameCount(); ++i)
    Check(images.Inside(vb.GetNameAt(i), std::strlen(vb.GetNameAt(i)) + 1));
  std::unique_ptr<Kt2VertexDeclaration> declaration(vb.CreateVertexDeclaration());
  Check(declaration != nullptr && declaration->GetElementCount() == vb.GetElementCount());
  // Rebuilt with every element, copied whole and by fourth components.
  for (int32_t mode : {1, 2}) {
    Kt2VertexBuffer built;
    if (built.BuildFrom(vb, 0x3FF, mode, kKtHeapMain, kKtHeapFront) == 0) continue;
    Check(uint64_t(built.GetStreams()[0].stride) * built.GetVertexCount() <= built.GetVertexDataSize());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    KtLogSetLevel(KtLogLevel::kError);
    return true;
  }();
  (void)quiet;
  if (size < 8) return 0;
  const uint64_t srdi_size = ReadLe32(data), srdv_size = ReadLe32(data + 4);
  if (srdi_size + srdv_size > size - 8) return 0;
  const size_t image_size = size - 8 - srdi_size - srdv_size;
  Images images;
  images.image.assign(data + 8, data + 8 + image_size);
  images.srdi.assign(data + 8 + image_size, data + 8 + image_size + srdi_size);
  images.srdv.assign(data + 8 + image_size + srdi_size, data + size);
  const int32_t main_blocks = KtHeapUsedBlockCount(kKtHeapMain);
  const int32_t kernel_blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  const int32_t wrappers = KtD3DDeviceChildServer::GetInstance()->GetCount(kKtD3DListResources);
  {
    Kt2VertexBuffer vb;
    if (!images.image.empty() &&
        vb.Setup(images.image.data(), images.image.size(), images.srdi.empty() ? nullptr : images.srdi.data(),
                 images.srdi.size(), images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size())) {
      CheckItem(vb, images);
    }
  }
  Check(KtHeapUsedBlockCount(kKtHeapMain) == main_blocks);
  Check(KtHeapUsedBlockCount(kKtHeapKernel) == kernel_blocks);
  Check(KtD3DDeviceChildServer::GetInstance()->GetCount(kKtD3DListResources) == wrappers);
  return 0;
}
