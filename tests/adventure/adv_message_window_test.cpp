// The message window against a recording story and sound, without a flash
// manager (state only): typing by text speed and language, colour tags,
// lines cut to what the shown text holds, the auto waits and the voice,
// hold-to-skip, hide and show, the name plate's change labels and the
// window looks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/adv_message_window.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/timer.h"
#include "kernel/window_command_poster.h"
#include "shell/language_selection.h"
#include "support/holding_poster.h"
#include "support/log_capture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace adv_message_window_test {

namespace {

class RecordingStory : public AdvMessageStory {
 public:
  void SetAutoMode(int32_t on) override { auto_mode = on; }
  bool IsSkipping() const override { return skipping; }
  void SetMessageWaiting(int32_t on) override { waiting = on; }
  bool IsMessageWaiting() const override { return waiting != 0; }
  bool IsWindowHidden() const override { return hidden != 0; }
  void SetWindowHidden(int32_t on) override { hidden = on; }
  int32_t GetTextSpeed() const override { return text_speed; }
  int32_t GetTextLanguage() const override { return language; }
  int32_t GetHeroId() const override { return hero; }
  int32_t GetWindowStyle() const override { return style; }
  bool IsWindowLowered() const override { return lowered; }
  const char* GetLineVoice() const override { return "V_TEST"; }
  void SetMessageShown(int32_t on) override { shown = on; }
  void FailStory(const char* text) override { failures.push_back(text); }

  int32_t auto_mode = 0, waiting = 0, hidden = 0, shown = 0, style = 0;
  bool skipping = false, lowered = false;
  int32_t text_speed = 8, language = kTextLanguageJp, hero = 0;
  std::vector<std::string> failures;
};

class RecordingSound : public AdvMessageSound {
 public:
  void PlaySe(const char* cue, float) override { se.push_back(cue); }
  bool IsVoicePlaying(const char* cue) const override { return voice_frames > 0 && std::string(cue) == "V_TEST"; }
  std::vector<std::string> se;
  int32_t voice_frames = 0;
};

class AdvMessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { window_.SetServices(&story_, &sound_); }
  void Frame(const AdvInput& input = {}) {
    window_.Update(input, story_.auto_mode != 0);
    if (sound_.voice_frames > 0) --sound_.voice_frames;
  }
  std::u16string Shown() const { return std::u16string(window_.GetDictionaryText()).substr(15); }
  // Frames from now until the waiting line advances (-1: not within `limit`).
  int32_t FramesToAdvance(int32_t limit = 1000) {
    for (int32_t n = 1; n <= limit; ++n) {
      Frame();
      if (window_.GetWindowState() == AdvMessageWindow::kAdvancing) return n;
    }
    return -1;
  }

  RecordingStory story_;
  RecordingSound sound_;
  AdvMessageWindow window_;
};

AdvInput Decide() {
  AdvInput input;
  input.decide = true;
  return input;
}
AdvInput Held() {
  AdvInput input;
  input.decide_held = true;
  return input;
}

TEST_F(AdvMessageWindowTest, TypingFollowsTheSpeedOptionAndLanguageWithTheFractionCarried) {
  struct Case {
    const char* name;
    int32_t option, language;
    float speed;
    std::vector<int32_t> positions;  // after SetMessageText, then frame by frame; -1 not checked
  };
  const std::u16string line(40, u'x');
  const Case cases[] = {
      {"option 8: eight units a frame", 8, kTextLanguageJp, 2.0f, {8, 16, 24, 32, 40}},
      {"English runs twice as fast", 8, kTextLanguageUs, 2.0f, {16, 32, 40}},
      {"option 1: 0.6 a frame, carried", 1, kTextLanguageJp, 2.0f, {0, 1, 1, 2, -1, 3, 4, -1, 5}},
      {"option 0 is clamped to 1", 0, kTextLanguageJp, 2.0f, {0, 1, 1, 2}},
      {"option 12 is clamped to 10", 12, kTextLanguageJp, 1.0f, {20, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    story_.text_speed = c.option;
    story_.language = c.language;
    window_.SetMessageText(line.c_str(), c.speed);
    for (size_t i = 0; i < c.positions.size(); ++i) {
      if (i > 0) Frame();
      if (c.positions[i] >= 0) {
        EXPECT_EQ(Shown().size(), size_t(c.positions[i])) << "frame " << i;
      }
    }
  }
}

TEST_F(AdvMessageWindowTest, TagsComeWholeColourTagsFreeAndAnUnclosedTagStopsAtTheEnd) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> frames;  // at one unit a frame
    int32_t typed_units;
  };
  const Case cases[] = {
      {u"<CLT=cltSTRONG>abc<CLT=cltNORMAL>",
       {u"<CLT=cltSTRONG>a", u"<CLT=cltSTRONG>ab", u"<CLT=cltSTRONG>abc", u"<CLT=cltSTRONG>abc<CLT=cltNORMAL>"},
       3},
      {u"<X>ab", {u"<X>", u"<X>a", u"<X>ab"}, 2},
      {u"ab<CL", {u"a", u"ab", u"ab<CL", u"ab<CL"}, 2},
  };
  story_.text_speed = 6;  // factor 1
  story_.auto_mode = 1;   // so the wait tells the typed units: units x 4 + 120
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frames.back().begin(), c.frames.back().end()));
    window_.ClearText();
    window_.SetMessageText(c.line, 1.0f);
    window_.SetWaitButton(1);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      if (i > 0) Frame();
      EXPECT_EQ(Shown(), c.frames[i]) << "frame " << i;
    }
    Frame();
    EXPECT_TRUE(window_.IsTextComplete());
    EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
    EXPECT_EQ(window_.GetAutoWait(), c.typed_units * 4 + 120);
    window_.Reset();
  }
  // "<CLT=cltNORMAL>" comes first whatever the line ends in.
  EXPECT_EQ(std::u16string(window_.GetDictionaryText()), u"<CLT=cltNORMAL>");
}

TEST_F(AdvMessageWindowTest, ALineLongerThanTheShownTextHoldsIsCutAndLogged) {
  const std::u16string line(600, u'y');
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { window_.SetMessageText(line.c_str(), 1024.0f); });
  EXPECT_NE(log.find("longer than 496"), std::string::npos) << log;
  EXPECT_EQ(std::u16string(window_.GetText()), line.substr(0, 496));
  EXPECT_EQ(Shown(), line.substr(0, 496));
}

TEST_F(AdvMessageWindowTest, AutoModeWaitsByLengthAndLanguageAndAVoiceShortensTheWait) {
  struct Case {
    const char* name;
    int32_t language;
    bool auto_at_completion;
    int32_t voice_frames;
    int32_t frames;  // from the completion to the advance
  };
  const Case cases[] = {
      {"ten units in Japanese", kTextLanguageJp, true, 0, 160},
      {"ten units in English", kTextLanguageUs, true, 0, 140},
      {"auto turned on while waiting", kTextLanguageJp, false, 0, 120},
      {"a voice of 150 frames: the wait shrinks to 60 after it", kTextLanguageJp, true, 150, 150 + 60},
      {"a short voice takes its frames off the wait", kTextLanguageJp, true, 30, 30 + 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    story_.language = c.language;
    story_.auto_mode = c.auto_at_completion ? 1 : 0;
    window_.Reset();
    window_.SetMessageText(u"0123456789", 1024.0f);
    window_.SetWaitButton(1);
    Frame();
    ASSERT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
    sound_.voice_frames = c.voice_frames;
    int32_t frames = 0;
    if (!c.auto_at_completion) {
      AdvInput toggle;
      toggle.auto_trigger = true;
      Frame(toggle);  // counts as the first frame of the wait
      EXPECT_EQ(story_.auto_mode, 1);
      frames = 1;
    }
    EXPECT_EQ(frames + FramesToAdvance(), c.frames);
    EXPECT_TRUE(sound_.se.empty()) << "the automatic advance plays no decide sound";
    Frame();
    EXPECT_TRUE(window_.TakeMessageDone());
  }
}

TEST_F(AdvMessageWindowTest, HoldingDecideSkipsAndOnlyAFreshPressSounds) {
  story_.text_speed = 1;
  window_.SetMessageText(u"A long line that types slowly.", 2.0f);
  window_.SetWaitButton(1);
  story_.waiting = 1;
  for (int32_t n = 1; n < AdvMessageWindow::kHoldFrames; ++n) Frame(Held());
  EXPECT_FALSE(window_.IsTextComplete());
  Frame(Held());
  EXPECT_TRUE(window_.IsTextComplete()) << "the twelfth held frame shows the rest";
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
  EXPECT_EQ(window_.GetDecideHeldFrames(), 0) << "the count restarts when the line waits";
  for (int32_t n = 1; n < AdvMessageWindow::kHoldFrames; ++n) Frame(Held());
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
  Frame(Held());
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kAdvancing);
  EXPECT_STREQ(window_.GetFlash(AdvMessageWindow::kPageIcon).GetLabel(), "fl_ok");
  EXPECT_TRUE(sound_.se.empty());
  Frame();
  EXPECT_EQ(story_.waiting, 0);
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kTyping);

  // A press in auto mode sounds but plays no "fl_ok".
  story_.auto_mode = 1;
  window_.SetMessageText(u"Short.", 1024.0f);
  window_.SetWaitButton(1);
  Frame();
  Frame(Decide());
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kAdvancing);
  EXPECT_EQ(sound_.se, std::vector<std::string>{AdvMessageWindow::kAdvanceSe});
  EXPECT_STRNE(window_.GetFlash(AdvMessageWindow::kPageIcon).GetLabel(), "fl_ok");
}

TEST_F(AdvMessageWindowTest, AHiddenWindowNeitherAdvancesNorCountsAndShowingTakesItsFrame) {
  story_.auto_mode = 1;
  window_.SetMessageText(u"Hidden.", 1024.0f);
  window_.SetWaitButton(1);
  Frame();
  AdvInput hide;
  hide.hide_ui = true;
  Frame(hide);
  EXPECT_EQ(story_.hidden, 1);
  for (int32_t n = 0; n < 300; ++n) Frame(Decide());
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
  EXPECT_EQ(window_.GetAutoFrames(), 0);
  AdvInput show;
  show.show_ui = true;
  show.decide = true;
  Frame(show);
  EXPECT_EQ(story_.hidden, 0);
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting) << "the show frame does nothing more";
  Frame(Decide());
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kAdvancing);
}

TEST_F(AdvMessageWindowTest, TheNamePlateChangesByTheTwelveRows) {
  struct Row {
    bool hero;
    int32_t plate, previous;
    bool previous_hero;
    const char* window;
    const char* plate_label;
  };
  const Row rows[] = {
      {true, 998, 998, false, nullptr, nullptr},
      {true, 998, 5, true, "fl_hero_base_out", "fl_hero_out_1"},
      {true, 998, 5, false, "fl_nomal_base_out", "fl_out"},
      {true, 0, -1, false, "fl_hero_base_in", "fl_hero_in_2"},
      {true, 0, 5, true, "fl_hero_wait", "fl_hero_wait"},
      {true, 0, 5, false, "fl_nomal_hero", "fl_hero_in_2"},
      {false, 998, -1, true, nullptr, nullptr},
      {false, 998, 5, true, "fl_hero_base_out", "fl_hero_out_1"},
      {false, 998, 5, false, "fl_nomal_base_out", "fl_out"},
      {false, 5, 998, false, "fl_nomal_base_in", "fl_in"},
      {false, 5, 0, true, "fl_hero_nomal", "fl_hero_out_2"},
      {false, 5, 6, false, "fl_nomal_wait", "fl_change"},
  };
  for (const Row& r : rows) {
    const AdvNamePlate::Labels labels = AdvNamePlate::ChangeLabels(r.hero, r.plate, r.previous, r.previous_hero);
    EXPECT_STREQ(labels.window, r.window);
    EXPECT_STREQ(labels.plate, r.plate_label);
  }
}

TEST_F(AdvMessageWindowTest, SpeakerChangesPlayTheirLabelsAndReuseTheHeldPicture) {
  story_.hero = 0;
  struct Step {
    int32_t plate, speaker;
    const char* window;  // the window's label after the change
    const char* plate_label;
    int32_t loads;  // name-picture loads so far
  };
  ASSERT_EQ(window_.SetSpeaker(15, 15), 0);
  window_.SetMessageText(u"First.", 1024.0f);  // opens the window: "fl_nomal_in"
  Frame();
  EXPECT_STREQ(window_.GetFlash(AdvMessageWindow::kConversation).GetLabel(), "fl_nomal_in");
  const Step steps[] = {
      {0, 0, "fl_nomal_hero", "fl_hero_in_2", 2},
      {15, 15, "fl_hero_nomal", "fl_hero_out_2", 3},  // the swap freed 15: loaded again
      {998, 998, "fl_nomal_base_out", "fl_out", 4},
      {999, 7, "fl_nomal_base_in", "fl_in", 5},       // 999 speaks as 1, never the hero's look
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.plate);
    ASSERT_EQ(window_.SetSpeaker(s.plate, s.speaker), 0) << "without pictures to load the plate is in place at once";
    EXPECT_STREQ(window_.GetFlash(AdvMessageWindow::kConversation).GetLabel(), s.window);
    EXPECT_STREQ(window_.GetFlash(AdvMessageWindow::kPlate).GetLabel(), s.plate_label);
    EXPECT_EQ(window_.GetNamePlate().GetLoadCount(), s.loads);
    EXPECT_TRUE(window_.GetNamePlate().IsSwapPending());
    Frame();  // the swap ends with the animation
    EXPECT_FALSE(window_.GetNamePlate().IsSwapPending());
    EXPECT_EQ(window_.GetNamePlate().GetBufferId(window_.GetNamePlate().GetCurrent() ^ 1), -1)
        << "the outgoing picture is freed";
  }
  EXPECT_EQ(window_.GetNamePlate().GetSpeaker(), 1);
  EXPECT_EQ(window_.SetSpeaker(999, 7), 0) << "the same plate again changes nothing";
  EXPECT_FALSE(window_.GetNamePlate().IsSwapPending());

  // While the window is not shown nothing is freed: going back reuses the picture held.
  AdvMessageWindow closed;
  closed.SetServices(&story_, &sound_);
  for (int32_t plate : {15, 0, 15}) ASSERT_EQ(closed.SetSpeaker(plate, plate), 0);
  EXPECT_EQ(closed.GetNamePlate().GetLoadCount(), 2);
  EXPECT_FALSE(closed.GetNamePlate().IsSwapPending());
}

// The plate and the page icon are drawn for the conversation window; over
// either window the plate stands on the frame's top edge above the line (not
// over its first letters) and the icon inside the frame.
TEST(AdvMessageLayoutPlaces, ThePlateStandsAboveTheLineAndTheIconInsideEitherWindow) {
  struct Case {
    int32_t style;
    bool lowered;
    float plate_x, plate_y, icon_x, icon_y;
  };
  const Case cases[] = {
      {0, false, 0, 0, 0, 0},        // where the packages draw them
      {1, false, 200, -60, -200, -60},  // the event window: narrower and higher
      {0, true, 0, 400, 0, 0},       // lowered: the plate goes down with the window
      {1, true, 200, 340, -200, -60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << (c.lowered ? " lowered" : ""));
    const AdvMessageLayout layout = AdvMessageLayout::For(c.style, c.lowered, true, true);
    EXPECT_EQ(layout.plate_x, c.plate_x);
    EXPECT_EQ(layout.plate_y, c.plate_y);
    EXPECT_EQ(layout.icon_x, c.icon_x);
    EXPECT_EQ(layout.icon_y, c.icon_y);
    EXPECT_EQ(layout.window_y, c.lowered ? AdvMessageLayout::kLoweredY : 0.0f);
    if (c.lowered) continue;
    const AdvMessageRect& frame = AdvMessageLayout::Frame(c.style);
    const AdvMessageRect plate = layout.PlateRect();
    EXPECT_FALSE(plate.Overlaps(AdvMessageLayout::Text(c.style))) << "the plate hides the line's first letters";
    EXPECT_GE(plate.left, frame.left);
    EXPECT_LE(plate.right, frame.right);
    EXPECT_TRUE(plate.top < frame.top && plate.bottom > frame.top) << "the plate stands on the frame's top edge";
    EXPECT_TRUE(frame.Contains(layout.IconRect())) << "the page icon is outside the window";
  }
  // The plate is drawn only with the window in and a name up.
  for (int32_t style : {0, 1}) {
    EXPECT_TRUE(AdvMessageLayout::For(style, false, true, true).plate_shown);
    EXPECT_FALSE(AdvMessageLayout::For(style, false, false, true).plate_shown) << "before the window is in";
    EXPECT_FALSE(AdvMessageLayout::For(style, false, true, false).plate_shown) << "a line without a speaker";
  }
}

// The window places its plate and icon by its style and shows the plate only
// for a speaker's line: narration (998), the first or after a name, has none.
TEST_F(AdvMessageWindowTest, ThePlateShowsForASpeakerAndNotForNarrationInEitherWindow) {
  for (int32_t style : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "style " << style);
    story_.style = style;
    AdvMessageWindow window;
    window.SetServices(&story_, &sound_);
    ASSERT_EQ(window.SetSpeaker(AdvNamePlate::kNobody, AdvNamePlate::kNobody), 0);
    window.SetMessageText(u"The kettle falls silent.", 1024.0f);
    window.Update(AdvInput{}, false);
    EXPECT_EQ(window.GetWindowStyle(), style);
    EXPECT_FALSE(window.GetLayout().plate_shown) << "narration as the window's first line";
    const AdvMessageLayout expected = AdvMessageLayout::For(style, false, true, true);
    EXPECT_EQ(window.GetLayout().plate_x, expected.plate_x);
    EXPECT_EQ(window.GetLayout().plate_y, expected.plate_y);
    EXPECT_EQ(window.GetLayout().icon_x, expected.icon_x);
    EXPECT_EQ(window.GetLayout().icon_y, expected.icon_y);

    ASSERT_EQ(window.SetSpeaker(15, 15), 0);
    window.SetMessageText(u"Someone left in a hurry.", 1024.0f);
    window.Update(AdvInput{}, false);
    EXPECT_TRUE(window.GetLayout().plate_shown) << "a speaker's line";

    // Narration keeps the plate's character (the one on stage), nobody speaking.
    ASSERT_EQ(window.SetSpeaker(15, AdvNamePlate::kNobody), 0);
    window.SetMessageText(u"The dormitory corridor is quiet.", 1024.0f);
    window.Update(AdvInput{}, false);
    EXPECT_TRUE(window.GetNamePlate().ShowsName());
    EXPECT_FALSE(window.GetLayout().plate_shown) << "narration with a character on stage";

    ASSERT_EQ(window.SetSpeaker(15, 15), 0);
    window.Update(AdvInput{}, false);
    ASSERT_TRUE(window.GetLayout().plate_shown);
    ASSERT_EQ(window.SetSpeaker(AdvNamePlate::kNobody, AdvNamePlate::kNobody), 0);
    window.SetMessageText(u"A notice board.", 1024.0f);
    EXPECT_TRUE(window.GetNamePlate().ShowsName()) << "the name stays up while the plate hands over";
    window.Update(AdvInput{}, false);
    EXPECT_FALSE(window.GetLayout().plate_shown) << "narration after a name";
  }
}

TEST(AdvMessageWindowLook, EachLookCopiesItsTexturesAndAnUnknownLookTakesTextureZero) {
  struct Case {
    int32_t look;
    int32_t window[AdvMessageWindow::kWindowLookSlots];
    int32_t page[AdvMessageWindow::kPageLookSlots];
  };
  const Case cases[] = {
      {0, {5, 12, 19, 13, 14, 1}, {1, 4, 7, 10}},
      {1, {6, 15, 20, 16, 17, 0}, {0, 3, 6, 9}},
      {2, {4, 9, 18, 10, 11, 2}, {2, 5, 8, 11}},
      {3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
      {-1, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < AdvMessageWindow::kWindowLookSlots; ++i)
      EXPECT_EQ(AdvMessageWindow::WindowLookTexture(c.look, i), c.window[i]) << c.look << " " << i;
    for (int32_t i = 0; i < AdvMessageWindow::kPageLookSlots; ++i)
      EXPECT_EQ(AdvMessageWindow::PageLookTexture(c.look, i), c.page[i]) << c.look << " " << i;
  }
}

}  // namespace

namespace {

// The window over a flash manager whose loads are asked for and never run (no
// window thread builds anything): its packages stay loading for as long as a
// test likes.
class FlashManagerUp {
 public:
  FlashManagerUp() {
    KtSetWindowCommandPoster(&poster_);
    flash_ = GameFlashManager::Create();
  }
  ~FlashManagerUp() {
    GameFlashManager::Destroy();
    KtSetWindowCommandPoster(nullptr);
  }
  GameFlashManager* flash() const { return flash_; }

 private:
  q7test::HoldingPoster poster_;
  GameFlashManager* flash_ = nullptr;
};

class AdvMessageWindowFaults : public ::testing::Test {
 protected:
  void SetUp() override { window_.SetServices(&story_, &sound_); }

  FlashManagerUp flash_up_;  // made first, ended last: the window gives its slots back to it
  RecordingStory story_;
  RecordingSound sound_;
  AdvMessageWindow window_;
};

// With the flash manager up but no slot left for the window's package, the
// story is ended with a line naming the package instead of waiting for ever.
TEST_F(AdvMessageWindowFaults, AWindowWithoutASlotEndsTheStory) {
  GameFlashManager* flash = flash_up_.flash();
  while (flash->FindFreeSlot() >= 0) ASSERT_GE(flash->Load("flash/filler.ktc", 5, -1), 0);
  window_.Update(AdvInput{}, false);
  EXPECT_EQ(window_.PlayLabel(AdvMessageWindow::kConversation, "fl_in"), 1) << "not held";
  ASSERT_EQ(story_.failures.size(), 1u);
  EXPECT_NE(story_.failures[0].find("flash/adv/adv_kaiwa_window.ktc"), std::string::npos) << story_.failures[0];
  EXPECT_EQ(window_.PlayLabel(AdvMessageWindow::kConversation, "fl_out"), 1);
  EXPECT_EQ(story_.failures.size(), 1u) << "reported once";
}

// A machine slow to load: the window's packages are still loading when its
// line comes and when the story closes it (free exploration starting, the
// scene ending: both ask once). The close is taken, the window ends closed
// and not shown, and no opening is left for the load's end to play (it showed
// the window again, empty, over what came next).
TEST_F(AdvMessageWindowFaults, ACloseAskedWhileThePackagesLoadIsNotLostToTheLoad) {
  window_.Update(AdvInput{}, false);  // the packages are asked for
  window_.SetMessageText(u"Have a look around.", 1024.0f);
  window_.SetWaitButton(1);
  story_.waiting = 1;
  for (int i = 0; i < 3; ++i) window_.Update(AdvInput{}, false);
  const AdvFlashScreen& conversation = window_.GetFlash(AdvMessageWindow::kConversation);
  ASSERT_FALSE(conversation.IsLoaded());
  ASSERT_TRUE(window_.IsOpen());
  ASSERT_TRUE(conversation.IsLabelPending()) << "the opening waits for the load";

  EXPECT_EQ(window_.PlayLabel(AdvMessageWindow::kConversation, "fl_out"), 1) << "taken, not to be asked again";
  window_.Update(AdvInput{}, false);
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kClosed);
  EXPECT_EQ(window_.IsWindowShown(), 0);
  EXPECT_EQ(story_.waiting, 0) << "the story is not held by a close it cannot see";
  EXPECT_EQ(story_.shown, 0);
  for (int32_t part = 0; part < AdvMessageWindow::kParts; ++part) {
    EXPECT_FALSE(window_.GetFlash(part).IsLabelPending()) << "part " << part << " would play on at its load";
  }
  EXPECT_EQ(window_.PlayLabel(AdvMessageWindow::kConversation, "fl_out"), 1) << "closed: nothing more to do";
  EXPECT_EQ(window_.GetWindowState(), AdvMessageWindow::kClosed);

  // The next line opens it again, as its load ends.
  window_.SetMessageText(u"The laundry room door.", 1024.0f);
  EXPECT_TRUE(window_.IsOpen());
  EXPECT_TRUE(conversation.IsLabelPending());
  EXPECT_STREQ(conversation.GetLabel(), "fl_in");
  EXPECT_EQ(window_.PlayLabel(AdvMessageWindow::kConversation, "fl_nomal_in"), 0)
      << "any other label still waits for the load";
}

// A machine slow to load, in auto mode: the story turns auto mode on with the
// window's first line, and the line has typed and waits before the window's
// package is in. The auto mark asked for then waits for the icon's load
// instead of being dropped (it never came for the rest of the scene).
TEST_F(AdvMessageWindowFaults, TheAutoMarkAskedWhileTheWindowLoadsIsShownOnceItIsIn) {
  window_.Update(AdvInput{}, false);  // the packages are asked for
  story_.auto_mode = 1;               // as the line's command does, before the line
  window_.SetMessageText(u"The lamp was lit at nine.", 1024.0f);
  window_.SetWaitButton(1);
  story_.waiting = 1;
  for (int i = 0; i < 3 && window_.GetWindowState() != AdvMessageWindow::kWaiting; ++i)
    window_.Update(AdvInput{}, true);
  ASSERT_EQ(window_.GetWindowState(), AdvMessageWindow::kWaiting);
  ASSERT_FALSE(window_.GetFlash(AdvMessageWindow::kConversation).IsLoaded());
  const AdvFlashScreen& icon = window_.GetFlash(AdvMessageWindow::kPageIcon);
  EXPECT_TRUE(icon.IsLabelPending()) << "the auto mark was dropped";
  EXPECT_STREQ(icon.GetLabel(), "fl_auto_in");
  EXPECT_NE(window_.IsAutoIconShown(), 0);
}

// A speaker's name is set before the window's package is in (the line's
// command sets the plate, then the text): the plate is not drawn, empty or
// not, until the window is there.
TEST_F(AdvMessageWindowFaults, ThePlateWaitsForTheWindowToBeIn) {
  story_.style = 1;
  window_.Update(AdvInput{}, false);  // the packages are asked for
  ASSERT_EQ(window_.SetSpeaker(15, 15), 0);
  window_.SetMessageText(u"The kettle falls silent.", 1024.0f);
  // The name pictures never come here either: the plate gives them up after
  // its 30 seconds and takes the name with none, the window still loading.
  const KtLogLevel level = KtLogGetLevel();
  KtLogSetLevel(KtLogLevel::kError);
  const int32_t limit = (AdvNamePlate::kLoadSeconds + 1) * GetFrameRate();
  for (int32_t i = 0; i < limit && !window_.GetNamePlate().ShowsName(); ++i) window_.Update(AdvInput{}, false);
  KtLogSetLevel(level);
  ASSERT_FALSE(window_.GetFlash(AdvMessageWindow::kEvent).IsLoaded());
  ASSERT_TRUE(window_.GetNamePlate().ShowsName()) << "the name is up on the plate";
  EXPECT_FALSE(window_.GetLayout().plate_shown);
  EXPECT_EQ(window_.GetLayout().plate_x, 200.0f) << "placed for the event window all the same";
}

}  // namespace

}  // namespace adv_message_window_test
