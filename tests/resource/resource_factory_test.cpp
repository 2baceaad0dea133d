#include "resource/resource_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"
#include "writers/srd_shader_writer.h"
#include "writers/srd_vertex_writer.h"
#include "writers/srd_writer.h"
#include "srd_test_support.h"

namespace {

std::vector<uint8_t> Header(const char* tag) {
  std::vector<uint8_t> block(16, 0);
  for (int i = 0; i < 4; ++i) block[size_t(i)] = uint8_t(tag[i]);
  return block;
}

TEST(ResourceFactory, MakesTheItemClassOfEachTag) {
  const struct {
    const char* tag;
    int32_t type;
  } table[] = {
      {"$TXR", kKt2TypeTexture},       {"$VTX", kKt2TypeVertexBuffer},  {"$VSD", kKt2TypeVertexShader},
      {"$PSD", kKt2TypePixelShader},   {"$CSD", kKt2TypeComputeShader}, {"$TXI", kKt2TypeTextureInfo},
      {"$MAT", kKt2TypeMaterial},      {"$MSH", kKt2TypeMesh},          {"$SCN", kKt2TypeScene},
      {"$TRE", kKt2TypeSceneTree},     {"$SKL", kKt2TypeSkeleton},      {"$ANM", kKt2TypeAnimation},
      {"$COL", kKt2TypeCollisionMesh}, {"$LGT", kKt2TypeLight},         {"$CLT", kKt2TypeCloth},
      {"$VTR", kKt2TypeVolumeTree},
  };
  Kt2ResourceFactory* factory = Kt2ResourceFactory::GetInstance();
  EXPECT_EQ(factory, Kt2ResourceFactory::GetInstance());
  for (const auto& row : table) {
    const std::vector<uint8_t> block = Header(row.tag);
    std::unique_ptr<Kt2ResourceItem> item(factory->Create(block.data()));
    ASSERT_NE(item, nullptr) << row.tag;
    EXPECT_EQ(item->GetTypeId(), row.type) << row.tag;
    EXPECT_EQ(item->GetName(), nullptr) << row.tag;
    EXPECT_EQ(Kt2ResourceFactory::GetTypeForTag(Kt2ResourceBlock::GetTag(block.data())), row.type) << row.tag;
  }
  for (const char* tag : {"$CFH", "$CT0", "$RSI", "$OVT", "$txr", "TXR$"}) {
    const std::vector<uint8_t> block = Header(tag);
    EXPECT_EQ(factory->Create(block.data()), nullptr) << tag;
    EXPECT_EQ(Kt2ResourceFactory::GetTypeForTag(Kt2ResourceBlock::GetTag(block.data())), -1) << tag;
  }
  EXPECT_EQ(factory->Create(nullptr), nullptr);
}

// Shader items in a container: read through the factory, the broken one dropped.
TEST(Shader, ContainersKeepTheirShadersAndDropBrokenOnes) {
  const std::vector<uint8_t> spirv = {0x03, 0x02, 0x23, 0x07, 0, 0, 1, 0};
  SrdShader vertex;
  vertex.name = "vs_main";
  vertex.byte_code = spirv;
  vertex.inputs = {{1, 0, 0, 0xF, 0xF}};
  SrdShader compute = vertex;
  compute.tag = kKt2TagComputeShader;
  compute.name = "cs_main";
  SrdShader broken = vertex;
  broken.name = "vs_broken";
  broken.constants = {{"_kt_color", "PRIMITIVE_COLOR", 0, 16, 4, 1}};
  broken.buffer_size = 8;  // the constant reads past its buffer
  SrdWriter writer;
  std::string error;
  ASSERT_TRUE(AddSrdShader(&writer, vertex, &error)) << error;
  ASSERT_TRUE(AddSrdShader(&writer, compute, &error)) << error;
  ASSERT_TRUE(AddSrdShader(&writer, broken, &error)) << error;
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  Kt2VertexShader* shader = file.FindVertexShader("vs_main");
  ASSERT_NE(shader, nullptr);
  ASSERT_EQ(shader->GetByteCodeSize(), spirv.size());
  EXPECT_EQ(std::vector<uint8_t>(shader->GetByteCode(), shader->GetByteCode() + spirv.size()), spirv);
  EXPECT_EQ(shader->GetInputCount(), 1u);
  EXPECT_NE(file.FindItem(kKt2TypeComputeShader, "cs_main"), nullptr);
  EXPECT_EQ(file.FindVertexShader("vs_broken"), nullptr);
  EXPECT_EQ(file.GetVertexShaderCount(), 1);
}

TEST(VertexBuffer, ContainersFindTheirVertexBuffers) {
  SrdVertexBuffer vb;
  vb.name = "vb0";
  vb.vertex_count = 8;
  vb.elements = {{"", 0, 0, 1, 0, 2, 0}};
  vb.streams = {{0, 8}};
  vb.vertex_data.assign(64, 0x5A);
  SrdWriter writer;
  std::string error;
  ASSERT_TRUE(AddSrdVertexBuffer(&writer, vb, &error)) << error;
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  Kt2VertexBuffer* buffer = file.GetVertexBuffer(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(file.FindVertexBuffer("vb0"), buffer);
  EXPECT_EQ(file.GetVertexBufferCount(), 1);
  EXPECT_EQ(buffer->GetVertexData(), images.srdv.data());
  EXPECT_EQ(buffer->GetVertexDataSize(), 64u);
}

}  // namespace
