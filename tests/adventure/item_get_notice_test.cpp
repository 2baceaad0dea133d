// The get notices over recorded flash calls: both kinds' packages and
// parts, the steps from loading to the closing label, input read only after
// the slide-in, "p_new" on a first present, and the mended fault (a flash
// that can never load ends the story instead of holding it).
#include "adventure/item_get_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_pictures.h"
#include "adventure/adv_ui_sound.h"
#include "support/recording_flash_slots.h"

namespace {

struct NoticeSoundLog : AdvUiSound {
  void PlaySe(const char* cue, float) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};

struct NoticePictures : AdvPictures {
  int32_t Request(const char* path) override {
    requests.push_back(path);
    return 0;
  }
  int32_t GetState(int32_t) const override { return state; }
  void ShowOnChild(int32_t, const char*, int32_t, const char* child) override { shown.push_back(child); }
  int32_t state = kLoaded;
  std::vector<std::string> requests, shown;
};

struct NoticeStoryFake : AdvGetNoticeStory {
  int32_t GetPictureNumber(int32_t kind, const char*) const override { return kind == 1 ? 12 : 7; }
  const char16_t* GetName(int32_t, const char*) const override { return u"Brass key"; }
  bool IsItemUnobtained(const char*) const override { return unobtained; }
  void ShowLoading(int32_t on) override { loading.push_back(on); }
  void FailStory(const char* text) override { failures.push_back(text); }
  bool unobtained = true;
  std::vector<int32_t> loading;
  std::vector<std::string> failures;
};

class ItemGetNoticeTest : public ::testing::Test {
 protected:
  // Frames until the notice waits for the player (step 6).
  void RunToWait() {
    for (int i = 0; i < 10 && notice.GetScreen().GetStep() != 6; ++i) notice.Update({});
    ASSERT_EQ(notice.GetScreen().GetStep(), 6);
  }
  RecordingFlashSlots flash;
  NoticePictures pictures;
  NoticeSoundLog sound;
  NoticeStoryFake story;
  ItemGetNotice notice{flash, pictures, sound, story};
};

TEST_F(ItemGetNoticeTest, EachKindLoadsItsPackagesAndFillsItsParts) {
  const struct {
    int32_t kind;
    const char* flash;
    const char* pictures;
    const char* icon;
    const char* new_mark;
  } cases[] = {
      {0, "Load flash/event/m_get_US.ktc 9 -1", "flash/common/program/present/present_icon_007.ktc",
       "SetChildVisible 0 p_present_icon 1", "SetChildVisible 0 p_new 1"},
      {1, "Load flash/event/m_get_kisekae_US.ktc 9 -1", "flash/common/program/kisekae_image/image_012.ktc",
       "SetChildVisible 0 p_kisekae_icon 1", "SetChildVisible 0 p_new 0"},
  };
  for (const auto& c : cases) {
    flash.ClearCalls();
    flash.next_slot = 0;
    pictures.requests.clear();
    notice.Start(c.kind, "item_key", 120000);
    RunToWait();
    EXPECT_TRUE(flash.HasCall(c.flash)) << c.kind;
    EXPECT_EQ(pictures.requests, std::vector<std::string>{c.pictures});
    EXPECT_TRUE(flash.HasCall("SetPriority 0 120000"));
    EXPECT_TRUE(flash.HasCall("SetLayer 0 -1"));
    EXPECT_TRUE(flash.HasCall("ReserveSpriteLabels 0 100"));
    EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_in 1"));
    EXPECT_TRUE(flash.HasCall(c.icon));
    EXPECT_TRUE(flash.HasCall(c.new_mark));
    EXPECT_GE(flash.CountCalls("SetDictionaryText 0"), 1);
    AdvInput decide;
    decide.menu_decide = true;
    notice.Update(decide);
    for (int i = 0; i < 6 && !notice.IsIdle(); ++i) notice.Update({});
    EXPECT_TRUE(notice.IsIdle());
    EXPECT_EQ(notice.IsDone(), 1);
    EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_out 1"));
    EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_stop 1"));
    EXPECT_TRUE(flash.HasCall("Release 0"));
  }
  EXPECT_EQ(sound.cues, (std::vector<std::string>{"Q7_SE_001", "Q7_SE_001"}));
  EXPECT_EQ(story.loading, (std::vector<int32_t>{1, 0, 1, 0}));
}

TEST_F(ItemGetNoticeTest, InputCountsOnlyAfterTheSlideIn) {
  flash.playing.insert(0);
  notice.Start(0, "item_key", 1);
  AdvInput decide;
  decide.menu_decide = true;
  for (int i = 0; i < 8; ++i) notice.Update(decide);
  EXPECT_EQ(notice.GetScreen().GetStep(), 5);
  flash.playing.clear();
  notice.Update({});
  notice.Update({});
  EXPECT_EQ(notice.GetScreen().GetStep(), 6);
  AdvInput cancel;
  cancel.cancel = true;
  notice.Update(cancel);
  EXPECT_EQ(notice.GetScreen().GetStep(), 7);
}

TEST_F(ItemGetNoticeTest, APresentHadBeforeShowsNoNewMark) {
  story.unobtained = false;
  notice.Start(0, "item_key", 1);
  RunToWait();
  EXPECT_FALSE(flash.HasCall("SetChildVisible 0 p_new 1"));
}

TEST_F(ItemGetNoticeTest, APictureStillLoadingHoldsTheNoticeAMissingOneIsLeftOut) {
  pictures.state = AdvPictures::kLoading;
  notice.Start(0, "item_key", 1);
  for (int i = 0; i < 10; ++i) notice.Update({});
  EXPECT_EQ(notice.GetScreen().GetStep(), 2);
  pictures.state = AdvPictures::kMissing;
  RunToWait();
  EXPECT_TRUE(flash.HasCall("SetChildVisible 0 p_present_icon 0"));
}

TEST_F(ItemGetNoticeTest, AFlashThatCanNeverLoadEndsTheStory) {
  flash.failed.insert(0);
  notice.Start(0, "item_key", 1);
  for (int i = 0; i < 8 && !notice.IsIdle(); ++i) notice.Update({});
  EXPECT_TRUE(notice.IsIdle());
  ASSERT_EQ(story.failures.size(), 1u);
  EXPECT_NE(story.failures[0].find("item_key"), std::string::npos);
  EXPECT_EQ(story.loading.back(), 0);
}

TEST_F(ItemGetNoticeTest, NoFlashPlayerToBeHadRecordsTheGainWithoutANotice) {
  flash.refuse_loads = true;
  notice.Start(1, "costume", 1);
  for (int i = 0; i < 6 && !notice.IsIdle(); ++i) notice.Update({});
  EXPECT_TRUE(notice.IsIdle());
  EXPECT_TRUE(story.failures.empty());
}

}  // namespace
