// The date mode's message window over recorded flash calls: its packages
// and their set-up, the window style changed by a label (the event window
// bringing the name plate), the protagonist's labels, the day and night
// pictures, where the text goes, the name plate's pictures from the date
// mode's own set, and a window that cannot load.
#include "adventure/vodeza_message_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "adventure/adv_pictures.h"
#include "kernel/string_hash.h"
#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

namespace {

using W = VodezaMessageWindow;

class DateStory : public AdvMessageStory {
 public:
  void SetAutoMode(int32_t on) override { auto_mode = on; }
  bool IsSkipping() const override { return skipping; }
  void SetMessageWaiting(int32_t on) override { waiting = on; }
  bool IsMessageWaiting() const override { return waiting != 0; }
  bool IsWindowHidden() const override { return hidden != 0; }
  void SetWindowHidden(int32_t on) override { hidden = on; }
  int32_t GetHeroId() const override { return kHero; }
  int32_t GetWindowStyle() const override { return style; }
  int32_t GetTextLanguage() const override { return 1; }
  void FailStory(const char* text) override { failures.push_back(text); }

  static constexpr int32_t kHero = 0;
  int32_t auto_mode = 0, waiting = 0, hidden = 0, style = 0;
  bool skipping = false;
  std::vector<std::string> failures;
};

// Picture packages that load at once, noted as lines.
class DatePictures : public AdvPictures {
 public:
  int32_t Request(const char* path) override {
    calls.push_back(std::string("Request ") + path);
    return next++;
  }
  int32_t RequestEntry(int32_t package, const char* entry) override {
    calls.push_back("RequestEntry " + std::to_string(package) + " " + entry);
    return next++;
  }
  int32_t GetState(int32_t handle) const override { return handle >= 0 ? kLoaded : kMissing; }
  void ShowAsTexture(int32_t handle, int32_t slot, int32_t index) override {
    calls.push_back("ShowAsTexture " + std::to_string(handle) + " " + std::to_string(slot) + " " +
                    std::to_string(index));
  }
  void Release(int32_t handle) override { calls.push_back("Release " + std::to_string(handle)); }
  int32_t next = 100;
  std::vector<std::string> calls;
};

class VodezaMessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.SetServices(&story_, nullptr); }
  void Frame(const AdvInput& input = {}) { window_.Update(input, story_.auto_mode != 0); }
  std::vector<std::string> Labels(int32_t part) const { return flash_.LabelsOn(window_.GetSlot(part)); }
  std::string Last(int32_t part) const {
    const std::vector<std::string> labels = Labels(part);
    return labels.empty() ? "" : labels.back();
  }
  // The window loaded and open with a speaker.
  void Open(int32_t speaker) {
    Frame();
    ASSERT_EQ(window_.SetSpeaker(speaker, speaker), 0);
    for (int32_t n = 0; n < 3; ++n) Frame();  // the picture requested, loaded, applied
    ASSERT_EQ(window_.PlayLabel(W::kConversation, "fl_in"), 1);
  }

  RecordingFlashSlots flash_;
  FakeVodezaHost host_;
  DatePictures pictures_;
  DateStory story_;
  VodezaMessageWindow window_{flash_, host_, pictures_};
};

TEST_F(VodezaMessageWindowTest, LoadsTheDatePackagesAndSetsEachUp) {
  Frame();
  EXPECT_EQ(window_.GetWindowStyle(), 0);
  EXPECT_TRUE(window_.IsLoaded());
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_kaiwa_window.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_window_name_US.ktc 5 -1"));
  EXPECT_TRUE(flash_.HasCall("Load flash/vodeza/vodeza_common_page_US.ktc 5 -1"));
  EXPECT_EQ(flash_.CountCalls("Load flash/adv/adv_event_window.ktc"), 0) << "only the window of the style";
  EXPECT_EQ(pictures_.calls.front(), "Request flash/vodeza/ktcpack/chara_name_US.ktc");
  const int32_t conversation = window_.GetSlot(W::kConversation);
  const int32_t plate = window_.GetSlot(W::kPlate);
  const int32_t icon = window_.GetSlot(W::kPageIcon);
  char line[96];
  std::snprintf(line, sizeof(line), "SetDictionaryText %d #%08x \"\"", conversation, KtStringHash("MESSAGE_VODEZA"));
  for (const std::string& call :
       {"SetPriority " + std::to_string(conversation) + " 2000",
        "ReserveSpriteLabels " + std::to_string(conversation) + " 10",
        "CreateTextDictionary " + std::to_string(conversation) + " 1", std::string(line),
        "SetClipMaskMode " + std::to_string(conversation) + " 1", "SetPriority " + std::to_string(plate) + " 2020",
        "SetPlaySpeed " + std::to_string(plate) + " 16", "SetPriority " + std::to_string(icon) + " 2030",
        "ReserveSpriteLabels " + std::to_string(icon) + " 8"}) {
    EXPECT_TRUE(flash_.HasCall(call)) << call;
  }
  EXPECT_EQ(flash_.CountCalls("SetClipMaskMode " + std::to_string(icon)), 0) << "the page icon keeps its mode";
}

TEST_F(VodezaMessageWindowTest, TheProtagonistsLabelsOpenAndCloseTheWindowAndPlate) {
  struct Case {
    const char* name;
    int32_t speaker;
    const char *window_in, *plate_in, *window_out, *plate_out;
  };
  const Case cases[] = {
      {"the protagonist", DateStory::kHero, "fl_hero_in", "fl_hero_in_1", "fl_hero_out", "fl_hero_out_1"},
      {"somebody else", 7, "fl_nomal_in", "fl_in", "fl_out", "fl_out"},
      {"nobody", W::kNobody, "fl_in", "fl_in", "fl_out", "fl_out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingFlashSlots flash;
    DatePictures pictures;
    VodezaMessageWindow window(flash, host_, pictures);
    window.SetServices(&story_, nullptr);
    window.Update({}, false);
    ASSERT_EQ(window.SetSpeaker(c.speaker, c.speaker), 0);
    for (int32_t n = 0; n < 3; ++n) window.Update({}, false);
    ASSERT_EQ(window.PlayLabel(W::kConversation, "fl_in"), 1);
    EXPECT_EQ(flash.LabelsOn(window.GetSlot(W::kConversation)).back(), c.window_in);
    EXPECT_EQ(flash.LabelsOn(window.GetSlot(W::kPlate)).back(), c.plate_in);
    EXPECT_EQ(window.GetWindowState(), W::kTyping);
    ASSERT_EQ(window.PlayLabel(W::kConversation, "fl_out"), 1);
    EXPECT_EQ(flash.LabelsOn(window.GetSlot(W::kConversation)).back(), c.window_out);
    EXPECT_EQ(flash.LabelsOn(window.GetSlot(W::kPlate)).back(), c.plate_out);
    EXPECT_EQ(window.GetWindowState(), W::kClosing);
    EXPECT_EQ(story_.waiting, 1) << "the story waits for the window to close";
    window.Update({}, false);
    EXPECT_EQ(window.GetWindowState(), W::kClosed);
    EXPECT_EQ(story_.waiting, 0);
    story_.waiting = 0;
  }
}

TEST_F(VodezaMessageWindowTest, AStyleChangeByALabelSwapsToTheEventWindowWhichBringsThePlate) {
  Frame();
  const int32_t conversation = window_.GetSlot(W::kConversation);
  story_.style = 1;
  EXPECT_EQ(window_.PlayLabel(W::kConversation, "fl_in"), 0) << "the event window is still to load";
  EXPECT_EQ(window_.GetWindowStyle(), 1);
  EXPECT_TRUE(flash_.HasCall("Release " + std::to_string(conversation)));
  EXPECT_EQ(window_.GetSlot(W::kConversation), -1);
  EXPECT_EQ(window_.GetNightCache(), -1);
  Frame();
  EXPECT_TRUE(flash_.HasCall("Load flash/adv/adv_event_window.ktc 5 -1"));
  const int32_t event = window_.GetSlot(W::kEvent);
  EXPECT_TRUE(flash_.HasCall("SetPriority " + std::to_string(event) + " 2010"));
  EXPECT_TRUE(flash_.HasCall("SetPlaySpeed " + std::to_string(event) + " 16"));
  ASSERT_EQ(window_.PlayLabel(W::kConversation, "fl_in"), 1);
  EXPECT_EQ(Last(W::kEvent), "fl_in");
  EXPECT_EQ(Last(W::kPlate), "fl_event_in");
  EXPECT_TRUE(window_.IsEventPlateShown());
  ASSERT_EQ(window_.PlayLabel(W::kEvent, "fl_out"), 1);
  EXPECT_EQ(Last(W::kEvent), "fl_out") << "the name as passed, never fl_out_2";
  EXPECT_EQ(Last(W::kPlate), "fl_event_out");
}

TEST_F(VodezaMessageWindowTest, TheTextGoesToTheWindowOfTheStyleAndIsSetAgainWhileTheLineWaits) {
  struct Case {
    int32_t style;
    const char* key;
    int32_t column;
  };
  for (const Case& c : {Case{0, "MESSAGE_VODEZA", 1}, Case{1, "MESSAGE_WHITE", 0}}) {
    SCOPED_TRACE(c.key);
    story_.style = c.style;
    RecordingFlashSlots flash;
    DatePictures pictures;
    VodezaMessageWindow window(flash, host_, pictures);
    window.SetServices(&story_, nullptr);
    window.Update({}, false);
    host_.color_column = -1;
    window.SetMessageText(u"Tea by the canal.", 1024.0f);
    window.SetWaitButton(1);
    window.Update({}, false);
    ASSERT_EQ(window.GetWindowState(), W::kWaiting);
    EXPECT_EQ(host_.color_column, c.column);
    char line[128];
    std::snprintf(line, sizeof(line), "SetDictionaryText %d #%08x \"<CLT=cltNORMAL>Tea by the canal.\"",
                  window.GetSlot(c.style == 0 ? W::kConversation : W::kEvent), KtStringHash(c.key));
    const int32_t before = flash.CountCalls(line);
    EXPECT_GE(before, 1);
    window.Update({}, false);
    window.Update({}, false);
    EXPECT_EQ(flash.CountCalls(line), before + 2) << "once a waiting frame";
  }
}

TEST_F(VodezaMessageWindowTest, AtNightTheConversationWindowAndPageIconShowTheirNightPictures) {
  struct Case {
    int32_t style, night;
    const char *base, *effect;
    int32_t arrow, auto_a;
  };
  const Case cases[] = {
      {0, 0, "name_base_day.png", "ef_day_ef.png", 12, 7},
      {0, 1, "name_base_night.png", "ef_night_ef.png", 13, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.night);
    host_.night = c.night;
    RecordingFlashSlots flash;
    DatePictures pictures;
    VodezaMessageWindow window(flash, host_, pictures);
    window.SetServices(&story_, nullptr);
    window.Update({}, false);
    const int32_t w = window.GetSlot(W::kConversation);
    const int32_t icon = window.GetSlot(W::kPageIcon);
    EXPECT_EQ(window.GetNightCache(), c.night);
    EXPECT_EQ(flash.LastCall("SetChildTextureByName " + std::to_string(w) + " p_name_base "), c.base);
    EXPECT_EQ(flash.LastCall("SetChildTextureByName " + std::to_string(w) + " p_ef_001 "), c.effect);
    EXPECT_EQ(flash.LastCall("SetChildTextureItem " + std::to_string(icon) + " p_pege_yazirusi "),
              std::to_string(icon) + " " + std::to_string(c.arrow));
    EXPECT_EQ(flash.LastCall("SetChildTextureItem " + std::to_string(icon) + " p_auto_a "),
              std::to_string(icon) + " " + std::to_string(c.auto_a));
    EXPECT_EQ(flash.CountCalls("SetChildTextureByName " + std::to_string(w)), W::kNightParts);
  }
  // The event window has no night pictures.
  host_.night = 1;
  story_.style = 1;
  RecordingFlashSlots flash;
  DatePictures pictures;
  VodezaMessageWindow window(flash, host_, pictures);
  window.SetServices(&story_, nullptr);
  window.Update({}, false);
  window.Update({}, false);
  EXPECT_EQ(flash.CountCalls("SetChildTexture"), 0);
}

TEST_F(VodezaMessageWindowTest, TheNamePlateTakesItsPicturesFromTheDateSetAndSwapsWhenItsAnimationEnds) {
  Open(7);
  EXPECT_EQ(window_.GetBufferId(1), 7);
  EXPECT_NE(std::find(pictures_.calls.begin(), pictures_.calls.end(), "RequestEntry 100 chara_name_007.ktc"),
            pictures_.calls.end());
  const int32_t plate = window_.GetSlot(W::kPlate);
  flash_.playing.insert(plate);
  ASSERT_EQ(window_.SetSpeaker(12, 12), 0);
  // The picture loads and is applied: "fl_change" from one name to another.
  for (int32_t n = 0; n < 5 && !window_.IsSwapPending(); ++n) Frame();
  EXPECT_EQ(Last(W::kPlate), "fl_change");
  EXPECT_EQ(Last(W::kConversation), "fl_nomal_wait");
  EXPECT_TRUE(window_.IsSwapPending());
  EXPECT_EQ(window_.SetSpeaker(7, 7), 1) << "busy until the plate's animation has ended";
  flash_.playing.erase(plate);
  Frame();
  EXPECT_FALSE(window_.IsSwapPending());
  EXPECT_EQ(window_.GetBufferId(1), -1) << "the outgoing picture is freed";
  EXPECT_EQ(pictures_.calls.back(), "Release 101");
}

TEST_F(VodezaMessageWindowTest, AWindowThatCannotLoadEndsTheStoryWhenALabelIsAskedOfIt) {
  flash_.refused_paths.insert("flash/vodeza/vodeza_kaiwa_window.ktc");
  Frame();
  EXPECT_TRUE(window_.IsLoaded()) << "nothing is left loading";
  EXPECT_EQ(window_.PlayLabel(W::kConversation, "fl_in"), 1);
  ASSERT_EQ(story_.failures.size(), 1u);
  EXPECT_NE(story_.failures[0].find("vodeza_kaiwa_window"), std::string::npos);
}

}  // namespace
