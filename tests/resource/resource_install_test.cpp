#include "resource/resource_install.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "files/package_jobs.h"
#include "graphics/draw_execution.h"
#include "graphics/render_state.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/shader_parameter_manager.h"
#include "resource/vertex_buffer.h"
#include "writers/ktc_writer.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_vertex_writer.h"
#include "writers/srd_writer.h"
#include "kernel/heap.h"
#include "platform/thread.h"
#include "srd_test_support.h"
#include "support/job_server_fixture.h"
#include "support/package_fixture.h"

namespace {

using q7test::KtcFile;

// Two vertex buffers whose data lie in the companions, and one of each other kind of location.
SrdImages StageImages() {
  SrdWriter writer;
  std::string error;
  SrdVertexBuffer floor;
  floor.name = "floor";
  floor.vertex_count = 25;
  floor.elements = {{"", 0, 0, 1, 0, 3, 0}};  // three floats
  floor.streams = {{0, 12}};
  floor.vertex_data.assign(300, 0x33);
  EXPECT_TRUE(AddSrdVertexBuffer(&writer, floor, &error)) << error;
  SrdVertexBuffer wall = floor;
  wall.name = "wall";
  wall.vertex_count = 5;
  wall.elements = {{"", 0, 0, 1, 0, 2, 0}};  // two floats
  wall.streams = {{0, 8}};
  wall.vertex_data.assign(40, 0x44);
  wall.data_base = SrdBase::kSrdi;
  EXPECT_TRUE(AddSrdVertexBuffer(&writer, wall, &error)) << error;
  return q7test::Finish(writer);
}

class ResourceInstallTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(EnsureTestJobServer(), nullptr);
    KtResourceInstall();
  }
  void TearDown() override { KtResourceUninstall(); }

  static bool Wait(PackageIndex* index, bool (PackageIndex::*done)()) {
    for (int i = 0; i < 5000; ++i) {
      if ((index->*done)()) return true;
      platform::SleepMilliseconds(1);
    }
    return false;
  }
};

TEST_F(ResourceInstallTest, PackageEntriesBecomeResourceFiles) {
  const SrdImages stage = StageImages();
  KtcNode root;
  root.directory = true;
  root.children.push_back(KtcFile("stage.srd", stage.srd, KtcStorage::kStored));
  root.children.push_back(KtcFile("stage.srdi", stage.srdi, KtcStorage::kStored));
  root.children.push_back(KtcFile("stage.srdv", stage.srdv, KtcStorage::kLz));
  root.children.push_back(KtcFile("broken.srd", std::vector<uint8_t>(40, 0x24), KtcStorage::kStored));
  root.children.push_back(KtcFile("noise.san", std::vector<uint8_t>(64, 0x11), KtcStorage::kStored));
  std::vector<uint8_t> walk;
  std::string error;
  SrdModelAnimation animation;
  animation.duration = 2.0f;
  ASSERT_TRUE(SrdModelWriter::WriteAnimationFile(SrdInfo("walk"), animation, &walk, &error)) << error;
  root.children.push_back(KtcFile("walk.san", walk, KtcStorage::kStored));
  std::vector<uint8_t> image;
  ASSERT_TRUE(KtcWrite(root, KtcWriterOptions(), &image, nullptr, &error)) << error;

  const int32_t main_blocks = KtHeapUsedBlockCount(kKtHeapMain);
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "stage.ktc", 0);
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(Wait(index, &PackageIndex::AreCopyJobsDone));
  index->StartResourceJobs();
  ASSERT_TRUE(Wait(index, &PackageIndex::AreResourceJobsDone));

  Kt2ResourceFile* file = index->GetResourceFile("stage.srd");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsLoaded());
  EXPECT_EQ(file->GetVertexBufferCount(), 2);
  Kt2VertexBuffer* floor = file->FindVertexBuffer("floor");
  Kt2VertexBuffer* wall = file->FindVertexBuffer("wall");
  ASSERT_NE(floor, nullptr);
  ASSERT_NE(wall, nullptr);
  // The items read the entries' own blocks, companions included.
  EXPECT_EQ(file->GetBases().image, index->GetData("stage.srd"));
  uint32_t size = 0;
  const uint8_t* vertices = floor->ResolveDataLocation(0, file->GetBases(), &size);
  EXPECT_EQ(vertices, index->GetData("stage.srdv"));
  ASSERT_EQ(size, 300u);
  EXPECT_EQ(vertices[299], 0x33);
  EXPECT_EQ(wall->ResolveDataLocation(0, file->GetBases(), &size), index->GetData("stage.srdi"));
  EXPECT_EQ(size, 40u);

  Kt2ModelAnimationData* loaded_walk = index->GetAnimation("walk.san");
  ASSERT_NE(loaded_walk, nullptr);
  EXPECT_STREQ(loaded_walk->GetName(), "walk");
  EXPECT_EQ(loaded_walk->GetTypeId(), kKt2TypeAnimation);

  // A container that is not one fails its entry; so does an animation that is not one.
  EXPECT_EQ(index->GetResourceFile("broken.srd"), nullptr);
  EXPECT_EQ(index->GetAnimation("noise.san"), nullptr);
  EXPECT_TRUE(index->HasFailedEntries());

  index->Release();
  KtHeapFree(index);
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapMain), main_blocks);
}

TEST_F(ResourceInstallTest, UninstallRemovesTheServices) {
  EXPECT_TRUE(GetPackageResourceService().BuildsResources());
  IPackageResourceService* package = &GetPackageResourceService();
  KtIDrawResourceService* draw = &KtDrawGetResourceService();
  KtIShaderConstantService* constants = &KtRenderStateGetConstantService();
  KtResourceUninstall();
  EXPECT_FALSE(GetPackageResourceService().BuildsResources());
  EXPECT_NE(&GetPackageResourceService(), package);
  EXPECT_NE(&KtDrawGetResourceService(), draw);
  EXPECT_NE(&KtRenderStateGetConstantService(), constants);
  EXPECT_EQ(KtSystemParamIndex(kKtSystemRealScreen), 0);
  KtResourceInstall();
}

TEST_F(ResourceInstallTest, TheRenderStateTakesScreenConstantIndexesFromTheRegistry) {
  KtShaderParameterManager* registry = KtShaderParameterManager::GetInstance();
  const int32_t real = KtSystemParamIndex(kKtSystemRealScreen);
  EXPECT_GT(real, 0);
  EXPECT_EQ(real, registry->GetIndex("_kt_system_real_screen_param"));
  EXPECT_EQ(KtSystemParamIndex(kKtSystemHdrHalf), registry->GetIndex("_kt_system_hdr_param_half"));
}

}  // namespace
