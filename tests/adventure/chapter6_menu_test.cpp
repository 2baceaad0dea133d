// The chapter-6 menu as the story's waiter owns it: made with flash slots
// it is the full menu, its five transforms put on layer 30, each page
// reporting back; a page the menu has none for fails the story.
#include "adventure/chapter6_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_flash_slots.h"

namespace {

struct Chapter6WaiterHost : AdvSpecialMenuHost {
  std::vector<std::string> failures;
  void FailStory(const char* text) override { failures.push_back(text); }
};

class Chapter6MenuTest : public ::testing::Test {
 protected:
  void Ready() {
    menu_.Load();
    for (int i = 0; i < 4 && menu_.IsLoaded() == 0; ++i) menu_.Update();
    ASSERT_EQ(menu_.IsLoaded(), 1);
  }
  RecordingFlashSlots flash_;
  Chapter6WaiterHost host_;
  Chapter6Menu menu_{flash_, host_};
};

TEST_F(Chapter6MenuTest, LoadsTheFullMenuAndPutsItsTransformsOnLayer30) {
  EXPECT_EQ(menu_.IsLoaded(), 0);
  Ready();
  EXPECT_EQ(flash_.CountCalls("Load flash/adv/adv_6_m_"), 14);
  EXPECT_EQ(flash_.CountCalls("CreateInstance"), 16);
  menu_.Open(0);
  for (int i = 0; i < 20 && menu_.GetResult() == 0; ++i) menu_.Update();
  EXPECT_TRUE(flash_.HasCall("SetLayer 0 30")) << "the main background";
  EXPECT_EQ(flash_.CountCalls("SetLayer 0 0"), 0);
  EXPECT_EQ(menu_.GetResult(), 1) << "the intro page ends once its panel has played";
  menu_.Open(1);
  menu_.Update();
  EXPECT_EQ(menu_.GetResult(), 0) << "a new page runs";
}

TEST_F(Chapter6MenuTest, APageOutsideTheMenuFailsTheStory) {
  Ready();
  menu_.Open(14);
  ASSERT_EQ(host_.failures.size(), 1u);
  EXPECT_NE(host_.failures[0].find("page 14"), std::string::npos) << host_.failures[0];
}

TEST_F(Chapter6MenuTest, AResumedPageStandsFinished) {
  Ready();
  menu_.Resume(5);
  menu_.Update();
  EXPECT_EQ(menu_.GetResult(), 1);
}

TEST(Chapter6MenuStubTest, WithoutFlashSlotsItAnswersThePickSet) {
  Chapter6Menu menu;
  menu.Load();
  menu.Update();
  EXPECT_EQ(menu.IsLoaded(), 1);
  menu.Open(3);
  menu.SetPick(2);
  menu.Update();
  EXPECT_EQ(menu.GetResult(), 2);
  EXPECT_EQ(menu.GetMenu(), nullptr);
}

}  // namespace
