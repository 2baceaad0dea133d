// The model renderer's shader capsule classes hang in the run-time class tree
// under the framework's classes, named as the class tree knows them.
#include "resource/gx_shader_capsules.h"

#include <gtest/gtest.h>

namespace {

using GX::GxRuntimeClass;

TEST(GxShaderCapsulesTest, ClassesAreRegisteredUnderTheirParents) {
  GX::GxRuntimeClassManager* manager = GX::GxRuntimeClassManager::GetInstance();
  struct Case {
    const char* name;
    GxRuntimeClass* record;
    const char* parent;
  };
  const Case cases[] = {
      {"FpoResCap", Op::FpoResCap::StaticRuntimeClass(), "ResCap"},
      {"VpoResCap", Op::VpoResCap::StaticRuntimeClass(), "ResCap"},
      {"ShaderNPackFileCap", Op::ShaderNPackFileCap::StaticRuntimeClass(), "NPackFileCap"},
      {"ShaderResourceManager", Op::ShaderResourceManager::StaticRuntimeClass(), "ResRep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manager->FindByName(c.name), c.record);
    ASSERT_NE(c.record->GetParent(), nullptr);
    EXPECT_STREQ(c.record->GetParent()->GetName(), c.parent);
    EXPECT_EQ(GX::GxIsKindOf(c.record, GX::ResCap::StaticRuntimeClass()), 1);
  }
  EXPECT_EQ(GX::GxIsKindOf(Op::ShaderNPackFileCap::StaticRuntimeClass(), GX::FileCap::StaticRuntimeClass()), 1);
  EXPECT_EQ(GX::GxIsKindOf(Op::FpoResCap::StaticRuntimeClass(), GX::ResRep::StaticRuntimeClass()), 0);

  Op::VpoResCap vertex("vs_edge");
  Op::ShaderResourceManager repository(7);
  EXPECT_EQ(vertex.GetRuntimeClass(), Op::VpoResCap::StaticRuntimeClass());
  EXPECT_EQ(GX::ResRep::Cast(&repository), &repository);
  EXPECT_EQ(GX::ResRep::Cast(&vertex), nullptr);
}

}  // namespace
