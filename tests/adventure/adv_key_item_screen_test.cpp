// The key-item use screen over recorded flash calls: loading on the prepare
// request, the opening label by item count, the cursor table (directions and
// the wheel, first row wins), refusing a wrong item and accepting the
// expected one (removed from the story's list), the pictures by item id, the
// window looks, and the mended faults (a count above 4, an item not held).
#include "adventure/adv_key_item_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adventure/adv_pictures.h"
#include "adventure/adv_ui_sound.h"
#include "support/recording_flash_slots.h"

namespace {

struct KeyItemSoundLog : AdvUiSound {
  void PlaySe(const char* cue, float) override { cues.push_back(cue); }
  std::vector<std::string> cues;
};

struct KeyItemPictures : AdvPictures {
  int32_t Request(const char* path) override {
    requests.push_back(path);
    return static_cast<int32_t>(requests.size()) - 1;
  }
  int32_t GetState(int32_t) const override { return kLoaded; }
  void ShowOnChild(int32_t, const char* entry, int32_t, const char* child) override {
    shown.push_back(std::string(child) + "=" + entry);
  }
  std::vector<std::string> requests, shown;
};

struct KeyItemStoryFake : AdvKeyItemStory {
  int32_t GetMode() const override { return mode; }
  bool IsEnabled() const override { return true; }
  int32_t GetChapter() const override { return chapter; }
  int32_t GetCount() const override { return static_cast<int32_t>(items.size()); }
  int32_t GetItem(int32_t i) const override { return i < GetCount() ? items[i] : 0; }
  void RemoveItem(int32_t item) override {
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] != item) continue;
      items.erase(items.begin() + static_cast<long>(i));
      return;
    }
  }
  void ClearWait() override { waits_cleared++; }
  int32_t GetWindowLook() const override { return look; }
  const char16_t* GetGuideText(int32_t) const override { return u"guide"; }
  void FailStory(const char* text) override { failures.push_back(text); }
  int32_t mode = 1, chapter = 2, look = 0, waits_cleared = 0;
  std::vector<int32_t> items;
  std::vector<std::string> failures;
};

class KeyItemScreenTest : public ::testing::Test {
 protected:
  // Prepared and loaded, then asked to choose `expected`.
  void Open(std::vector<int32_t> items, int32_t expected) {
    story.items = std::move(items);
    flash.next_slot = 0;
    screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);
    screen.Update({});
    screen.Update({});
    ASSERT_EQ(screen.GetLoadState(0), AdvKeyItemScreen::kIdle);
    flash.ClearCalls();
    screen.DoRequest(AdvKeyItemScreen::kChoose, expected);
  }
  std::string LastLabel() const {
    std::string last;
    for (const std::string& call : flash.Calls())
      if (call.rfind("GotoLabelName", 0) == 0) last = call;
    return last;
  }
  RecordingFlashSlots flash;
  KeyItemPictures pictures;
  KeyItemSoundLog sound;
  KeyItemStoryFake story;
  AdvKeyItemScreen screen{flash, pictures, sound, story};
};

TEST_F(KeyItemScreenTest, PrepareLoadsTheFlashAndTheChaptersPictures) {
  story.items = {0};
  story.chapter = 4;
  screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);
  screen.Update({});
  EXPECT_FALSE(screen.IsLoaded());
  screen.Update({});
  EXPECT_TRUE(screen.IsLoaded());
  EXPECT_TRUE(flash.HasCall("Load flash/adv/adv_item.ktc 5 -1"));
  EXPECT_EQ(pictures.requests, std::vector<std::string>{"flash/adv/ktcpack/key_04.ktc"});
  EXPECT_TRUE(flash.HasCall("SetPriority 0 1500"));
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_in 1"));
}

TEST_F(KeyItemScreenTest, NothingHappensWithoutItemsModeOrAChapterOfItsOwn) {
  screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);  // no items
  story.items = {1};
  story.mode = 0;
  screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);
  story.mode = 1;
  story.chapter = 1;
  screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);
  screen.Update({});
  EXPECT_TRUE(flash.Calls().empty());
}

TEST_F(KeyItemScreenTest, OpeningLabelByCountAndTheClampAboveFour) {
  const struct {
    std::vector<int32_t> items;
    const char* label;
    int32_t count;
  } cases[] = {
      {{5}, "fl_use_in_single", 1},
      {{5, 6}, "fl_use_in2", 2},
      {{5, 6, 7}, "fl_use_in_tri", 3},
      {{5, 6, 7, 8}, "fl_use_in", 4},
      {{5, 6, 7, 8, 9, 10}, "fl_use_in", 4},  // clamped: it shifted past the list
  };
  for (const auto& c : cases) {
    screen.Release();
    Open(c.items, 5);
    EXPECT_EQ(LastLabel(), std::string("GotoLabelName 0 ") + c.label + " 1") << c.label;
    EXPECT_EQ(screen.GetItemCount(), c.count);
    EXPECT_EQ(screen.GetCursor(), 0);
  }
}

// Moves from the cursor by one frame's input: l r u d, < wheel up, > wheel down.
TEST_F(KeyItemScreenTest, CursorTableFirstRowWins) {
  const struct {
    int32_t count, from;
    const char* input;
    int32_t to;
    const char* label;
  } cases[] = {
      {2, 0, "l", 1, "fl_use_wait_2_001"},   {2, 0, "<", 1, "fl_use_wait_2_001"},
      {2, 1, "r", 0, "fl_use_wait_2_000"},   {2, 1, ">", 0, "fl_use_wait_2_000"},
      {3, 0, "u", 2, "fl_use_wait_tri_002"}, {3, 1, "<", 2, "fl_use_wait_tri_002"},
      {3, 0, ">", 2, "fl_use_wait_tri_002"}, {3, 0, "<", 1, "fl_use_wait_tri_001"},
      {3, 2, ">", 1, "fl_use_wait_tri_001"}, {3, 2, "<", 0, "fl_use_wait_tri_000"},
      {3, 1, ">", 0, "fl_use_wait_tri_000"}, {3, 0, "u<", 1, "fl_use_wait_tri_001"},
      {4, 0, "u", 3, "fl_use_wait_003"},     {4, 1, "<", 3, "fl_use_wait_003"},
      {4, 3, "d", 0, "fl_use_wait_000"},     {4, 2, "<", 0, "fl_use_wait_000"},
      {4, 0, "<", 1, "fl_use_wait_001"},     {4, 3, ">", 1, "fl_use_wait_001"},
      {4, 0, "r", 2, "fl_use_wait_002"},     {4, 3, "<", 2, "fl_use_wait_002"},
  };
  for (const auto& c : cases) {
    screen.Release();
    std::vector<int32_t> items = {0, 1, 2, 3};
    items.resize(static_cast<size_t>(c.count));
    Open(items, 0);
    AdvInput input;
    for (char k : std::string(c.input)) {
      input.left |= k == 'l';
      input.right |= k == 'r';
      input.up |= k == 'u';
      input.down |= k == 'd';
      if (k == '<') input.wheel = 1;
      if (k == '>') input.wheel = -1;
    }
    // The wheel up walks every cursor of the count, so it brings any start.
    for (int32_t guard = 0; screen.GetCursor() != c.from && guard < 4; ++guard) {
      AdvInput wheel;
      wheel.wheel = 1;
      screen.Update(wheel);
    }
    ASSERT_EQ(screen.GetCursor(), c.from) << c.count << c.input;
    sound.cues.clear();
    flash.ClearCalls();
    screen.Update(input);
    EXPECT_EQ(screen.GetCursor(), c.to) << c.count << " " << c.from << " " << c.input;
    EXPECT_EQ(LastLabel(), std::string("GotoLabelName 0 ") + c.label + " 1") << c.count << c.input;
    EXPECT_EQ(sound.cues, std::vector<std::string>{"Q7_SE_005"});
  }
}

TEST_F(KeyItemScreenTest, AWrongItemIsRefusedTheExpectedOneIsTakenOutOfTheList) {
  Open({4, 9, 2}, 9);
  AdvInput decide;
  decide.menu_decide = true;
  screen.Update(decide);  // cursor 0 holds item 4
  EXPECT_EQ(LastLabel(), "GotoLabelName 0 fl_use_ng_tri_000 1");
  EXPECT_EQ(sound.cues, std::vector<std::string>{"Q7_SE_014"});
  EXPECT_EQ(screen.GetLoadState(0), AdvKeyItemScreen::kChoosing);
  AdvInput left;
  left.left = true;
  screen.Update(left);
  ASSERT_EQ(screen.GetCursor(), 1);
  flash.playing.insert(0);  // the accept animation runs
  screen.Update(decide);
  EXPECT_EQ(LastLabel(), "GotoLabelName 0 fl_use_ok_tri_001 1");
  EXPECT_EQ(screen.GetLoadState(0), AdvKeyItemScreen::kAccepted);
  screen.Update({});
  EXPECT_EQ(story.items.size(), 3u);
  flash.playing.clear();
  screen.Update({});
  EXPECT_EQ(story.items, (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(screen.GetItemCount(), 2);
  EXPECT_EQ(story.waits_cleared, 1);
  EXPECT_EQ(screen.GetLoadState(0), AdvKeyItemScreen::kIdle);
}

TEST_F(KeyItemScreenTest, OneItemIsAcceptedAtOnce) {
  Open({3}, 3);
  AdvInput decide;
  decide.menu_decide = true;
  screen.Update(decide);
  EXPECT_EQ(LastLabel(), "GotoLabelName 0 fl_use_ok_single 1");
  EXPECT_EQ(sound.cues, std::vector<std::string>{"Q7_SE_001"});
  screen.Update({});
  EXPECT_TRUE(story.items.empty());
}

TEST_F(KeyItemScreenTest, AnExpectedItemNotHeldEndsTheStory) {
  Open({1, 2}, 7);
  EXPECT_EQ(story.failures.size(), 1u);
  EXPECT_NE(screen.GetLoadState(0), AdvKeyItemScreen::kChoosing);
}

TEST_F(KeyItemScreenTest, AFlashThatNeverLoadsEndsTheStory) {
  story.items = {1};
  flash.failed.insert(0);
  screen.DoRequest(AdvKeyItemScreen::kPrepare, 0);
  screen.Update({});
  screen.Update({});
  EXPECT_EQ(story.failures.size(), 1u);
}

TEST_F(KeyItemScreenTest, ChosenBeforeLoadedWaitsForTheFlash) {
  story.items = {1, 2};
  screen.DoRequest(AdvKeyItemScreen::kChoose, 2);
  screen.Update({});
  screen.Update({});
  EXPECT_EQ(screen.GetLoadState(0), AdvKeyItemScreen::kChoosing);
  EXPECT_TRUE(flash.HasCall("GotoLabelName 0 fl_use_in2 1"));
  // Never prepared: the chapter's pictures come with the flash, and show.
  EXPECT_EQ(pictures.requests, std::vector<std::string>{"flash/adv/ktcpack/key_02.ktc"});
  screen.Update({});
  EXPECT_NE(std::find(pictures.shown.begin(), pictures.shown.end(), "p_itemicon_001=key_2_2.srd"), pictures.shown.end());
}

TEST_F(KeyItemScreenTest, PicturesByItemIdPartsByCountGuideAndLook) {
  Open({6, 1}, 6);
  story.look = 1;
  pictures.shown.clear();
  screen.Update({});
  EXPECT_EQ(pictures.shown,
            (std::vector<std::string>{"p_itemicon_000=key_2_2.srd", "p_itemicon_001=key_2_1.srd"}));
  EXPECT_TRUE(flash.HasCall("SetChildVisible 0 p_item_001 1"));
  EXPECT_TRUE(flash.HasCall("SetChildVisible 0 p_item_002 0"));
  EXPECT_EQ(flash.CountCalls("SetDictionaryText 0"), 1);
  const char* look1[] = {"SetTextureItem 0 3 1", "SetTextureItem 0 6 4", "SetTextureItem 0 9 9",
                         "SetTextureItem 0 10 10"};
  for (const char* line : look1) EXPECT_TRUE(flash.HasCall(line)) << line;
  flash.ClearCalls();
  story.look = 7;
  screen.Update({});
  EXPECT_TRUE(flash.HasCall("SetTextureItem 0 3 0"));
  EXPECT_EQ(flash.CountCalls("SetTextureItem"), 4);
}

}  // namespace
