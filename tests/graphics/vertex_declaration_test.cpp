// Vertex declarations: elements added and replaced, the stream mask and hash,
// the usage conversions and format table, and the declarations refused
// because an element would not fit its 8-byte record or its stream.
#include "graphics/vertex_declaration.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/vertex_format.h"
#include "support/log_capture.h"

namespace {

TEST(VertexDeclaration, HashesElementsAndStrides) {
  Kt2VertexDeclaration position(1, 1);
  position.SetStream(0, nullptr, 8, 0);
  EXPECT_EQ(position.AddElement(0, kKt2DeclUsagePosition, 0, 0, 2), 0);
  EXPECT_EQ(position.Finish(), 1);
  EXPECT_EQ(position.GetHash(), 0xD76CF2D4u);

  Kt2VertexDeclaration colored(2, 1);
  colored.SetStream(0, nullptr, 12, 100);
  colored.AddElement(0, kKt2DeclUsagePosition, 0, 0, 2);
  colored.AddElement(0, kKt2DeclUsageColor, 0, 8, 46);
  ASSERT_EQ(colored.Finish(), 1);
  EXPECT_EQ(colored.GetHash(), 0xAA67F089u);
  // The vertex count does not enter the hash; the stride does.
  colored.SetStream(0, nullptr, 12, 7);
  colored.Finish();
  EXPECT_EQ(colored.GetHash(), 0xAA67F089u);
  colored.SetStream(0, nullptr, 16, 7);
  colored.Finish();
  EXPECT_NE(colored.GetHash(), 0xAA67F089u);
}

TEST(VertexDeclaration, ReplacesAnElementOfTheSameUsageAndSetsTheStreamMask) {
  Kt2VertexDeclaration d(2, 2);
  d.SetStream(0, nullptr, 20, 0);
  d.SetStream(1, nullptr, 8, 0);
  d.AddElement(0, kKt2DeclUsageTexcoord, 0, 0, 2);
  d.AddElement(0, kKt2DeclUsagePosition, 0, 8, 3);
  d.AddElement(1, kKt2DeclUsageTexcoord, 0, 0, 2);  // replaces the first, in its place
  ASSERT_EQ(d.GetElementCount(), 2);
  EXPECT_EQ(d.GetElements()[0].stream, 1);
  EXPECT_EQ(d.GetElements()[0].usage, kKt2DeclUsageTexcoord);
  ASSERT_EQ(d.Finish(), 1);
  EXPECT_EQ(d.GetStreamMask(), 0u);  // no data yet
  static const float vertices[10] = {};
  d.SetStream(1, vertices, 8, 1);
  d.Finish();
  EXPECT_EQ(d.GetStreamMask(), 2u);
  EXPECT_EQ(d.GetStreams()[1].size, 8u);
}

TEST(VertexDeclaration, RefusesElementsThatDoNotFit) {
  const struct {
    const char* what;
    int32_t stream, usage, index, offset, format, stride;
    const char* expected;
  } cases[] = {
      {"offset past 8 bits", 0, kKt2DeclUsagePosition, 0, 256, 2, 0, "offset 256 does not fit in 8 bits"},
      {"negative offset", 0, kKt2DeclUsagePosition, 0, -4, 2, 0, "offset -4"},
      {"stream out of range", 3, kKt2DeclUsagePosition, 0, 0, 2, 0, "element stream 3 of 1 streams"},
      {"unknown format", 0, kKt2DeclUsagePosition, 0, 0, 47, 0, "unknown element format 47"},
      {"format 0", 0, kKt2DeclUsagePosition, 0, 0, 0, 0, "unknown element format 0"},
      {"usage out of range", 0, 12, 0, 0, 2, 0, "usage 12"},
      {"element past its stride", 0, kKt2DeclUsagePosition, 0, 4, 4, 16, "ends at byte 20, past its stream's 16"},
  };
  for (const auto& c : cases) {
    Kt2VertexDeclaration d(1, 1);
    d.SetStream(0, nullptr, uint32_t(c.stride), 0);
    int32_t finished = 1;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      d.AddElement(c.stream, c.usage, c.index, c.offset, c.format);
      finished = d.Finish();
    });
    EXPECT_EQ(finished, 0) << c.what;
    EXPECT_FALSE(d.IsUsable()) << c.what;
    EXPECT_NE(log.find(c.expected), std::string::npos) << c.what << ": " << log;
  }
  // More distinct elements than the capacity.
  Kt2VertexDeclaration full(1, 1);
  full.AddElement(0, kKt2DeclUsagePosition, 0, 0, 2);
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_EQ(full.AddElement(0, kKt2DeclUsageColor, 0, 8, 46), -1);
  });
  EXPECT_NE(log.find("more than its 1 elements"), std::string::npos) << log;
  EXPECT_EQ(full.Finish(), 0);
}

TEST(VertexDeclaration, UsageConversions) {
  const int32_t shader_to_decl[16] = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 0, 0, 0, 11};
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(Kt2VertexDeclaration::ShaderUsageToDeclarationUsage(i), shader_to_decl[i]);
  const int32_t decl_to_shader[12] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 15};
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(Kt2VertexDeclaration::DeclarationUsageToShaderUsage(i), decl_to_shader[i]);
  EXPECT_EQ(Kt2VertexDeclaration::ModelUsageToDeclarationUsage(8), 8);
  EXPECT_EQ(Kt2VertexDeclaration::ModelUsageToDeclarationUsage(9), 0);
  EXPECT_STREQ(Kt2VertexDeclaration::GetUsageName(kKt2DeclUsageTexcoord), "Texcoord");
  EXPECT_STREQ(Kt2VertexDeclaration::GetUsageName(kKt2DeclUsageTessfactor), "Tessfactor");
  EXPECT_STREQ(Kt2VertexDeclaration::GetUsageName(12), "");
}

TEST(VertexFormat, SizesAndFileCodes) {
  const struct {
    int32_t code, size, components;
  } formats[] = {{0, 0, 0},  {2, 8, 2},   {3, 12, 3}, {7, 6, 3}, {11, 4, 4},
                 {17, 16, 4}, {38, 4, 4}, {45, 4, 1}, {46, 4, 4}, {47, 0, 0}};
  for (const auto& f : formats) {
    EXPECT_EQ(KtVertexFormatSize(f.code), f.size) << f.code;
    EXPECT_EQ(KtVertexFormatComponents(f.code), f.components) << f.code;
  }
  const int32_t files[][2] = {{0, 0}, {4, 4}, {10, 10}, {11, 0}, {12, 11}, {15, 0}, {16, 14},
                              {56, 44}, {57, 45}, {58, 46}, {59, 0}};
  for (const auto& f : files) EXPECT_EQ(KtVertexFileFormatToEngine(f[0]), f[1]) << f[0];
}

}  // namespace
