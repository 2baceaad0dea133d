// The chapter-6 photo panels over the sample panel table and a flash player
// that keeps its calls.
#include "trial_minigames/theory_arming_panel_ep6.h"

#include <gtest/gtest.h>

#include <cmath>

#include "theory_arming_fixture.h"
#include "trial_minigames/theory_arming_param.h"

namespace {

using q7test::TheoryBattleHost;

class InstanceFlash final : public TheoryArmingFlash {
 public:
  int32_t Load(const char* path, int32_t layer, int32_t priority) override {
    calls.push_back(std::string("load ") + path + " " + std::to_string(layer) + " " + std::to_string(priority));
    return library;
  }
  bool IsLoaded(int32_t) override { return loaded; }
  int32_t CreateInstance(int32_t lib, int32_t layer, int32_t priority) override {
    EXPECT_EQ(lib, library);
    EXPECT_EQ(layer, 20);
    EXPECT_EQ(priority, 50);
    return instances < max_instances ? 100 + instances++ : -1;
  }
  void Place3d(int32_t flash, const float (&p)[3], const float (&)[3], const float (&s)[3]) override {
    // In hundredths: the sample's panels stand in world units.
    calls.push_back("place " + std::to_string(flash) + " " + std::to_string(std::lround(p[0] * 100.0f)) + " " +
                    std::to_string(std::lround(s[0] * 100.0f)));
  }
  void Play(int32_t flash, const char* label) override { plays.push_back(std::to_string(flash) + " " + label); }
  void Release(int32_t flash) override { released.push_back(flash); }

  int32_t library = 5, instances = 0, max_instances = 10;
  bool loaded = true;
  std::vector<std::string> calls, plays;
  std::vector<int32_t> released;
};

struct PanelFixture {
  // The tables are read at the first call (after a test's changes to them).
  void LoadTables() {
    if (param.IsReady()) return;
    param.StartLoad();
    for (int32_t i = 0; i < 5 && !param.IsReady(); ++i) param.Update();
    EXPECT_TRUE(param.IsReady()) << param.GetError();
  }
  void Ready() {
    LoadTables();
    panels.Load();
    for (int32_t i = 0; i < 4 && !panels.IsReady(); ++i) panels.Update(param.GetPanelEp6Table());
    ASSERT_TRUE(panels.IsReady());
  }
  TheoryBattleHost host;
  TheoryArmingParam param{host};
  InstanceFlash flash;
  TheoryArmingPanelEp6 panels{host, flash};
};

TEST(TheoryArmingPanelEp6, TenPanelsPlacedFromTheirRowsComeInBreakBySectionAndEnd) {
  PanelFixture f;
  f.LoadTables();
  f.flash.loaded = false;
  f.panels.Load();
  f.panels.Update(f.param.GetPanelEp6Table());
  f.panels.Update(f.param.GetPanelEp6Table());
  EXPECT_FALSE(f.panels.IsReady());  // the library is still loading
  f.flash.loaded = true;
  f.Ready();
  ASSERT_EQ(f.flash.calls.size(), 11u);
  EXPECT_EQ(f.flash.calls[0], "load flash/trial/t_riron_photo.ktc -1 50");
  EXPECT_EQ(f.flash.calls[1], "place 100 -240 40");
  EXPECT_EQ(f.flash.calls[10], "place 109 240 40");
  EXPECT_EQ(f.panels.GetPanel(4).group, 1);

  f.panels.Show();
  EXPECT_EQ(f.flash.plays.size(), 10u);
  EXPECT_EQ(f.flash.plays.back(), "109 fl_in");
  const struct {
    int32_t section;
    const char* label;
  } kCases[] = {{0, "fl_in_1"}, {1, "fl_in_2"}, {2, "fl_in_3"}, {3, "fl_in_4"}, {9, "fl_in_4"}};
  for (const auto& c : kCases) {
    f.flash.plays.clear();
    f.panels.Break(c.section);
    EXPECT_EQ(f.flash.plays.size(), 10u) << c.section;
    EXPECT_EQ(f.flash.plays.front(), std::string("100 ") + c.label) << c.section;
  }
  EXPECT_EQ(f.host.Count("se Q7_SE_554"), 5);
  f.panels.Final();
  EXPECT_EQ(f.host.Count("se Q7_SE_555"), 1);
  EXPECT_EQ(f.flash.plays.back(), "109 fl_in_4");
  f.panels.Release();
  EXPECT_EQ(f.flash.released.size(), 11u);
  EXPECT_EQ(f.flash.released.back(), 5);
  EXPECT_EQ(f.panels.GetState(), TheoryArmingPanelEp6::kReleased);
}

TEST(TheoryArmingPanelEp6, PanelsThatCannotBeHadAreLeftUndrawn) {
  // No library: ready without instances, the plays go nowhere.
  PanelFixture none;
  none.flash.library = -1;
  none.Ready();
  none.panels.Show();
  none.panels.Break(0);
  EXPECT_TRUE(none.flash.plays.empty());
  EXPECT_EQ(none.flash.instances, 0);

  // Three instances only, and a row missing: the rest stay undrawn, the missing row keeps a size of 1.
  PanelFixture few;
  few.host.Replace("theory_panel_ep6", "PANEL001", "PANEL991");
  few.flash.max_instances = 3;
  few.Ready();
  few.panels.Show();
  EXPECT_EQ(few.flash.plays.size(), 3u);
  EXPECT_FLOAT_EQ(few.panels.GetPanel(1).scale[0], 1.0f);
  EXPECT_FLOAT_EQ(few.panels.GetPanel(1).position[0], 0.0f);
  few.panels.Release();
  EXPECT_EQ(few.flash.released.size(), 4u);
}

}  // namespace
