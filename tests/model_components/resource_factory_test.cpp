#include "model_components/resource_factory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "writers/srd_vertex_writer.h"
#include "writers/srd_writer.h"
#include "writers/volume_tree_writer.h"
#include "model_components/model_volume_tree_data.h"

namespace {

TEST(OpResourceFactory, MakesItsVolumeTreeAndLeavesTheRestToTheEngineFactory) {
  Op::ResourceFactory factory;
  for (const auto& [tag, type] : {std::pair{"$OVT", kKt2TypeOpVolumeTree}, std::pair{"$VTX", kKt2TypeVertexBuffer},
                                  std::pair{"$VTR", kKt2TypeVolumeTree}}) {
    std::vector<uint8_t> block(16, 0);
    std::copy(tag, tag + 4, block.begin());
    std::unique_ptr<Kt2ResourceItem> item(factory.Create(block.data()));
    ASSERT_NE(item, nullptr) << tag;
    EXPECT_EQ(item->GetTypeId(), type) << tag;
  }
  std::vector<uint8_t> unknown = {'$', 'Q', 'Q', 'Q', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(factory.Create(unknown.data()), nullptr);
  EXPECT_EQ(factory.Create(nullptr), nullptr);
}

TEST(OpResourceFactory, ContainersFindTheVolumeTreeAsType24) {
  SrdWriter writer;
  SrdVolumeTree volumes;
  volumes.name = "stage_tree";
  volumes.nodes = {{0, 0}, {1, 0}};
  volumes.entries = {{"quay", ""}};
  std::string error;
  ASSERT_TRUE(AddSrdVolumeTree(&writer, volumes, &error)) << error;
  SrdImages images;
  SrdVertexBuffer vb;
  vb.name = "vb";
  vb.vertex_count = 1;
  vb.elements = {{"", 0, 0, 1, 0, 3, 0}};
  vb.streams = {{0, 12}};
  vb.vertex_data.assign(12, 0);
  vb.data_base = SrdBase::kInfo;  // loaded without companions
  ASSERT_TRUE(AddSrdVertexBuffer(&writer, vb, &error)) << error;
  ASSERT_TRUE(writer.Finish(&images, &error)) << error;
  Op::ResourceFactory factory;
  Kt2ResourceFile file;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), nullptr, 0, nullptr, 0, &factory));
  auto* tree = static_cast<Op::ModelVolumeTreeData*>(file.FindItem(kKt2TypeOpVolumeTree, "stage_tree"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetNodeCount(), 2u);
  EXPECT_STREQ(tree->GetEntry(0)->name, "quay");
  EXPECT_NE(file.FindVertexBuffer("vb"), nullptr);
}

// One process-wide factory, the same at every call.
TEST(OpResourceFactory, OneInstance) {
  Op::ResourceFactory* factory = Op::ResourceFactory::GetInstance();
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(Op::ResourceFactory::GetInstance(), factory);
  std::vector<uint8_t> block = {'$', 'O', 'V', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::unique_ptr<Kt2ResourceItem> item(factory->Create(block.data()));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetTypeId(), kKt2TypeOpVolumeTree);
}

}  // namespace
