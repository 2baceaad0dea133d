#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "kernel/task.h"
#include "model/kt2_light.h"
#include "model/light_module.h"
#include "model_components/light_manager.h"
#include "model_components/light_manager_list.h"
#include "world/stage/bg_stage_lights.h"
#include "writers/light_array_writer.h"

// The window thread reads the current scene-light manager's lights (the stage's
// light pass) while the logic thread loads and unloads stages, whose lights go
// with them. Run under the address or thread sanitizer, a read of a freed
// light or of the list as it changes is reported here.

namespace {

class BgStageLightsThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LightModuleSoftInit();
    Op::Light::CreateManagerList();
  }
  void TearDown() override {
    Op::Light::DestroyManagerList();
    LightModuleSoftFinal();
  }
  KtTask root_{static_cast<KtTask*>(nullptr), "root"};
};

TEST_F(BgStageLightsThreadsTest, UnloadWaitsForTheWindowThreadsReadOfTheCurrentLights) {
  std::vector<uint8_t> lar;
  std::string error;
  ASSERT_TRUE(BuildLightArrayFromDescription("light ambient color=0.3,0.3,0.4,1\n"
                                             "light directional direction=0,-1,0\n"
                                             "light point position=4,3,3 range=8\n"
                                             "light point position=-4,3,3 range=6\n",
                                             &lar, &error))
      << error;

  constexpr int kStages = 300;
  std::atomic<bool> done{false};
  std::atomic<int> loaded{0};
  int reads_with_lights = 0;
  int bad_reads = 0;
  std::thread window([&] {
    while (!done.load()) {
      Op::Light::ManagerListHold hold;
      Op::Light::Manager* manager = hold.GetCurrent();
      if (manager == nullptr) continue;
      // What the light pass reads of each light, while the stage may be
      // unloading on the other thread.
      int lights = 0;
      for (int32_t kind : {Op::Light::kLightAmbient, Op::Light::kLightDirectional, Op::Light::kLightPoint}) {
        manager->ForEachLiveNode(manager->GetGroup(kind), [&](Op::Light::Node* node) {
          const Kt2Light* light = node->GetLight();
          if (light == nullptr) return;
          if (light->GetEnable() == 0 || light->GetName() == nullptr) ++bad_reads;
          ++lights;
        });
      }
      if (lights == 4) ++reads_with_lights;
      else ++bad_reads;
    }
  });

  for (int i = 0; i < kStages; ++i) {
    BgStageLights stage;
    std::string why;
    ASSERT_TRUE(stage.SetUpFromBytes(lar.data(), lar.size(), nullptr, 0, &root_, &why)) << why;
    loaded.fetch_add(1);
    if (i % 2 == 0) std::this_thread::yield();
    stage.Release();
    EXPECT_EQ(Op::Light::GetCurrentManager(), nullptr);
  }
  done.store(true);
  window.join();
  EXPECT_EQ(loaded.load(), kStages);
  EXPECT_EQ(bad_reads, 0);
  // Not asserted above zero: on one core the window thread may never see a
  // stage loaded.
  RecordProperty("reads_with_lights", reads_with_lights);
}

}  // namespace
