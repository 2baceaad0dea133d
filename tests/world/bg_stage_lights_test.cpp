#include "world/stage/bg_stage_lights.h"

#include <gtest/gtest.h>

#include <memory>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "kernel/task.h"
#include "model/light_module.h"
#include "model_components/light_manager_list.h"
#include "support/threaded_poster.h"
#include "writers/light_array_writer.h"
#include "writers/light_probe_writer.h"

namespace {

std::vector<uint8_t> Records(const std::string& text) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(BuildLightArrayFromDescription(text, &out, &error)) << error;
  return out;
}

std::vector<uint8_t> Probes(int count) {
  std::vector<LightProbeSource> probes;
  for (int i = 0; i < count; ++i) {
    LightProbeSource p{};
    p.position[0] = static_cast<float>(i * 4);
    p.sh[0] = 1.0f;
    probes.push_back(p);
  }
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(BuildLightProbeSet(probes, &out, &error)) << error;
  return out;
}

class BgStageLightsTest : public ::testing::Test {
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

TEST_F(BgStageLightsTest, TheStagesRecordsBecomeTheCurrentManager) {
  const auto lar = Records(
      "light ambient color=0.3,0.3,0.4,1\n"
      "light directional direction=0,-1,0\n"
      "light point position=4,3,3 range=8 freeze=1\n");
  const auto lps = Probes(6);
  BgStageLights lights;
  std::string error;
  ASSERT_TRUE(lights.SetUpFromBytes(lar.data(), lar.size(), lps.data(), lps.size(), &root_, &error)) << error;
  EXPECT_EQ(lights.GetRecordCount(), 3);
  Op::Light::Manager* manager = lights.GetManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(Op::Light::GetCurrentManager(), manager);
  EXPECT_EQ(manager->CountLights(Op::Light::kLightAmbient), 1);
  EXPECT_EQ(manager->CountLights(Op::Light::kLightPoint), 1);
  ASSERT_NE(manager->GetTree(), nullptr);  // the lamp can be found near a model
  // The frame's task walk files the point lights in the tree.
  manager->PrePhase2();
  manager->ForEachLiveNode(manager->GetGroup(Op::Light::kLightPoint), [](Op::Light::Node* n) { n->PostPhase2(); });
  manager->PostPhase2();
  Op::Light::PointLightList near;
  manager->QueryPointLights(KtVector{3, 2, 2, 1}, KtVector{5, 4, 4, 1}, &near);
  EXPECT_EQ(near.GetCount(), 1);
  ASSERT_NE(lights.GetProbe(), nullptr);
  EXPECT_EQ(lights.GetProbe()->GetInstanceCount(), BgStageLights::kProbeInstances);
  // Handed to the stage model, which steps the characters with it.
  KtLightProbe* const set = lights.GetProbe();
  std::unique_ptr<KtLightProbe> taken = lights.TakeProbe();
  EXPECT_EQ(taken.get(), set);
  EXPECT_EQ(lights.GetProbe(), nullptr);
  EXPECT_EQ(lights.TakeProbe(), nullptr);

  lights.Release();
  EXPECT_EQ(Op::Light::GetCurrentManager(), nullptr);
  EXPECT_EQ(lights.GetProbe(), nullptr);
}

TEST_F(BgStageLightsTest, ADamagedEntryIsRefusedWithOneLineAndTheOtherKept) {
  auto lar = Records("light point position=1,1,1 range=2\n");
  const auto lps = Probes(5);
  struct Case {
    const char* what;
    std::vector<uint8_t> lar, lps;
    bool manager, probe;
    const char* reason;
  };
  std::vector<uint8_t> cut_lar(lar.begin(), lar.end() - 10);
  std::vector<uint8_t> cut_lps(lps.begin(), lps.begin() + 20);
  const Case cases[] = {
      {"records cut short", cut_lar, lps, false, true, "light records: "},
      {"probe set cut short", lar, cut_lps, true, false, "light probes: "},
      {"neither entry", {}, {}, false, false, nullptr},
  };
  for (const Case& c : cases) {
    BgStageLights lights;
    std::string error;
    const bool ok = lights.SetUpFromBytes(c.lar.empty() ? nullptr : c.lar.data(), c.lar.size(),
                                          c.lps.empty() ? nullptr : c.lps.data(), c.lps.size(), &root_, &error);
    EXPECT_EQ(ok, c.reason == nullptr) << c.what;
    if (c.reason != nullptr) {
      EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.what << ": " << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
    EXPECT_EQ(lights.GetManager() != nullptr, c.manager) << c.what;
    EXPECT_EQ(lights.GetProbe() != nullptr, c.probe) << c.what;
  }
}

// The stage loads and unloads on the logic thread while the window thread
// walks the task tree the manager joins (its phase hooks, the deletion pass)
// and reads the current manager: the manager is made, joins the tree and
// leaves it on the window thread. (Under the thread sanitizer, the race check.)
TEST_F(BgStageLightsTest, StagesComeAndGoWhileTheWindowThreadWalksTheirTasks) {
  const auto lar = Records(
      "light ambient color=0.3,0.3,0.4,1\n"
      "light point position=4,3,3 range=8\n");
  q7test::ThreadedPoster poster;
  KtSetWindowCommandPoster(&poster);
  constexpr int kFrames = 200;
  std::latch start(2);
  std::thread window_thread([&] {
    start.arrive_and_wait();
    for (int frame = 0; frame < kFrames; ++frame) {
      poster.RunAll();
      KtTaskWalkPhase(&root_, 2);
      if (Op::Light::Manager* current = Op::Light::GetCurrentManager()) current->CountNodes();
      KtTaskDeleteWalk(&root_, false);
    }
  });
  start.arrive_and_wait();
  {
    BgStageLights lights;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (frame % 3 == 0) {
        std::string error;
        EXPECT_TRUE(lights.SetUpFromBytes(lar.data(), lar.size(), nullptr, 0, &root_, &error)) << error;
        EXPECT_EQ(lights.GetRecordCount(), 2);
      } else if (frame % 3 == 2) {
        lights.Release();
      }
    }
  }
  window_thread.join();
  poster.RunAll();  // the last release
  KtSetWindowCommandPoster(nullptr);
  EXPECT_EQ(root_.GetFirstChild(), nullptr);
  EXPECT_EQ(Op::Light::GetCurrentManager(), nullptr);
}

}  // namespace
