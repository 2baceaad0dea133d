// The flash layer's capsules take their place in the GX class tree.
#include <gtest/gtest.h>

#include "resource/gx_runtime_class.h"
#include "flash/sfl_file_cap.h"
#include "flash/sfl_res_cap.h"
#include "kernel/string_hash.h"

namespace {

TEST(SflCapsuleTest, RegisterUnderTheirGxParents) {
  GX::GxRuntimeClassManager* manager = GX::GxRuntimeClassManager::GetInstance();
  RegisterSflCapsuleClasses();  // what the game's start-up does
  ASSERT_NE(manager->FindByName("SflFileCap"), nullptr);
  ASSERT_NE(manager->FindByName("SflResCap"), nullptr);
  EXPECT_EQ(manager->FindByName("SflFileCap"), SflFileCap::StaticRuntimeClass());
  EXPECT_EQ(manager->FindByName("SflResCap"), SflResCap::StaticRuntimeClass());
  EXPECT_EQ(SflFileCap::StaticRuntimeClass()->GetParent(), GX::FileCap::StaticRuntimeClass());
  EXPECT_EQ(SflResCap::StaticRuntimeClass()->GetParent(), GX::ResCap::StaticRuntimeClass());

  SflFileCap file("ui/title.sfl", nullptr);
  SflResCap res("title");
  EXPECT_EQ(file.GetRuntimeClass(), SflFileCap::StaticRuntimeClass());
  EXPECT_EQ(file.IsKindOf(GX::ResCap::StaticRuntimeClass()), 1);
  EXPECT_EQ(res.IsKindOf(GX::FileCap::StaticRuntimeClass()), 0);
  EXPECT_EQ(res.GetHash(), SflResCap(KtStringHash("title")).GetHash());
}

}  // namespace
