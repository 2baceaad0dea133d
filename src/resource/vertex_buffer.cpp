#include "resource/vertex_buffer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/d3d_resource.h"
#include "graphics/vertex_declaration.h"
#include "graphics/vertex_format.h"
#include "graphics/video_resource_manager.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

using Block = Kt2ResourceBlock;

constexpr const char* kUsageNames[10] = {"Unknown",  "Position", "Normal",      "Color",      "Texcoord",
                                         "Tangent",  "Binormal", "Blendweight", "Blendindex", "User"};
constexpr const char* kPrimitiveNames[9] = {"Unknown",       "Point List",    "Line List",
                                            "Line Strip",    "Triangle List", "Triangle Strip",
                                            "Triangle Fan",  "Quad List",     "Rect List"};
constexpr uint8_t kNoSecondIndex = 255;

// Refuses with one log line that names the item. Always false.
bool Refuse(const char* item, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Refuse(const char* item, const char* format, ...) {
  char reason[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  KtLog(KtLogLevel::kWarning, "vertex buffer \"%s\": %s; refused", item != nullptr ? item : "", reason);
  return false;
}

// A NUL-terminated text at `offset` of the descriptor; null when it runs past it.
const char* TextAt(const uint8_t* descriptor, uint32_t size, uint32_t offset) {
  if (offset >= size) return nullptr;
  return std::memchr(descriptor + offset, 0, size - offset) != nullptr
             ? reinterpret_cast<const char*>(descriptor + offset)
             : nullptr;
}

// The descriptor's fields, each table checked to lie inside it, every element
// inside its stream's stride, every code known.
struct Descriptor {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t element_table, element_count;
  uint32_t flags;
  uint32_t vertex_count;
  uint32_t vertex_entry;
  uint32_t primitive;
  uint32_t index_table, index_count;
  uint32_t stream_table, stream_count;
  uint32_t box;
  uint32_t name_table, name_count;
  uint8_t kept;

  const uint8_t* Element(uint32_t i) const { return bytes + element_table + 8 * i; }
  const uint8_t* Stream(uint32_t i) const { return bytes + stream_table + 8 * i; }
  uint32_t StreamOffset(uint32_t i) const { return ReadLe32(Stream(i)); }
  uint32_t Stride(uint32_t i) const { return Stream(i)[4]; }
};

bool FitsIn(uint32_t table, uint64_t bytes, uint32_t size) { return table != 0 && uint64_t(table) + bytes <= size; }

bool ReadDescriptor(const uint8_t* d, uint32_t size, const char* item, Descriptor* out) {
  if (d == nullptr || size < Kt2VertexBuffer::kDescriptorSize)
    return Refuse(item, "descriptor of %u bytes is too short", size);
  Descriptor& x = *out;
  x = Descriptor{d,
                 size,
                 ReadLe16(d + 4),
                 d[6],
                 uint32_t(d[7] & 3),
                 ReadLe32(d + 8),
                 d[12],
                 d[13],
                 ReadLe16(d + 16),
                 d[14],
                 ReadLe16(d + 18),
                 d[15],
                 ReadLe16(d + 20),
                 ReadLe16(d + 22),
                 d[24],
                 d[25]};
  if (x.element_count == 0 || !FitsIn(x.element_table, 8ull * x.element_count, size))
    return Refuse(item, "element table at %u with %u elements does not fit the descriptor", x.element_table,
                  x.element_count);
  if (x.stream_count == 0 || x.stream_count > uint32_t(Kt2VertexBuffer::kMaxStreams) ||
      !FitsIn(x.stream_table, 8ull * x.stream_count, size))
    return Refuse(item, "stream table at %u with %u streams does not fit the descriptor", x.stream_table,
                  x.stream_count);
  if (x.primitive > 5) return Refuse(item, "primitive type %u is unknown", x.primitive);
  if ((x.flags & Kt2VertexBuffer::kFlagIndexRecords) == 0 && x.index_count != 0)
    return Refuse(item, "%u index records without the index flag", x.index_count);
  if (x.index_count != 0 && !FitsIn(x.index_table, 2ull * x.index_count, size))
    return Refuse(item, "index record table at %u with %u records does not fit the descriptor", x.index_table,
                  x.index_count);
  if (x.name_count != 0 && !FitsIn(x.name_table, 2ull * x.name_count, size))
    return Refuse(item, "name table at %u with %u names does not fit the descriptor", x.name_table, x.name_count);
  if (x.box != 0 && uint64_t(x.box) + 60 > size)
    return Refuse(item, "bounding box at %u does not fit the descriptor", x.box);
  for (uint32_t i = 0; i < x.stream_count; ++i)
    if (x.Stride(i) == 0) return Refuse(item, "stream %u has a stride of 0", i);
  for (uint32_t i = 0; i < x.element_count; ++i) {
    const uint8_t* e = x.Element(i);
    const uint32_t name = ReadLe16(e);
    if (name != 0 && TextAt(d, size, name) == nullptr)
      return Refuse(item, "element %u's name at %u runs past the descriptor", i, name);
    if (e[3] >= x.stream_count) return Refuse(item, "element %u names stream %u of %u", i, e[3], x.stream_count);
    if (e[4] > 9) return Refuse(item, "element %u's usage %u is unknown", i, e[4]);
    const int32_t format = KtVertexFileFormatToEngine(e[6]);
    if (format == 0) return Refuse(item, "element %u's format code %u has no vertex format", i, e[6]);
    // Offsets and strides are single bytes here, and so in the declaration's 8-bit records.
    const uint32_t end = uint32_t(e[2]) + uint32_t(KtVertexFormatSize(format));
    if (end > x.Stride(e[3]))
      return Refuse(item, "element %u ends at byte %u, past its stream's %u-byte stride", i, end, x.Stride(e[3]));
    // The declaration holds one element per usage and index; usages 0 and 9
    // are both its "Unknown", so they count as one here too.
    for (uint32_t j = 0; j < i; ++j) {
      const uint8_t* f = x.Element(j);
      if (Kt2VertexDeclaration::ModelUsageToDeclarationUsage(f[4]) ==
              Kt2VertexDeclaration::ModelUsageToDeclarationUsage(e[4]) &&
          f[5] == e[5])
        return Refuse(item, "elements %u and %u share usage %u index %u", j, i, e[4], e[5]);
    }
  }
  for (uint32_t i = 0; i < x.name_count; ++i) {
    const uint32_t name = ReadLe16(d + x.name_table + 2 * i);
    if (TextAt(d, size, name) == nullptr) return Refuse(item, "name %u at %u runs past the descriptor", i, name);
  }
  return true;
}

// Index data: whole indices, each naming a vertex (or the strip cut, all ones).
bool CheckIndices(const uint8_t* data, uint32_t size, bool wide, uint32_t vertexCount, const char* item,
                  uint32_t record, uint32_t which) {
  const uint32_t bytes = wide ? 4 : 2;
  if (size == 0 || size % bytes != 0)
    return Refuse(item, "index record %u's data %u holds %u bytes, not whole indices", record, which, size);
  const uint32_t cut = wide ? 0xFFFFFFFFu : 0xFFFFu;
  for (uint32_t at = 0; at < size; at += bytes) {
    const uint32_t index = wide ? ReadLe32(data + at) : ReadLe16(data + at);
    if (index >= vertexCount && index != cut)
      return Refuse(item, "index record %u's data %u names vertex %u of %u", record, which, index, vertexCount);
  }
  return true;
}

// One block of records, 8-byte aligned parts, zeroed.
size_t Align8(size_t n) { return (n + 7) / 8 * 8; }

}  // namespace

Kt2VertexBuffer::Kt2VertexBuffer() : Kt2ResourceItem(kKt2TypeVertexBuffer) {}

Kt2VertexBuffer::~Kt2VertexBuffer() { _Clear(); }

void Kt2VertexBuffer::_Clear() {
  KtVideoResourceManager* manager = KtVideoResourceManager::GetInstance();
  for (int32_t i = 0; i < stream_count_; ++i) manager->ReleaseD3DObject(stream_buffers_[i]);
  for (int32_t i = 0; i < index_record_count_; ++i) manager->ReleaseD3DObject(index_buffers_[i]);
  if ((flags_ & kFlagOwnedData) != 0) manager->FreeMemory(vertex_data_);
  delete[] reinterpret_cast<uint64_t*>(records_);
  records_ = nullptr;
  elements_ = nullptr;
  streams_ = nullptr;
  index_records_ = nullptr;
  names_ = nullptr;
  stream_buffers_ = nullptr;
  index_buffers_ = nullptr;
  vertex_data_ = nullptr;
  vertex_data_size_ = 0;
  element_count_ = stream_count_ = index_record_count_ = name_count_ = 0;
  vertex_count_ = 0;
  primitive_type_ = 0;
  flags_ = 0;
  kept_byte_ = 0;
  box_ = {};
}

bool Kt2VertexBuffer::_Allocate(int32_t elements, int32_t streams, int32_t indexRecords, int32_t names) {
  const size_t at_streams = Align8(sizeof(Kt2VertexBufferElement) * size_t(elements));
  const size_t at_indexes = at_streams + Align8(sizeof(Kt2VertexBufferStream) * size_t(streams));
  const size_t at_names = at_indexes + sizeof(Kt2VertexBufferIndexRecord) * size_t(indexRecords);
  const size_t at_stream_buffers = at_names + sizeof(const char*) * size_t(names);
  const size_t at_index_buffers = at_stream_buffers + sizeof(KtD3DResourceBuffer*) * size_t(streams);
  const size_t total = at_index_buffers + sizeof(KtD3DResourceBuffer*) * size_t(indexRecords);
  auto* block = new (std::nothrow) uint64_t[(total + 7) / 8]();
  if (block == nullptr) return false;
  records_ = reinterpret_cast<uint8_t*>(block);
  elements_ = reinterpret_cast<Kt2VertexBufferElement*>(records_);
  streams_ = reinterpret_cast<Kt2VertexBufferStream*>(records_ + at_streams);
  index_records_ = indexRecords > 0 ? reinterpret_cast<Kt2VertexBufferIndexRecord*>(records_ + at_indexes) : nullptr;
  names_ = names > 0 ? reinterpret_cast<const char**>(records_ + at_names) : nullptr;
  stream_buffers_ = reinterpret_cast<KtD3DResourceBuffer**>(records_ + at_stream_buffers);
  index_buffers_ = reinterpret_cast<KtD3DResourceBuffer**>(records_ + at_index_buffers);
  return true;
}

bool Kt2VertexBuffer::ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) {
  if (!Block::IsValid(block, end)) return false;
  if (!Kt2ResourceItem::ReadBlock(Block::GetFirstChild(block), Block::GetChildEnd(block), bases)) return false;
  _Clear();
  if (!_ReadDescriptor(Block::GetData(block), Block::GetDataSize(block), bases)) {
    _Clear();
    return false;
  }
  _MakeDeviceBuffers();
  return true;
}

bool Kt2VertexBuffer::_ReadDescriptor(const uint8_t* d, uint32_t size, const Kt2ResourceBases& bases) {
  const char* item = GetName();
  Descriptor x;
  if (!ReadDescriptor(d, size, item, &x)) return false;

  uint32_t data_size = 0;
  uint8_t* data = ResolveDataLocation(int32_t(x.vertex_entry), bases, &data_size);
  if (data == nullptr) return Refuse(item, "vertex data entry %u does not resolve", x.vertex_entry);
  for (uint32_t i = 0; i < x.stream_count; ++i) {
    const uint32_t from = x.StreamOffset(i);
    const uint32_t to = i + 1 < x.stream_count ? x.StreamOffset(i + 1) : data_size;
    if (from >= to || to > data_size)
      return Refuse(item, "stream %u's data %u..%u does not lie in the %u bytes of vertex data", i, from, to,
                    data_size);
    if (uint64_t(x.Stride(i)) * x.vertex_count > to - from)
      return Refuse(item, "stream %u holds %u bytes, fewer than %u vertices of %u", i, to - from, x.vertex_count,
                    x.Stride(i));
  }

  if (!_Allocate(int32_t(x.element_count), int32_t(x.stream_count), int32_t(x.index_count), int32_t(x.name_count)))
    return Refuse(item, "no memory for its records");
  vertex_data_ = data;
  vertex_data_size_ = data_size;
  flags_ = x.flags;
  vertex_count_ = x.vertex_count;
  primitive_type_ = int32_t(x.primitive);
  kept_byte_ = x.kept;
  for (uint32_t i = 0; i < x.element_count; ++i) {
    const uint8_t* e = x.Element(i);
    const uint32_t name = ReadLe16(e);
    elements_[i] = {e[2], KtVertexFileFormatToEngine(e[6]), e[4], name != 0 ? TextAt(d, size, name) : "",
                    uint8_t(e[7] & 1), e[5], e[3]};
  }
  element_count_ = uint8_t(x.element_count);
  for (uint32_t i = 0; i < x.stream_count; ++i) streams_[i] = {x.StreamOffset(i), uint8_t(x.Stride(i))};
  stream_count_ = uint8_t(x.stream_count);

  const bool wide = (x.flags & kFlagIndex32) != 0;
  for (uint32_t i = 0; i < x.index_count; ++i) {
    const uint8_t* r = d + x.index_table + 2 * i;
    Kt2VertexBufferIndexRecord& record = index_records_[i];
    for (uint32_t which = 0; which < 2; ++which) {
      if (which == 1 && r[1] == kNoSecondIndex) break;
      uint32_t bytes = 0;
      const uint8_t* indices = ResolveDataLocation(r[which], bases, &bytes);
      if (indices == nullptr) return Refuse(item, "index record %u's data entry %u does not resolve", i, r[which]);
      if (!CheckIndices(indices, bytes, wide, x.vertex_count, item, i, which)) return false;
      record.data[which] = indices;
      record.size[which] = bytes;
      record.count[which] = bytes / (wide ? 4 : 2);
    }
  }
  index_record_count_ = uint8_t(x.index_count);
  for (uint32_t i = 0; i < x.name_count; ++i) names_[i] = TextAt(d, size, ReadLe16(d + x.name_table + 2 * i));
  name_count_ = uint8_t(x.name_count);

  box_ = {};
  box_.centre[3] = 1.0f;
  if (x.box != 0) {
    float f[15];
    std::memcpy(f, d + x.box, sizeof(f));
    for (int c = 0; c < 3; ++c) {
      box_.centre[c] = f[c];
      box_.axes[0][c] = f[3 + c];
      box_.axes[1][c] = f[6 + c];
      box_.axes[2][c] = f[9 + c];
      box_.half_extents[c] = f[12 + c];
    }
  }
  return true;
}

void Kt2VertexBuffer::_MakeDeviceBuffers() {
  for (int32_t i = 0; i < stream_count_; ++i) {
    const uint32_t to = i + 1 < stream_count_ ? streams_[i + 1].offset : vertex_data_size_;
    platform::GpuBufferDesc desc;
    desc.size = to - streams_[i].offset;
    desc.usage = platform::GpuUsage::kImmutable;
    desc.bind = platform::kGpuBindVertexBuffer;
    desc.stride = streams_[i].stride;
    desc.name = GetName() != nullptr ? GetName() : "";
    platform::GpuInitialData initial;
    initial.data = vertex_data_ + streams_[i].offset;
    stream_buffers_[i] = new (std::nothrow) KtD3DResourceBuffer(GetName(), desc, &initial);
  }
  for (int32_t i = 0; i < index_record_count_; ++i) {
    platform::GpuBufferDesc desc;
    desc.size = index_records_[i].size[0];
    desc.usage = platform::GpuUsage::kDefault;
    desc.bind = platform::kGpuBindIndexBuffer;
    desc.name = GetName() != nullptr ? GetName() : "";
    platform::GpuInitialData initial;
    initial.data = index_records_[i].data[0];
    index_buffers_[i] = new (std::nothrow) KtD3DResourceBuffer(GetName(), desc, &initial);
  }
}

int32_t Kt2VertexBuffer::BuildFrom(const Kt2VertexBuffer& source, uint32_t usageMask, int32_t copyMode,
                                   int32_t heapIndex, int32_t heapFlags) {
  if (&source == this) return 0;
  int32_t n = 0;
  uint32_t stride = 0;
  for (int32_t i = 0; i < source.element_count_; ++i) {
    const Kt2VertexBufferElement& e = source.elements_[i];
    if (e.usage < 0 || e.usage > 31 || ((usageMask >> e.usage) & 1) == 0) continue;
    ++n;
    stride += uint32_t(KtVertexFormatSize(e.format));
  }
  const char* item = GetName();
  if (n == 0) return 0;
  // The stream record keeps the stride, and the declaration the offsets, in one byte.
  if (stride > 255) return Refuse(item, "built stride %u does not fit in 8 bits", stride);
  const uint32_t count = source.vertex_count_;
  // The vertex data serves both the packed stream (stride x count) and a
  // writer of 16 bytes per element and vertex (what compute skinning writes),
  // so neither the upload nor the writer passes its end.
  const uint64_t packed = (uint64_t(stride) * count + 15) / 16 * 16;
  const uint64_t wide = uint64_t(n) * count * 16;
  const uint64_t bytes = packed > wide ? packed : wide;
  if (bytes == 0 || bytes > 0xFFFFFFF0u)
    return Refuse(item, "built vertex data of %llu bytes", static_cast<unsigned long long>(bytes));
  if (heapIndex < 0 || heapIndex >= kKtHeapNone || KtHeapGetSize(heapIndex) <= 0)
    return Refuse(item, "engine heap %d does not exist", heapIndex);

  _Clear();
  if (!_Allocate(n, 1, 0, 0)) return Refuse(item, "no memory for its records");
  auto* data = static_cast<uint8_t*>(KtHeap::GetHeapTable()[heapIndex].Alloc(bytes, 16, heapFlags, "vertex buffer"));
  if (data == nullptr) {
    _Clear();
    return Refuse(item, "no %llu bytes of vertex data in heap %d", static_cast<unsigned long long>(bytes), heapIndex);
  }
  std::memset(data, 0, bytes);
  vertex_data_ = data;
  vertex_data_size_ = uint32_t(bytes);
  vertex_count_ = count;
  primitive_type_ = source.primitive_type_;
  flags_ = kFlagOwnedData;
  stream_count_ = 1;
  streams_[0] = {0, uint8_t(stride)};

  uint32_t offset = 0;
  for (int32_t i = 0; i < source.element_count_; ++i) {
    const Kt2VertexBufferElement& e = source.elements_[i];
    if (e.usage < 0 || e.usage > 31 || ((usageMask >> e.usage) & 1) == 0) continue;
    const uint32_t size = uint32_t(KtVertexFormatSize(e.format));
    elements_[element_count_++] = {offset, e.format, e.usage, "", 0, e.usage_index, 0};
    if (source.vertex_data_ != nullptr && (copyMode == 1 || copyMode == 2)) {
      const Kt2VertexBufferStream& from = source.streams_[e.stream];
      // Copy mode 2 takes only the fourth component: 16-bit of an 8-byte element, 32-bit of a 16-byte one.
      uint32_t skip = 0, take = size;
      if (copyMode == 2) {
        if (size == 8) skip = 6, take = 2;
        else if (size == 16) skip = 12, take = 4;
        else take = 0;
      }
      for (uint32_t v = 0; v < count && take != 0; ++v) {
        const uint8_t* in = source.vertex_data_ + from.offset + uint64_t(v) * from.stride + e.offset + skip;
        std::memcpy(data + uint64_t(v) * stride + offset + skip, in, take);
      }
    }
    offset += size;
  }

  platform::GpuBufferDesc desc;
  desc.size = vertex_data_size_;
  desc.usage = platform::GpuUsage::kDefault;
  if (stream_output_) {
    desc.bind = platform::kGpuBindVertexBuffer | platform::kGpuBindStreamOutput;
  } else {
    desc.bind = platform::kGpuBindVertexBuffer | platform::kGpuBindShaderResource | platform::kGpuBindUnorderedAccess;
    desc.misc = platform::kGpuMiscBufferAllowRawViews;
  }
  desc.name = item != nullptr ? item : "";
  platform::GpuInitialData initial;
  initial.data = vertex_data_;
  stream_buffers_[0] = new (std::nothrow) KtD3DResourceBuffer(item, desc, &initial);
  return 1;
}

Kt2VertexDeclaration* Kt2VertexBuffer::CreateVertexDeclaration() const {
  if (element_count_ == 0 || stream_count_ == 0) {
    Refuse(GetName(), "no layout to declare");
    return nullptr;
  }
  std::unique_ptr<Kt2VertexDeclaration> declaration(
      new (std::nothrow) Kt2VertexDeclaration(element_count_, stream_count_));
  if (declaration == nullptr || !declaration->IsUsable()) return nullptr;
  for (int32_t i = 0; i < stream_count_; ++i) declaration->SetStream(i, nullptr, streams_[i].stride, 0);
  for (int32_t i = 0; i < element_count_; ++i) {
    const Kt2VertexBufferElement& e = elements_[i];
    if (declaration->AddElement(e.stream, Kt2VertexDeclaration::ModelUsageToDeclarationUsage(e.usage),
                                e.usage_index, int32_t(e.offset), e.format) != 0)
      return nullptr;
  }
  if (declaration->Finish() == 0) return nullptr;
  return declaration.release();
}

Kt2VertexDeclaration* Kt2VertexBuffer::CreateVertexDeclaration(const uint8_t* descriptor, uint32_t size) {
  Descriptor x;
  if (!ReadDescriptor(descriptor, size, "layout", &x)) return nullptr;
  std::unique_ptr<Kt2VertexDeclaration> declaration(
      new (std::nothrow) Kt2VertexDeclaration(int32_t(x.element_count), int32_t(x.stream_count)));
  if (declaration == nullptr || !declaration->IsUsable()) return nullptr;
  for (uint32_t i = 0; i < x.stream_count; ++i) declaration->SetStream(int32_t(i), nullptr, x.Stride(i), 0);
  for (uint32_t i = 0; i < x.element_count; ++i) {
    const uint8_t* e = x.Element(i);
    if (declaration->AddElement(e[3], Kt2VertexDeclaration::ModelUsageToDeclarationUsage(e[4]), e[5], e[2],
                                KtVertexFileFormatToEngine(e[6])) != 0)
      return nullptr;
  }
  if (declaration->Finish() == 0) return nullptr;
  return declaration.release();
}

int32_t Kt2VertexBuffer::GetFormatSize(int32_t format) { return KtVertexFormatSize(format); }
int32_t Kt2VertexBuffer::GetFormatComponents(int32_t format) { return KtVertexFormatComponents(format); }
uint32_t Kt2VertexBuffer::GetDXGIFormat(int32_t format) { return KtVertexFormatDxgi(format); }

const char* Kt2VertexBuffer::GetUsageName(int32_t usage) { return usage >= 0 && usage < 10 ? kUsageNames[usage] : ""; }

const char* Kt2VertexBuffer::GetPrimitiveName(int32_t primitive) {
  return primitive >= 1 && primitive <= 8 ? kPrimitiveNames[primitive] : kPrimitiveNames[0];
}

int32_t Kt2VertexBuffer::ShaderUsageToVertexUsage(int32_t shaderUsage) {
  if (shaderUsage >= 0 && shaderUsage <= 6) return shaderUsage;
  if (shaderUsage == 8 || shaderUsage == 9) return shaderUsage - 1;
  return 0;
}
