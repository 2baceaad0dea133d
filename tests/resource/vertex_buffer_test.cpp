// Vertex buffer items ("$VTX"): what a well-formed block gives (records, index
// lists, names, box, device buffers), the table of malformed blocks that are
// refused with a line naming the item, the format and name tables, and buffers
// rebuilt from a source's elements.
#include "resource/vertex_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/vertex_declaration.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "platform/gpu/gpu_context.h"
#include "srd_test_support.h"
#include "support/log_capture.h"
#include "support/small_graphic_server.h"
#include "writers/srd_vertex_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vertex_buffer_test {

namespace {

using Block = Kt2ResourceBlock;

// 300 vertices in two streams of 4800 bytes: position (three floats) and
// colour in stream 0, a texture coordinate and a named four-short element in
// stream 1; one list of 300 32-bit indices; two names; a box.
SrdVertexBuffer Sample() {
  SrdVertexBuffer vb;
  vb.name = "stage_floor";
  vb.vertex_count = 300;
  vb.primitive = 4;
  vb.index32 = true;
  vb.elements = {{"", 0, 0, 1, 0, 3, 0},
                 {"", 12, 0, 3, 0, 58, 1},
                 {"", 0, 1, 4, 0, 2, 0},
                 {"weights", 8, 1, 9, 0, 16, 0}};
  vb.streams = {{0, 16}, {4800, 16}};
  vb.vertex_data.resize(9600);
  for (size_t i = 0; i < vb.vertex_data.size(); ++i) vb.vertex_data[i] = uint8_t(i * 7);
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < 300; ++i) indices.push_back(299 - i);
  vb.index_lists = {{SrdIndexBytes32(indices), {}}};
  vb.names = {"floor", "shadow"};
  vb.box = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
  vb.kept = 0x5C;
  return vb;
}

struct Loaded {
  SrdImages images;
  std::unique_ptr<Kt2ResourceFile> file = std::make_unique<Kt2ResourceFile>();
};

// A container with `vb` (its descriptor patched first) and a well-formed "other"
// after it; the log of the load goes to `log`.
void Load(const SrdVertexBuffer& vb, const std::function<void(std::vector<uint8_t>*)>& patch, Loaded* out,
          std::string* log) {
  SrdWriter writer;
  SrdBlock item;
  std::string error;
  ASSERT_TRUE(MakeSrdVertexItem(&writer, vb, &item, &error)) << error;
  if (patch) patch(&item.data);
  writer.AddBlock(std::move(item));
  SrdVertexBuffer other = Sample();
  other.name = "other";
  ASSERT_TRUE(AddSrdVertexBuffer(&writer, other, &error)) << error;
  out->images = q7test::Finish(writer);
  *log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_TRUE(q7test::LoadImages(out->file.get(), out->images, Kt2ResourceFactory::GetInstance()));
  });
}

TEST(VertexBuffer, ReadsEveryTableOfItsBlock) {
  Loaded loaded;
  std::string log;
  Load(Sample(), nullptr, &loaded, &log);
  EXPECT_EQ(log, "");
  Kt2VertexBuffer* vb = loaded.file->FindVertexBuffer("stage_floor");
  ASSERT_NE(vb, nullptr);
  EXPECT_EQ(vb->GetVertexCount(), 300u);
  EXPECT_EQ(vb->GetPrimitiveType(), 4);
  EXPECT_EQ(vb->GetFlags(), Kt2VertexBuffer::kFlagIndex32 | Kt2VertexBuffer::kFlagIndexRecords);
  EXPECT_EQ(vb->GetKeptByte(), 0x5C);
  ASSERT_EQ(vb->GetVertexDataSize(), 9600u);
  EXPECT_EQ(vb->GetVertexData()[4801], uint8_t(4801 * 7));

  ASSERT_EQ(vb->GetElementCount(), 4);
  const Kt2VertexBufferElement* e = vb->GetElements();
  EXPECT_EQ(e[0].format, 3);
  EXPECT_EQ(e[1].format, 46);  // file code 58: colour
  EXPECT_EQ(e[1].offset, 12u);
  EXPECT_EQ(e[1].flag, 1);
  EXPECT_EQ(e[2].stream, 1);
  EXPECT_EQ(e[2].usage, kKt2VertexUsageTexcoord);
  EXPECT_EQ(e[3].format, 14);  // file code 16: four shorts
  EXPECT_STREQ(e[3].name, "weights");
  EXPECT_STREQ(e[0].name, "");

  ASSERT_EQ(vb->GetStreamCount(), 2);
  EXPECT_EQ(vb->GetStreams()[1].offset, 4800u);
  EXPECT_EQ(vb->GetStreams()[1].stride, 16);

  ASSERT_EQ(vb->GetIndexRecordCount(), 1);
  const Kt2VertexBufferIndexRecord& r = vb->GetIndexRecords()[0];
  EXPECT_EQ(r.size[0], 1200u);
  EXPECT_EQ(r.count[0], 300u);  // 32-bit indices
  EXPECT_EQ(r.data[1], nullptr);
  EXPECT_EQ(r.count[1], 0u);

  ASSERT_EQ(vb->GetNameCount(), 2);
  EXPECT_STREQ(vb->GetNameAt(1), "shadow");
  EXPECT_EQ(vb->GetNameAt(2), nullptr);

  const Kt2BoundingBox& box = vb->GetBoundingBox();
  EXPECT_FLOAT_EQ(box.centre[2], 3.0f);
  EXPECT_FLOAT_EQ(box.centre[3], 1.0f);
  EXPECT_FLOAT_EQ(box.axes[0][0], 1.0f);
  EXPECT_FLOAT_EQ(box.axes[2][2], 1.0f);
  EXPECT_FLOAT_EQ(box.half_extents[1], 5.0f);
  EXPECT_FLOAT_EQ(box.half_extents[3], 0.0f);

  // Device buffers: a stream reaches to the next stream's data (or the end).
  for (int32_t i = 0; i < 2; ++i) {
    const KtD3DResourceBuffer* buffer = vb->GetStreamBuffer(i);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetDesc().size, 4800u);
    EXPECT_EQ(buffer->GetDesc().usage, platform::GpuUsage::kImmutable);
    EXPECT_EQ(buffer->GetDesc().bind, platform::kGpuBindVertexBuffer);
    EXPECT_EQ(buffer->GetDesc().stride, 16u);
    EXPECT_STREQ(buffer->GetName(), "stage_floor");
  }
  const KtD3DResourceBuffer* indices = vb->GetIndexBuffer(0);
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices->GetDesc().size, 1200u);
  EXPECT_EQ(indices->GetDesc().usage, platform::GpuUsage::kDefault);
  EXPECT_EQ(indices->GetDesc().bind, platform::kGpuBindIndexBuffer);
  EXPECT_EQ(vb->GetIndexBuffer(1), nullptr);

  std::unique_ptr<Kt2VertexDeclaration> d(vb->CreateVertexDeclaration());
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetElementCount(), 4);
  EXPECT_EQ(d->GetElements()[1].usage, kKt2DeclUsageColor);
  EXPECT_EQ(d->GetElements()[3].usage, kKt2DeclUsageUnknown);  // "User" has no declaration usage
  EXPECT_EQ(d->GetStreams()[1].stride, 16u);
}

TEST(VertexBuffer, GivesItsDeviceBuffersBackWhenDestroyed) {
  KtD3DDeviceChildServer* server = KtD3DDeviceChildServer::GetInstance();
  const int32_t before = server->GetCount(kKtD3DListResources);
  {
    Loaded loaded;
    std::string log;
    Load(Sample(), nullptr, &loaded, &log);
    // Two items of three buffers each.
    EXPECT_EQ(server->GetCount(kKtD3DListResources), before + 6);
  }
  EXPECT_EQ(server->GetCount(kKtD3DListResources), before);
}

// Descriptor field access for the patches: offsets are read from the descriptor itself.
uint8_t& ElementByte(std::vector<uint8_t>* d, int i, int field) { return (*d)[ReadLe16(d->data() + 4) + 8 * i + field]; }
uint8_t& StreamByte(std::vector<uint8_t>* d, int i, int field) { return (*d)[ReadLe16(d->data() + 18) + 8 * i + field]; }

TEST(VertexBuffer, RefusesBlocksThatDoNotHold) {
  using Patch = std::function<void(std::vector<uint8_t>*)>;
  using Change = std::function<void(SrdVertexBuffer*)>;
  const struct {
    const char* what;
    Change change;
    Patch patch;
    const char* expected;
  } cases[] = {
      {"descriptor too short", nullptr, [](auto* d) { d->resize(20); }, "too short"},
      {"no elements", nullptr, [](auto* d) { (*d)[6] = 0; }, "element table"},
      {"element count past the descriptor", nullptr, [](auto* d) { (*d)[6] = 200; }, "element table"},
      {"element table past the descriptor", nullptr, [](auto* d) { q7test::PutU16(*d, 4, uint16_t(d->size() - 4)); },
       "element table"},
      {"no streams", nullptr, [](auto* d) { (*d)[15] = 0; }, "stream table"},
      {"more streams than the declaration holds", nullptr, [](auto* d) { (*d)[15] = 9; }, "stream table"},
      {"unknown primitive type", nullptr, [](auto* d) { (*d)[13] = 6; }, "primitive type 6"},
      {"index records without the index flag", nullptr, [](auto* d) { (*d)[7] &= 1; }, "without the index flag"},
      {"index table past the descriptor", nullptr, [](auto* d) { q7test::PutU16(*d, 16, uint16_t(d->size() - 1)); },
       "index record table"},
      {"name table past the descriptor", nullptr, [](auto* d) { (*d)[24] = 250; }, "name table"},
      {"bounding box past the descriptor", nullptr, [](auto* d) { q7test::PutU16(*d, 20, uint16_t(d->size() - 30)); },
       "bounding box"},
      {"stream stride 0", nullptr, [](auto* d) { StreamByte(d, 1, 4) = 0; }, "stride of 0"},
      {"element name without its end", nullptr,
       [](auto* d) {
         d->back() = 'x';  // the last string loses its terminator
         q7test::PutU16(*d, ReadLe16(d->data() + 4) + 8 * 3, uint16_t(d->size() - 3));
       },
       "element 3's name"},
      {"element of a stream that does not exist", nullptr, [](auto* d) { ElementByte(d, 2, 3) = 2; },
       "element 2 names stream 2 of 2"},
      {"unknown usage", nullptr, [](auto* d) { ElementByte(d, 0, 4) = 10; }, "usage 10 is unknown"},
      {"format code without a format", nullptr, [](auto* d) { ElementByte(d, 1, 6) = 15; }, "format code 15"},
      {"element past its stride", nullptr, [](auto* d) { ElementByte(d, 1, 2) = 14; },
       "element 1 ends at byte 18, past its stream's 16-byte stride"},
      // An offset that fits its byte but not the 8-bit stride of the stream.
      {"element offset past a one-byte stride", nullptr, [](auto* d) { ElementByte(d, 0, 2) = 250; },
       "ends at byte 262"},
      {"two elements of one usage and index", nullptr, [](auto* d) { ElementByte(d, 2, 4) = 1; },
       "share usage 1 index 0"},
      // Usages 0 and 9 are one usage of the declaration, which keeps one element of each.
      {"usages 0 and 9 of one index", nullptr,
       [](auto* d) {
         ElementByte(d, 2, 4) = 0;
         ElementByte(d, 2, 5) = ElementByte(d, 3, 5);
       },
       "elements 2 and 3 share usage 9"},
      {"name past the descriptor", nullptr, [](auto* d) { q7test::PutU16(*d, ReadLe16(d->data() + 22) + 2, uint16_t(d->size())); },
       "name 1 at"},
      {"vertex data entry that does not exist", nullptr, [](auto* d) { (*d)[12] = 9; }, "vertex data entry 9"},
      {"stream past the vertex data", nullptr, [](auto* d) { q7test::PutU16(*d, ReadLe16(d->data() + 18) + 8, 9600); },
       "stream 1's data 9600..9600"},
      {"streams out of order", nullptr,
       [](auto* d) {
         q7test::PutU16(*d, ReadLe16(d->data() + 18), 4800);
         q7test::PutU16(*d, ReadLe16(d->data() + 18) + 8, 0);
       },
       "stream 0's data 4800..0"},
      {"more vertices than a stream holds", nullptr, [](auto* d) { q7test::PutU16(*d, 8, 301); },
       "fewer than 301 vertices of 16"},
      {"index data entry that does not exist", nullptr, [](auto* d) { (*d)[ReadLe16(d->data() + 16)] = 7; },
       "index record 0's data entry 7"},
      {"second index data entry that does not exist", nullptr, [](auto* d) { (*d)[ReadLe16(d->data() + 16) + 1] = 8; },
       "index record 0's data entry 8"},
      {"index naming a vertex past the count",
       [](SrdVertexBuffer* vb) {
         vb->index_lists[0].first[4] = 44;  // index 1: 298 -> 300
         vb->index_lists[0].first[5] = 1;
       },
       nullptr, "names vertex 300 of 300"},
      {"index data of part of an index",
       [](SrdVertexBuffer* vb) { vb->index_lists[0].first.resize(6); }, nullptr, "holds 6 bytes, not whole indices"},
      {"16-bit index past the count",
       [](SrdVertexBuffer* vb) {
         vb->index32 = false;
         vb->index_lists[0].first = SrdIndexBytes16({0, 1, 0xFFFF, 2, 0xFFFE});
       },
       nullptr, "names vertex 65534 of 300"},
  };
  KtD3DDeviceChildServer* server = KtD3DDeviceChildServer::GetInstance();
  const int32_t wrappers = server->GetCount(kKtD3DListResources);
  for (const auto& c : cases) {
    SrdVertexBuffer vb = Sample();
    if (c.change) c.change(&vb);
    Loaded loaded;
    std::string log;
    Load(vb, c.patch, &loaded, &log);
    EXPECT_EQ(loaded.file->FindVertexBuffer("stage_floor"), nullptr) << c.what;
    EXPECT_NE(loaded.file->FindVertexBuffer("other"), nullptr) << c.what;
    EXPECT_NE(log.find("vertex buffer \"stage_floor\": "), std::string::npos) << c.what << ": " << log;
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(log.find("\"other\""), std::string::npos) << c.what << ": " << log;
    loaded.file.reset();
    EXPECT_EQ(server->GetCount(kKtD3DListResources), wrappers) << c.what;
  }
}

TEST(VertexBuffer, StripCutsAndIndexListsPassWhenTheyNameVertices) {
  SrdVertexBuffer vb = Sample();
  vb.index32 = false;
  vb.primitive = 5;
  vb.index_lists = {{SrdIndexBytes16({0, 1, 2, 0xFFFF, 3, 4, 5}), SrdIndexBytes16({7, 8})}};
  Loaded loaded;
  std::string log;
  Load(vb, nullptr, &loaded, &log);
  const Kt2VertexBuffer* item = loaded.file->FindVertexBuffer("stage_floor");
  ASSERT_NE(item, nullptr) << log;
  const Kt2VertexBufferIndexRecord& r = item->GetIndexRecords()[0];
  EXPECT_EQ(r.count[0], 7u);
  EXPECT_EQ(r.count[1], 2u);
  ASSERT_NE(r.data[1], nullptr);
  EXPECT_EQ(r.data[1][2], 8);
  // The second list has no device buffer.
  EXPECT_EQ(item->GetIndexBuffer(0)->GetDesc().size, 14u);
}

TEST(VertexBuffer, FormatAndNameTables) {
  const struct {
    int32_t code, size, components;
    uint32_t dxgi;
  } formats[] = {
      {0, 0, 0, 0},   {1, 4, 1, 41},   {3, 12, 3, 6},  {4, 16, 4, 2},   {7, 6, 3, 0},   {8, 8, 4, 10},
      {11, 4, 4, 32}, {14, 8, 4, 14},  {17, 16, 4, 4}, {20, 4, 4, 31},  {24, 4, 1, 0},  {29, 4, 4, 30},
      {34, 8, 2, 17}, {38, 4, 4, 28},  {41, 8, 4, 11}, {44, 16, 4, 0},  {45, 4, 1, 0},  {46, 4, 4, 28},
      {47, 0, 0, 0},  {-1, 0, 0, 0},
  };
  for (const auto& f : formats) {
    EXPECT_EQ(Kt2VertexBuffer::GetFormatSize(f.code), f.size) << f.code;
    EXPECT_EQ(Kt2VertexBuffer::GetFormatComponents(f.code), f.components) << f.code;
    EXPECT_EQ(Kt2VertexBuffer::GetDXGIFormat(f.code), f.dxgi) << f.code;
  }
  EXPECT_STREQ(Kt2VertexBuffer::GetUsageName(8), "Blendindex");
  EXPECT_STREQ(Kt2VertexBuffer::GetUsageName(9), "User");
  EXPECT_STREQ(Kt2VertexBuffer::GetUsageName(10), "");
  EXPECT_STREQ(Kt2VertexBuffer::GetPrimitiveName(0), "Unknown");
  EXPECT_STREQ(Kt2VertexBuffer::GetPrimitiveName(5), "Triangle Strip");
  EXPECT_STREQ(Kt2VertexBuffer::GetPrimitiveName(8), "Rect List");
  EXPECT_STREQ(Kt2VertexBuffer::GetPrimitiveName(9), "Unknown");
  const int32_t shader_to_vertex[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 0, 0, 0, 0, 0, 0};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Kt2VertexBuffer::ShaderUsageToVertexUsage(i), shader_to_vertex[i]) << i;
}

// A source of position and normal (four floats each) and colour in one stream of 36 bytes.
SrdVertexBuffer SkinSource() {
  SrdVertexBuffer vb;
  vb.name = "skin_source";
  vb.vertex_count = 3;
  vb.primitive = 4;
  vb.elements = {{"", 0, 0, 1, 0, 4, 0}, {"", 16, 0, 2, 0, 4, 0}, {"", 32, 0, 3, 0, 58, 0}};
  vb.streams = {{0, 36}};
  for (int i = 0; i < 3 * 36; ++i) vb.vertex_data.push_back(uint8_t(i + 1));
  return vb;
}

TEST(VertexBuffer, BuildsFromTheElementsOfTheMask) {
  Loaded loaded;
  std::string log;
  Load(SkinSource(), nullptr, &loaded, &log);
  const Kt2VertexBuffer* source = loaded.file->FindVertexBuffer("skin_source");
  ASSERT_NE(source, nullptr) << log;
  for (int32_t mode : {1, 2}) {
    Kt2VertexBuffer built;
    built.SetName("skinned");
    ASSERT_EQ(built.BuildFrom(*source, 0x66, mode, kKtHeapMain, kKtHeapFront), 1);  // position, normal, ...
    ASSERT_EQ(built.GetElementCount(), 2);
    EXPECT_EQ(built.GetElements()[1].offset, 16u);
    EXPECT_EQ(built.GetElements()[1].usage, kKt2VertexUsageNormal);
    ASSERT_EQ(built.GetStreamCount(), 1);
    EXPECT_EQ(built.GetStreams()[0].stride, 32);
    EXPECT_EQ(built.GetVertexCount(), 3u);
    EXPECT_EQ(built.GetIndexRecordCount(), 0);
    EXPECT_EQ(built.GetFlags(), Kt2VertexBuffer::kFlagOwnedData);
    ASSERT_EQ(built.GetVertexDataSize(), 96u);
    for (uint32_t v = 0; v < 3; ++v) {
      for (uint32_t b = 0; b < 32; ++b) {
        const uint8_t from = uint8_t(v * 36 + b + 1);  // the source's position and normal
        const bool copied = mode == 1 || (b >= 12 && b < 16) || b >= 28;
        EXPECT_EQ(built.GetVertexData()[v * 32 + b], copied ? from : 0) << mode << " " << v << " " << b;
      }
    }
    const KtD3DResourceBuffer* buffer = built.GetStreamBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->GetDesc().size, 96u);
    EXPECT_EQ(buffer->GetDesc().bind, platform::kGpuBindVertexBuffer | platform::kGpuBindShaderResource |
                                          platform::kGpuBindUnorderedAccess);
    EXPECT_EQ(buffer->GetDesc().misc, platform::kGpuMiscBufferAllowRawViews);
  }
  Kt2VertexBuffer built;
  EXPECT_EQ(built.BuildFrom(*source, 1u << kKt2VertexUsageTangent, 1, kKtHeapMain, kKtHeapFront), 0);
  EXPECT_EQ(built.GetElementCount(), 0);
  // With stream output: a vertex buffer that stream output writes, no raw views.
  Kt2VertexBuffer::SetStreamOutput(true);
  EXPECT_EQ(built.BuildFrom(*source, 0x8, 1, kKtHeapMain, kKtHeapFront), 1);  // colour alone: 4 bytes
  Kt2VertexBuffer::SetStreamOutput(false);
  EXPECT_EQ(built.GetStreamBuffer(0)->GetDesc().bind, platform::kGpuBindVertexBuffer | platform::kGpuBindStreamOutput);
  EXPECT_EQ(built.GetStreamBuffer(0)->GetDesc().misc, 0u);
  // One element of 4 bytes, packed at stride 4; the data has room for 16 bytes a
  // vertex, as a writer of whole elements writes them.
  EXPECT_EQ(built.GetStreams()[0].stride, 4);
  EXPECT_EQ(built.GetVertexDataSize(), 48u);
  EXPECT_EQ(built.GetVertexData()[0], 33);
  EXPECT_EQ(built.GetVertexData()[4], 69);
  EXPECT_EQ(built.GetVertexData()[12], 0);
}

}  // namespace

namespace {

// The same items on a device (the null backend keeps buffers in CPU memory).
class VertexBufferOnDevice : public testing::Test {
 protected:
  void SetUp() override { gpu_.Start("VertexBufferTest", platform::GpuBackendKind::kNull); }
  void TearDown() override { gpu_.Stop(); }

  // The buffer's bytes, read back through a staging copy.
  std::vector<uint8_t> ReadBack(platform::GpuBuffer* buffer) {
    platform::GpuDevice* device = gpu_.server->GetDevice();
    platform::GpuBufferDesc desc;
    desc.size = buffer->desc().size;
    desc.usage = platform::GpuUsage::kStaging;
    platform::GpuPtr<platform::GpuBuffer> staging = device->CreateBuffer(desc, nullptr);
    if (!staging) return {};
    platform::GpuContext* context = device->GetImmediateContext();
    context->CopyBuffer(staging.get(), buffer);
    void* data = nullptr;
    if (!context->MapBuffer(staging.get(), platform::GpuMapMode::kRead, &data)) return {};
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + desc.size);
    context->UnmapBuffer(staging.get());
    return bytes;
  }
  bool Recorded(const std::string& line) {
    for (const std::string& l : gpu_.server->GetDevice()->GetCallRecord())
      if (l == line) return true;
    return false;
  }

  q7test::SmallGraphicServer gpu_;
};

TEST_F(VertexBufferOnDevice, StreamsAndIndexListsBecomeDeviceBuffersThatSurviveADeviceLoss) {
  Loaded loaded;
  std::string log;
  Load(Sample(), nullptr, &loaded, &log);
  const Kt2VertexBuffer* vb = loaded.file->FindVertexBuffer("stage_floor");
  ASSERT_NE(vb, nullptr) << log;
  EXPECT_TRUE(Recorded("CreateBuffer stage_floor 4800 immutable vb data"));
  EXPECT_TRUE(Recorded("CreateBuffer stage_floor 1200 default ib data"));
  const auto check = [&] {
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_NE(vb->GetStreamBuffer(i)->GetBuffer(), nullptr) << i;
      const std::vector<uint8_t> bytes = ReadBack(vb->GetStreamBuffer(i)->GetBuffer());
      const uint8_t* from = vb->GetVertexData() + vb->GetStreams()[i].offset;
      ASSERT_EQ(bytes.size(), 4800u) << i;
      EXPECT_EQ(std::memcmp(bytes.data(), from, bytes.size()), 0) << i;
    }
    ASSERT_NE(vb->GetIndexBuffer(0)->GetBuffer(), nullptr);
    const std::vector<uint8_t> indices = ReadBack(vb->GetIndexBuffer(0)->GetBuffer());
    ASSERT_EQ(indices.size(), 1200u);
    EXPECT_EQ(ReadLe32(indices.data()), 299u);
  };
  check();
  // A lost device: every object dropped, then made again from the same data.
  KtD3DDeviceChildServer* server = KtD3DDeviceChildServer::GetInstance();
  server->ReleaseAll();
  EXPECT_EQ(vb->GetStreamBuffer(0)->GetBuffer(), nullptr);
  server->RecreateAll();
  check();
}

TEST_F(VertexBufferOnDevice, BuiltBuffersAreRawComputeTargets) {
  Loaded loaded;
  std::string log;
  Load(SkinSource(), nullptr, &loaded, &log);
  const Kt2VertexBuffer* source = loaded.file->FindVertexBuffer("skin_source");
  ASSERT_NE(source, nullptr) << log;
  Kt2VertexBuffer built;
  built.SetName("skinned");
  ASSERT_EQ(built.BuildFrom(*source, 0x66, 1, kKtHeapMain, kKtHeapFront), 1);
  EXPECT_TRUE(Recorded("CreateBuffer skinned 96 default vb sr uav raw data"));
  ASSERT_NE(built.GetStreamBuffer(0)->GetBuffer(), nullptr);
  const std::vector<uint8_t> bytes = ReadBack(built.GetStreamBuffer(0)->GetBuffer());
  ASSERT_EQ(bytes.size(), 96u);
  EXPECT_EQ(std::memcmp(bytes.data(), built.GetVertexData(), 96), 0);
}

}  // namespace

}  // namespace vertex_buffer_test
