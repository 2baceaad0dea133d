#include "resource/resource_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/shader.h"
#include "resource/vertex_buffer.h"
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

// A shader block: byte code in the "$RSI" data, two constant buffers, one
// texture entry, no samplers, flags word 1.
std::vector<uint8_t> ShaderRecord(uint8_t codeLocation) {
  SrdData record;
  record.U32(0).U8(codeLocation).U8(2).U8(0).U8(1);
  record.U32(32).U32(0).U32(64).U16(1).Zeros(10);
  record.Zeros(32).Zeros(16);  // constant buffers at 32, texture at 64
  return record.Take();
}

TEST(Shader, KeepsByteCodeTablesAndFlags) {
  const std::vector<uint8_t> code = {0x44, 0x58, 0x42, 0x43, 1, 2, 3, 4, 5};
  SrdWriter writer;
  SrdInfo info("vs_main");
  info.AddLocation(SrdBase::kInfo, code);
  writer.AddItem("$VSD", ShaderRecord(0), info);
  SrdInfo compute("cs_main");
  compute.AddLocation(SrdBase::kSrdi, code);
  writer.AddItem("$CSD", ShaderRecord(0), compute);
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));

  Kt2VertexShader* vertex = file.FindVertexShader("vs_main");
  ASSERT_NE(vertex, nullptr);
  ASSERT_EQ(vertex->GetByteCodeSize(), code.size());
  EXPECT_EQ(std::vector<uint8_t>(vertex->GetByteCode(), vertex->GetByteCode() + code.size()), code);
  EXPECT_EQ(vertex->GetConstantBufferCount(), 2u);
  EXPECT_EQ(vertex->GetConstantBufferTable(), vertex->GetBlockData() + 32);
  EXPECT_EQ(vertex->GetSamplerTable(), nullptr);
  EXPECT_EQ(vertex->GetTextureTable(), vertex->GetBlockData() + 64);
  EXPECT_EQ(vertex->GetFlags(), 1u);
  auto* shader = static_cast<Kt2Shader*>(file.FindItem(kKt2TypeComputeShader, "cs_main"));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetByteCode(), images.srdi.data());
}

TEST(Shader, DropsBlocksWhoseCodeOrTablesLieOutside) {
  const struct {
    const char* what;
    size_t field;  // byte of the record to change
    uint32_t value;
    int width;
  } cases[] = {
      {"byte code entry that does not exist", 4, 3, 1},
      {"constant buffers past the block", 8, 80, 4},
      {"texture table past the block", 16, 0xFFFFFFF0u, 4},
      {"sampler count without room", 6, 200, 1},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> record = ShaderRecord(0);
    for (int i = 0; i < c.width; ++i) record[c.field + size_t(i)] = uint8_t(c.value >> (8 * i));
    SrdWriter writer;
    SrdInfo info("broken");
    info.AddLocation(SrdBase::kInfo, {1, 2, 3});
    writer.AddItem("$VSD", record, info);
    SrdInfo missing("no_companion");
    missing.AddLocation(SrdBase::kSrdv, {1, 2, 3});
    writer.AddItem("$VSD", ShaderRecord(0), missing);
    SrdImages images = q7test::Finish(writer);
    Kt2ResourceFile file;
    // The ".srdv" is not handed over: the second shader has no code either.
    ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), nullptr, 0, nullptr, 0,
                                      Kt2ResourceFactory::GetInstance()))
        << c.what;
    EXPECT_EQ(file.GetVertexShaderCount(), 0) << c.what;
  }
  // Shorter than the fixed record.
  SrdWriter writer;
  SrdInfo info("short");
  info.AddLocation(SrdBase::kInfo, {1});
  writer.AddItem("$VSD", std::vector<uint8_t>(31, 0), info);
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  EXPECT_EQ(file.GetVertexShaderCount(), 0);
}

TEST(VertexBuffer, KeepsItsBlockData) {
  SrdWriter writer;
  SrdInfo info("vb0");
  info.AddLocation(SrdBase::kSrdv, std::vector<uint8_t>(64, 0x5A));
  writer.AddItem("$VTX", {1, 2, 3, 4, 5, 6}, info);
  SrdImages images = q7test::Finish(writer);
  Kt2ResourceFile file;
  ASSERT_TRUE(q7test::LoadImages(&file, images, Kt2ResourceFactory::GetInstance()));
  Kt2VertexBuffer* buffer = file.GetVertexBuffer(0);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(file.FindVertexBuffer("vb0"), buffer);
  EXPECT_EQ(file.GetVertexBufferCount(), 1);
  EXPECT_EQ(buffer->GetBlockDataSize(), 6u);
  EXPECT_EQ(buffer->GetBlockData()[5], 6);
  uint32_t size = 0;
  EXPECT_EQ(buffer->ResolveDataLocation(0, file.GetBases(), &size), images.srdv.data());
  EXPECT_EQ(size, 64u);
}

}  // namespace
