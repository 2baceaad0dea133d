// Vertex declarations made from "$VTX" descriptors, and descriptors refused
// when their tables, stream indexes, usages or format codes do not hold.
#include "resource/vertex_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/vertex_declaration.h"
#include "support/log_capture.h"
#include "writers/srd_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace vertex_layout_test {

namespace {

// A descriptor with position (file code 3: three floats) and colour (58) in
// stream 0 of stride 16, and a texture coordinate (2) in stream 1 of stride 8.
std::vector<uint8_t> LayoutDescriptor() {
  SrdData d;
  d.U32(0).U16(32).U8(3).U8(0).U32(4).U8(0).U8(4).U8(0).U8(2);  // 0..15
  d.U16(0).U16(56).U16(0).U16(0).U8(0).U8(0).Zeros(6);          // 16..31
  d.U16(0).U8(0).U8(0).U8(1).U8(0).U8(3).U8(0);                 // elements at 32
  d.U16(0).U8(12).U8(0).U8(3).U8(0).U8(58).U8(0);
  d.U16(0).U8(0).U8(1).U8(4).U8(0).U8(2).U8(0);
  d.U32(0).U8(16).Zeros(3);  // streams at 56
  d.U32(64).U8(8).Zeros(3);
  return d.Take();
}

TEST(VertexLayout, MakesTheDeclarationOfADescriptor) {
  const std::vector<uint8_t> descriptor = LayoutDescriptor();
  std::unique_ptr<Kt2VertexDeclaration> d(
      Kt2VertexBuffer::CreateVertexDeclaration(descriptor.data(), uint32_t(descriptor.size())));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetElementCount(), 3);
  EXPECT_EQ(d->GetElements()[0].format, 3);
  EXPECT_EQ(d->GetElements()[1].format, 46);
  EXPECT_EQ(d->GetElements()[1].offset, 12);
  EXPECT_EQ(d->GetElements()[2].stream, 1);
  EXPECT_EQ(d->GetElements()[2].usage, kKt2DeclUsageTexcoord);
  EXPECT_EQ(d->GetStreams()[0].stride, 16u);
  EXPECT_EQ(d->GetStreams()[1].stride, 8u);
  EXPECT_NE(d->GetHash(), 0u);
}

TEST(VertexLayout, RefusesDescriptorsThatDoNotHold) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> patch;
    const char* expected;
  } cases[] = {
      {"too short", [](std::vector<uint8_t>* d) { d->resize(20); }, "too short"},
      {"element count past the table", [](std::vector<uint8_t>* d) { (*d)[6] = 40; }, "element table"},
      {"no elements", [](std::vector<uint8_t>* d) { (*d)[6] = 0; }, "element table"},
      {"stream count past the table", [](std::vector<uint8_t>* d) { (*d)[15] = 9; }, "stream table"},
      {"element of a stream that does not exist", [](std::vector<uint8_t>* d) { (*d)[32 + 16 + 3] = 2; },
       "element 2 names stream 2 of 2"},
      {"unknown usage", [](std::vector<uint8_t>* d) { (*d)[32 + 4] = 10; }, "usage 10 is unknown"},
      {"format code without a format", [](std::vector<uint8_t>* d) { (*d)[32 + 6] = 15; }, "format code"},
      {"element past its stride", [](std::vector<uint8_t>* d) { (*d)[32 + 8 + 2] = 14; },
       "ends at byte 18, past its stream's 16-byte stride"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> descriptor = LayoutDescriptor();
    c.patch(&descriptor);
    Kt2VertexDeclaration* d = nullptr;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      d = Kt2VertexBuffer::CreateVertexDeclaration(descriptor.data(), uint32_t(descriptor.size()));
    });
    EXPECT_EQ(d, nullptr) << c.what;
    delete d;
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.what << ": " << log;
  }
}

}  // namespace

}  // namespace vertex_layout_test
