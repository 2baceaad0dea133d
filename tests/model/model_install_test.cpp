#include "model/model_install.h"

#include <gtest/gtest.h>

#include <limits>

#include "kernel/engine_services.h"
#include "kernel/module.h"
#include "model/light_module.h"
#include "model/model_shaders.h"
#include "model/model_vertex_declaration_manager.h"
#include "model/sh_basis.h"
#include "support/scoped_engine_globals.h"

namespace {

class ModelInstallTest : public ::testing::Test {
 protected:
  ModelInstallTest()
      : light_(KtFindModule("Light")), model2_(KtFindModule("Model2")), light_probe_(KtFindModule("Light Probe")) {}
  void SetUp() override {
    ASSERT_NE(light_, nullptr);
    ASSERT_NE(model2_, nullptr);
    ASSERT_NE(light_probe_, nullptr);
    saved_light_ = *light_;
    saved_model2_ = *model2_;
    saved_light_probe_ = *light_probe_;
    Kt2ModelShaders::SetFrameCount(0);
    Kt2ModelShaders::SetStreamOutSkinning(0);
  }
  void TearDown() override {
    *light_ = saved_light_;
    *model2_ = saved_model2_;
    *light_probe_ = saved_light_probe_;
    Kt2ModelShaders::SetFrameCount(0);
    Kt2ModelShaders::SetStreamOutSkinning(0);
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtModule* light_;
  KtModule* model2_;
  KtModule* light_probe_;
  KtModule saved_light_{}, saved_model2_{}, saved_light_probe_{};
};

TEST_F(ModelInstallTest, FrameHookCountsFramesAndTheServiceSetsTheSkinningSwitch) {
  KtModelInstall();
  KtModelInstall();  // a second install adds no second hook
  ASSERT_NE(KtGetEngineServices().model, nullptr);
  const KtFrameHooks& hooks = KtGetFrameHooks();
  ASSERT_EQ(hooks.count, 1);

  EXPECT_EQ(Kt2ModelShaders::GetFrameCount(), 0u);
  for (int i = 0; i < 3; ++i) {
    hooks.BeginFrame();
    hooks.EndFrame();  // leaves the counter alone
  }
  EXPECT_EQ(Kt2ModelShaders::GetFrameCount(), 3u);

  Kt2ModelShaders::SetFrameCount(std::numeric_limits<uint32_t>::max());
  hooks.BeginFrame();
  EXPECT_EQ(Kt2ModelShaders::GetFrameCount(), 0u);

  KtGetModelService().SetSkinningSwitch(1);
  EXPECT_EQ(Kt2ModelShaders::IsStreamOutSkinning(), 1u);
  KtGetModelService().SetSkinningSwitch(0);
  EXPECT_EQ(Kt2ModelShaders::IsStreamOutSkinning(), 0u);
}

TEST_F(ModelInstallTest, InstallsTheSoftHooksOfItsThreeModulesAndKeepsTheHardOnes) {
  KtModelInstall();
  EXPECT_EQ(light_->SoftInit, &LightModuleSoftInit);
  EXPECT_EQ(light_->SoftFinal, &LightModuleSoftFinal);
  EXPECT_EQ(model2_->SoftInit, &Kt2ModelShaders::Create);
  EXPECT_EQ(model2_->SoftFinal, &Kt2ModelShaders::Destroy);
  EXPECT_EQ(light_probe_->SoftInit, &BuildShBasisTable);
  EXPECT_EQ(light_probe_->SoftFinal, saved_light_probe_.SoftFinal);
  // "Model2" makes the vertex declaration manager at hard init.
  EXPECT_EQ(model2_->HardInit, &Kt2ModelVertexDeclarationManager::Create);
  EXPECT_EQ(model2_->HardFinal, &Kt2ModelVertexDeclarationManager::Destroy);
  EXPECT_EQ(light_->HardFinal, saved_light_.HardFinal);
}

TEST_F(ModelInstallTest, LightProbeSoftInitFillsTheBasisTable) {
  KtModelInstall();
  light_probe_->SoftInit();
  const float* table = KtGetShBasisTable();
  // Band 0 is the same constant in every direction.
  for (int32_t d = 0; d < kKtShPolarSteps * kKtShAzimuthSteps; ++d)
    EXPECT_NEAR(table[d * kKtShCoefficients], 0.2820948f, 1e-6f) << d;
}

}  // namespace
