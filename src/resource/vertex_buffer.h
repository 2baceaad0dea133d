#pragma once
// "$VTX": a vertex buffer item, the vertex data of a model mesh with its element
// layout, streams, index lists, names and bounding box, made into immutable
// vertex buffers and index buffers on the device. The item keeps pointers into
// its block and the container's companions (vertex data, index data, names),
// which must outlive it; one made by BuildFrom owns its vertex data.
//
// Descriptor (the block data, little-endian, offsets from its start):
//   0 u32 not read; 4 u16 element table; 6 u8 element count; 7 u8 flags (bit 0
//   32-bit indices, bit 1 index records present); 8 u32 vertex count; 12 u8
//   data entry of the vertex data in the "$RSI"; 13 u8 primitive type (0-5);
//   14 u8 index record count; 15 u8 stream count; 16 u16 index record table;
//   18 u16 stream table; 20 u16 bounding-box record; 22 u16 name table; 24 u8
//   name count; 25 u8 kept.
// Elements, 8 bytes: u16 name offset (0 none), byte offset in the vertex,
// stream, usage (0-9), usage index, file format code, flags (bit 0 kept).
// Streams, 8 bytes: u32 offset of the stream in the vertex data, stride, 3 not read.
// Index records, 2 bytes: data entries of the first and second index data (255 none).
// Names: u16 offsets of NUL-terminated strings. Bounding box: 15 floats
// (centre, axis 1, axis 2, axis 3, half extents).
//
// Nothing in the block is trusted: every table, count, offset, code, name and
// data entry is checked against the descriptor and the data it names (streams
// hold their vertices, elements lie inside their stride, indices name existing
// vertices), and a block that does not hold is refused with a log line naming
// the item; the container then drops it.
#include <cstdint>

#include "resource/resource_item.h"

class Kt2VertexDeclaration;
class KtD3DResourceBuffer;

// Vertex-buffer usages (model vertex usages).
enum Kt2VertexUsage : int32_t {
  kKt2VertexUsageUnknown = 0,
  kKt2VertexUsagePosition = 1,
  kKt2VertexUsageNormal = 2,
  kKt2VertexUsageColor = 3,
  kKt2VertexUsageTexcoord = 4,
  kKt2VertexUsageTangent = 5,
  kKt2VertexUsageBinormal = 6,
  kKt2VertexUsageBlendweight = 7,
  kKt2VertexUsageBlendindex = 8,
  kKt2VertexUsageUser = 9,
};

struct Kt2VertexBufferElement {
  uint32_t offset;  // bytes into the stream's vertex
  int32_t format;   // engine vertex format code (graphics/vertex_format.h)
  int32_t usage;    // Kt2VertexUsage
  const char* name;  // "" when the block gives none
  uint8_t flag;
  uint8_t usage_index;
  uint8_t stream;
};

struct Kt2VertexBufferStream {
  uint32_t offset;  // bytes into the vertex data
  uint8_t stride;
};

struct Kt2VertexBufferIndexRecord {
  const uint8_t* data[2];  // second: null when none
  uint32_t size[2];        // bytes
  uint32_t count[2];       // indices
};

struct Kt2BoundingBox {
  float half_extents[4];  // w 0
  float axes[3][4];       // w 0
  float centre[4];        // w 1
};

class Kt2VertexBuffer : public Kt2ResourceItem {
 public:
  enum : uint32_t {
    kFlagIndex32 = 0x1,
    kFlagIndexRecords = 0x2,
    kFlagOwnedData = 0x80000000,
  };
  static constexpr uint32_t kDescriptorSize = 26;
  static constexpr int32_t kMaxStreams = 8;

  Kt2VertexBuffer();
  ~Kt2VertexBuffer() override;

  bool ReadBlock(uint8_t* block, const uint8_t* end, const Kt2ResourceBases& bases) override;

  // Rebuilds this buffer from the elements of `source` whose usage bit (1 <<
  // usage) is in `usageMask`, packed in source order into one stream, with vertex
  // data from engine heap `heapIndex` (heap `heapFlags`). Copy mode 1 copies the
  // elements' bytes, mode 2 only the fourth component of 8- and 16-byte elements,
  // others nothing. 1 when built, 0 when no element is selected or there is no memory.
  int32_t BuildFrom(const Kt2VertexBuffer& source, uint32_t usageMask, int32_t copyMode, int32_t heapIndex,
                    int32_t heapFlags);

  const uint8_t* GetVertexData() const { return vertex_data_; }
  uint32_t GetVertexDataSize() const { return vertex_data_size_; }
  const Kt2VertexBufferElement* GetElements() const { return elements_; }
  int32_t GetElementCount() const { return element_count_; }
  const Kt2VertexBufferStream* GetStreams() const { return streams_; }
  int32_t GetStreamCount() const { return stream_count_; }
  const Kt2VertexBufferIndexRecord* GetIndexRecords() const { return index_records_; }
  int32_t GetIndexRecordCount() const { return index_record_count_; }
  const char* GetNameAt(int32_t i) const { return i >= 0 && i < name_count_ ? names_[i] : nullptr; }
  int32_t GetNameCount() const { return name_count_; }
  uint32_t GetVertexCount() const { return vertex_count_; }
  int32_t GetPrimitiveType() const { return primitive_type_; }
  uint32_t GetFlags() const { return flags_; }
  uint8_t GetKeptByte() const { return kept_byte_; }
  const Kt2BoundingBox& GetBoundingBox() const { return box_; }
  // Per-stream and per-index-record device buffers (null entries when made with no device).
  KtD3DResourceBuffer* GetStreamBuffer(int32_t i) const {
    return i >= 0 && i < stream_count_ ? stream_buffers_[i] : nullptr;
  }
  KtD3DResourceBuffer* GetIndexBuffer(int32_t i) const {
    return i >= 0 && i < index_record_count_ ? index_buffers_[i] : nullptr;
  }

  // The declaration of this buffer's layout (stream data left null; the
  // usages as declaration usages), or null with a log line. Owned by the caller.
  Kt2VertexDeclaration* CreateVertexDeclaration() const;
  // The same from a "$VTX" descriptor alone (its tables checked as ReadBlock does).
  static Kt2VertexDeclaration* CreateVertexDeclaration(const uint8_t* descriptor, uint32_t size);

  // The format table: bytes, components and the DXGI format number of an engine code.
  static int32_t GetFormatSize(int32_t format);
  static int32_t GetFormatComponents(int32_t format);
  static uint32_t GetDXGIFormat(int32_t format);
  // "Position", ...; "" for codes past 9.
  static const char* GetUsageName(int32_t usage);
  // "Point List" (1) to "Rect List" (8); "Unknown" otherwise.
  static const char* GetPrimitiveName(int32_t primitive);
  // Shader usage 0-6 unchanged, 8 and 9 to 7 and 8, every other code to 0.
  static int32_t ShaderUsageToVertexUsage(int32_t shaderUsage);

  // The engine's stream-output option (a start-up switch, off in this game):
  // BuildFrom's device buffer is then a stream-output target instead of a
  // raw compute-shader buffer.
  static void SetStreamOutput(bool on) { stream_output_ = on; }
  static bool GetStreamOutput() { return stream_output_; }

 private:
  // Gives up the device buffers, owned vertex data and the record block.
  void _Clear();
  bool _Allocate(int32_t elements, int32_t streams, int32_t indexRecords, int32_t names);
  bool _ReadDescriptor(const uint8_t* descriptor, uint32_t size, const Kt2ResourceBases& bases);
  void _MakeDeviceBuffers();

  uint8_t* vertex_data_ = nullptr;
  uint32_t vertex_data_size_ = 0;
  uint8_t* records_ = nullptr;  // one block: elements, streams, index records, names, device buffers
  Kt2VertexBufferElement* elements_ = nullptr;
  Kt2VertexBufferStream* streams_ = nullptr;
  Kt2VertexBufferIndexRecord* index_records_ = nullptr;
  const char** names_ = nullptr;
  uint32_t vertex_count_ = 0;
  int32_t primitive_type_ = 0;
  uint32_t flags_ = 0;
  uint8_t element_count_ = 0;
  uint8_t index_record_count_ = 0;
  uint8_t stream_count_ = 0;
  uint8_t name_count_ = 0;
  uint8_t kept_byte_ = 0;
  Kt2BoundingBox box_ = {};
  KtD3DResourceBuffer** stream_buffers_ = nullptr;
  KtD3DResourceBuffer** index_buffers_ = nullptr;

  static inline bool stream_output_ = false;
};
