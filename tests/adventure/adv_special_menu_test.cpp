// The chapter-6 menu over recorded flash calls: the holder's packages and
// panel instances, the transforms and layers, the pages the story asks for
// (title list, menus, the automatic page, yes / no), the random panel
// animations, and what it refuses: a page above 13, a transform outside
// 0-4, a package that cannot load.
#include "adventure/adv_special_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"

namespace {

// Slots in load order: packages 0-13 by kind (2 the intro panel, 3 the title
// list, 4 its scroll bar, 5 the four-entry menu, 7 the automatic page), then
// the sixteen instances, four per sub panel (15 panel 0's animation).
constexpr int32_t kMenu4Slot = 5;

struct SpecialMenuTestHost : AdvSpecialMenuHost {
  std::vector<int32_t> randoms;
  size_t next = 0;
  bool waiting = true;
  std::vector<std::string> sounds, failures;
  bool IsScriptWaiting() const override { return waiting; }
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  int32_t RandomSignedInt(int32_t max) override {
    return next < randoms.size() ? randoms[next++] : static_cast<int32_t>(next++ % (max + 1));
  }
  void FailStory(const char* text) override { failures.push_back(text); }
};

// One frame per letter: u d l r k (decide), '.' nothing.
AdvSpecialMenuInput MenuKey(char c) {
  AdvSpecialMenuInput in;
  in.up = c == 'u';
  in.down = c == 'd';
  in.left = c == 'l';
  in.right = c == 'r';
  in.decide = c == 'k';
  return in;
}

struct SpecialMenuRig {
  RecordingFlashSlots flash;
  SpecialMenuTestHost host;
  AdvSpecialMenu menu{flash, host};

  void MakeReady() {
    menu.Reload();
    for (int i = 0; i < 4 && !menu.IsReady(); ++i) menu.Update({});
    ASSERT_TRUE(menu.IsReady());
    for (int32_t t = 0; t < 5; ++t) menu.SetLayer(t, 30);
  }
  // Starts the page and runs its first step (a frame to start, one to set up, one for the step).
  void Begin(int32_t page) {
    ASSERT_TRUE(menu.Start(page));
    for (int i = 0; i < 3; ++i) menu.Update({});
  }
  void Keys(const std::string& keys) {
    for (char c : keys) menu.Update(MenuKey(c));
  }
};

TEST(AdvSpecialMenu, LoadsItsPackagesThenTheSixteenPanelsIn3D) {
  SpecialMenuRig rig;
  rig.MakeReady();
  EXPECT_EQ(rig.flash.CountCalls("Load "), 14);
  for (const char* line :
       {"Load flash/adv/adv_6_m_main_bg.ktc 10 -1", "Load flash/adv/adv_6_m_main_00_US.ktc 10 -1",
        "Load flash/adv/adv_6_m_sub_load_US.ktc 10 -1", "SetDraw3D 0 1", "ReserveSpriteLabels 13 300",
        "CreateInstance 10 (null) -1", "CreateInstance 12 (null) -1", "SetNo3DRotation 29 0"})
    EXPECT_TRUE(rig.flash.HasCall(line)) << line;
  EXPECT_EQ(rig.flash.CountCalls("CreateInstance "), 16);
}

TEST(AdvSpecialMenu, TransformsLayersAndPriorities) {
  SpecialMenuRig rig;
  rig.MakeReady();
  rig.flash.ClearCalls();
  rig.Begin(0);
  // The main bg (slot 0) takes transform 0 at priority 100000; panel 3's effect (slot 29) transform 4.
  for (const char* line : {"SetUse3DTransform 0 1", "SetUse3DTransform 29 1", "Set3DPosition 0 0 1.8848 -9.772 1", "Set3DAngles 0 0 180 0 1",
                           "Set3DScale 0 0.4313 0.4313 1 1", "SetLayer 0 30", "SetPriority 0 100000",
                           "SetPriority 1 100009", "Set3DPosition 29 -2.24 1.17 -8.804 1", "SetPriority 29 100003"})
    EXPECT_TRUE(rig.flash.HasCall(line)) << line;
  rig.flash.ClearCalls();
  EXPECT_FALSE(rig.menu.SetLayer(5, 7));
  EXPECT_FALSE(rig.menu.SetLayer(-1, 7));
  EXPECT_EQ(rig.flash.CountCalls("SetLayer"), 0);
  EXPECT_TRUE(rig.menu.SetLayer(4, 7));
  EXPECT_TRUE(rig.flash.HasCall("SetLayer 29 7"));
  EXPECT_FALSE(rig.flash.HasCall("SetLayer 0 7"));
}

TEST(AdvSpecialMenu, APageAbove13IsABrokenScript) {
  SpecialMenuRig rig;
  rig.MakeReady();
  EXPECT_FALSE(rig.menu.Start(14));
  EXPECT_FALSE(rig.menu.Start(-1));
  ASSERT_EQ(rig.host.failures.size(), 2u);
  EXPECT_NE(rig.host.failures[0].find("page 14"), std::string::npos);
  rig.Keys("....");
  EXPECT_EQ(rig.menu.GetResult(), 0);
}

TEST(AdvSpecialMenu, IntroPageEndsWithResult1AfterItsClosingFrames) {
  SpecialMenuRig rig;
  rig.MakeReady();
  rig.Begin(0);
  EXPECT_EQ(rig.host.sounds, std::vector<std::string>{"Q7_SE_856"});
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 2 fl_in 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 15 fl_in_1 1"));
  rig.Keys("....");
  EXPECT_EQ(rig.menu.GetResult(), 0);
  rig.Keys(".");
  EXPECT_EQ(rig.menu.GetResult(), 1);
}

TEST(AdvSpecialMenu, TitleListDownToTheEighthTitleEndsPage2) {
  SpecialMenuRig rig;
  rig.MakeReady();
  rig.Begin(2);
  rig.Keys("dddddd");
  EXPECT_EQ(rig.menu.controller().cursor(), 3);
  EXPECT_EQ(rig.menu.controller().scroll(), 3);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 4 fl_wait_7 1"));
  EXPECT_TRUE(rig.flash.HasCall("SetChildTextureByName 3 p_01 title_04_US.png"));
  rig.Keys("d...");
  EXPECT_EQ(rig.menu.GetResult(), 0);
  rig.Keys(".");
  EXPECT_EQ(rig.menu.GetResult(), 1);
  EXPECT_EQ(rig.host.sounds.size(), 7u);
}

TEST(AdvSpecialMenu, TitleListDecideOnlyClosesOnTheEighthTitle) {
  SpecialMenuRig rig;
  rig.MakeReady();
  rig.Begin(3);
  rig.Keys("..");  // the two pass-through frames
  for (int title = 1; title <= 7; ++title) {
    rig.Keys("k");
    EXPECT_EQ(rig.menu.GetResult(), 2) << title;
    ASSERT_TRUE(rig.menu.Start(3));
    rig.Keys("....d");
  }
  rig.flash.ClearCalls();
  rig.host.sounds.clear();
  rig.Keys("k");
  EXPECT_EQ(rig.host.sounds, std::vector<std::string>{"Q7_SE_858"});
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 3 fl_out 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 4 fl_out 1"));
  rig.Keys("..");
  EXPECT_EQ(rig.menu.GetResult(), 0);
  rig.Keys(".");
  EXPECT_EQ(rig.menu.GetResult(), 1);
}

TEST(AdvSpecialMenu, TheAutomaticPageEndsBy1200FramesOrDecide) {
  for (const bool press : {false, true}) {
    SpecialMenuRig rig;
    rig.MakeReady();
    rig.Begin(9);
    rig.Keys(".");  // its intro has ended
    const int frames = press ? 10 : AdvSpecialMenuController::kAutoFrames - 1;
    rig.Keys(std::string(frames, '.'));
    EXPECT_TRUE(rig.host.sounds.empty());
    rig.Keys(press ? "k" : ".");
    EXPECT_EQ(rig.host.sounds, std::vector<std::string>{"Q7_SE_858"});
    EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 7 fl_in_2 1"));
    rig.Keys(".....");
    EXPECT_EQ(rig.menu.GetResult(), 1);
  }
}

TEST(AdvSpecialMenu, YesNoAndTheMenusReportTheirEntries) {
  SpecialMenuRig rig;
  rig.MakeReady();
  rig.Begin(10);
  rig.Keys("rk");
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 7 fl_wait_2_no 1"));
  EXPECT_EQ(rig.menu.GetResult(), 2);
  EXPECT_TRUE(rig.host.sounds.empty());
  rig.Keys("lk....");
  EXPECT_EQ(rig.host.sounds, std::vector<std::string>{"Q7_SE_858"});
  EXPECT_EQ(rig.menu.GetResult(), 1);

  rig.Begin(5);
  rig.host.sounds.clear();
  rig.Keys("dddd");
  EXPECT_EQ(rig.menu.controller().cursor(), 3);
  EXPECT_EQ(rig.host.sounds.size(), 3u);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 5 fl_wait_4 1"));
  rig.host.waiting = false;
  rig.Keys("k");
  EXPECT_EQ(rig.menu.GetResult(), 0);  // the story is not waiting for it
  rig.host.waiting = true;
  rig.Keys("k");
  EXPECT_EQ(rig.menu.GetResult(), 2);
}

TEST(AdvSpecialMenu, RandomPanelAnimationsAreAllDifferent) {
  SpecialMenuRig rig;
  rig.host.randoms = {3, 3, 1, 3, 1, 4, 0};
  rig.MakeReady();
  rig.Begin(9);
  EXPECT_EQ(rig.menu.controller().panel_order(0), 3);
  EXPECT_EQ(rig.menu.controller().panel_order(1), 1);
  EXPECT_EQ(rig.menu.controller().panel_order(2), 4);
  EXPECT_EQ(rig.menu.controller().panel_order(3), 0);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 15 fl_in_5 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 27 fl_in_2 1"));
}

TEST(AdvSpecialMenu, APackageThatCannotLoadFailsTheStoryInsteadOfWaiting) {
  SpecialMenuRig rig;
  rig.flash.failed.insert(kMenu4Slot);
  rig.menu.Reload();
  rig.Keys("..");
  EXPECT_TRUE(rig.menu.IsFailed());
  EXPECT_FALSE(rig.menu.IsReady());
  ASSERT_EQ(rig.host.failures.size(), 1u);
  EXPECT_NE(rig.host.failures[0].find("adv_6_m_main_02"), std::string::npos);
}

}  // namespace
