// The choice window without a flash manager (state only, every animation
// ended at once): the way in (the question line, the slide-in, the story's
// UI wait), the cursor with up, down and the wheel, decide and the cancel
// pick, the time limit and what holds it, the answers and their marks, the
// rows the texts land in, and what it refuses or cuts.
#include "adventure/adv_choice_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "adventure/adv_ui_sound.h"

namespace {

struct SoundLog : AdvUiSound {
  void PlaySe(const char* cue, float volume) override {
    cues.push_back(cue);
    volumes.push_back(volume);
  }
  std::vector<std::string> cues;
  std::vector<float> volumes;
};

// One frame per token; each letter of a token adds to that frame: d down, u
// up, > wheel down, < wheel up, k decide, c cancel, m a menu open, q the
// question line still typing, h the story not yet holding; "." nothing.
struct Frame {
  AdvInput input;
  AdvChoiceStory story;
};

std::vector<Frame> Frames(const std::string& script) {
  std::vector<Frame> frames;
  std::istringstream tokens(script);
  std::string token;
  while (tokens >> token) {
    Frame f;
    for (char c : token) {
      f.input.down |= c == 'd';
      f.input.up |= c == 'u';
      if (c == '>') f.input.wheel = -1;
      if (c == '<') f.input.wheel = 1;
      f.input.menu_decide |= c == 'k';
      f.input.cancel |= c == 'c';
      f.story.menu_open |= c == 'm';
      if (c == 'q') f.story.question_shown = false;
      if (c == 'h') f.story.ui_wait = false;
    }
    frames.push_back(f);
  }
  return frames;
}

std::string Repeat(const char* token, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::string(token) + " ";
  return out;
}

const char16_t* const kTexts[4] = {u"Ask the ferryman", u"Walk on", u"Wait for the tide", u"Turn back"};

// Runs the frames; the answer must come out on the last frame, if at all.
std::string Play(AdvChoiceWindow& window, const std::string& script, SoundLog& sound) {
  const std::vector<Frame> frames = Frames(script);
  std::string answer;
  for (size_t i = 0; i < frames.size(); ++i) {
    window.Update(frames[i].input, frames[i].story, sound);
    char pick[AdvChoiceWindow::kPickCapacity] = {};
    if (window.TakePick(pick)) {
      EXPECT_EQ(i + 1, frames.size()) << "answered early, at frame " << i << ": " << pick;
      answer = pick;
    }
  }
  return answer;
}

// A window past its load (state 2), as the facade's first frame leaves it.
void Ready(AdvChoiceWindow& window) {
  SoundLog quiet;
  window.Update(AdvInput{}, AdvChoiceStory{}, quiet);
  ASSERT_EQ(window.GetState(), AdvChoiceWindow::kStateIdle);
}

TEST(AdvChoiceWindowTest, TheCursorDecideCancelAndTheTimeGiveTheAnswer) {
  const std::string kSe005 = "Q7_SE_005", kSe001 = "Q7_SE_001";
  struct Case {
    const char* name;
    int32_t count, start, limit, cancel;
    std::string frames;
    const char* answer;  // "" none
    int32_t cursor;
    uint32_t marks;  // bit r: row r marked
    const char* label;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      // Start -1: in (1), choosing (2); decide waits for a cursor; up takes the last.
      {"none: decide waits, up takes the last",
       3,
       -1,
       0,
       0,
       ". . k k u k .",
       "Choice2",
       2,
       0x8,
       "fl_ok_3_3",
       {kSe005, kSe001}},
      {"none: down takes the first", 2, -1, 0, 0, ". . d k .", "Choice0", 0, 0x4, "fl_ok_2_1", {kSe005, kSe001}},
      // Start 0: in (1), the cursor to the start (2), choosing (3).
      {"down twice wraps back", 2, 0, 0, 0, ". . . d d k .", "Choice0", 0, 0x4, "fl_ok_2_1", {kSe005, kSe005, kSe001}},
      {"up from the first wraps to the last",
       4,
       0,
       0,
       0,
       ". . . u k .",
       "Choice3",
       3,
       0x8,
       "fl_ok_4_4",
       {kSe005, kSe001}},
      {"the wheel moves as up and down",
       3,
       1,
       0,
       0,
       ". . . > > < k .",
       "Choice2",
       2,
       0x8,
       "fl_ok_3_3",
       {kSe005, kSe005, kSe005, kSe001}},
      {"a move and decide together: the move",
       2,
       0,
       0,
       0,
       ". . . dk k .",
       "Choice1",
       1,
       0x8,
       "fl_ok_2_2",
       {kSe005, kSe001}},
      {"cancel picks the second from none", 3, -1, 0, 1, ". . c .", "Choice1", 1, 0x4, "fl_ok_3_2", {kSe001}},
      {"cancel picks the second from elsewhere", 4, 3, 0, 1, ". . . c .", "Choice1", 1, 0x2, "fl_ok_4_2", {kSe001}},
      {"cancel without the flag does nothing", 2, 0, 0, 0, ". . . c c", "", 0, 0, "fl_sele_2_1", {}},
      {"no limit never times out", 2, 0, 0, 0, Repeat(".", 400), "", 0, 0, "fl_sele_2_1", {}},
      {"a limit of 3 ends on the third choosing frame",
       2,
       0,
       3,
       0,
       Repeat(".", 7),
       "ChkTimeOut",
       -1,
       0,
       "fl_out_2",
       {}},
      {"the question, the slide-in and the wait do not count",
       2,
       0,
       3,
       0,
       "qk qk . . h h " + Repeat(".", 5),
       "ChkTimeOut",
       -1,
       0,
       "fl_out_2",
       {}},
      {"an open menu holds the time and the keys",
       2,
       0,
       3,
       0,
       ". . . m md mk m " + Repeat(".", 4),
       "ChkTimeOut",
       -1,
       0,
       "fl_out_2",
       {}},
      {"answered in time", 3, 0, 5, 0, ". . . . d k .", "Choice1", 1, 0x4, "fl_ok_3_2", {kSe005, kSe001}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdvChoiceWindow window;
    Ready(window);
    ASSERT_TRUE(window.Open(c.count, c.start, c.limit, kTexts, c.cancel));
    EXPECT_EQ(window.GetCursor(), -1);
    SoundLog sound;
    EXPECT_EQ(Play(window, c.frames, sound), c.answer);
    EXPECT_EQ(window.GetCursor(), c.cursor);
    uint32_t marks = 0;
    for (int32_t row = 0; row < AdvChoiceWindow::kRows; ++row) marks |= window.GetMark(row) != 0 ? 1u << row : 0u;
    EXPECT_EQ(marks, c.marks);
    EXPECT_STREQ(window.GetLabel(), c.label);
    EXPECT_EQ(sound.cues, c.sounds);
    for (float volume : sound.volumes) EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(window.IsOpen(), c.answer[0] == '\0');
    if (c.answer[0] != '\0') {
      EXPECT_EQ(window.GetCount(), 0) << "closed";
    }
  }
}

TEST(AdvChoiceWindowTest, TheAnswersSitInTheLastRowsUnderTheirColourTags) {
  struct Case {
    int32_t count;
    std::vector<std::u16string> rows;  // after the slide-in, the cursor on the first; "-" none
    const char* in_label;
  };
  const Case cases[] = {
      {2, {u"-", u"-", u"<CLT=09>Ask the ferryman", u"<CLT=08>Walk on"}, "fl_in_2"},
      {3, {u"-", u"<CLT=09>Ask the ferryman", u"<CLT=08>Walk on", u"<CLT=08>Wait for the tide"}, "fl_in_3"},
      {4,
       {u"<CLT=09>Ask the ferryman", u"<CLT=08>Walk on", u"<CLT=08>Wait for the tide", u"<CLT=08>Turn back"},
       "fl_in_4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    AdvChoiceWindow window;
    Ready(window);
    ASSERT_TRUE(window.Open(c.count, 0, 0, kTexts, 0));
    SoundLog sound;
    Play(window, ".", sound);
    EXPECT_STREQ(window.GetLabel(), c.in_label);
    Play(window, ". .", sound);
    EXPECT_EQ(window.GetState(), AdvChoiceWindow::kStateChoosing);
    for (int32_t row = 0; row < AdvChoiceWindow::kRows; ++row) {
      const char16_t* text = window.GetRowText(row);
      EXPECT_EQ(text != nullptr ? std::u16string(text) : u"-", c.rows[row]) << "row " << row;
    }
    // Down: the first answer normal, the second highlighted.
    Play(window, "d", sound);
    const int32_t first = AdvChoiceWindow::kRows - c.count;
    EXPECT_EQ(std::u16string(window.GetRowText(first)), u"<CLT=08>Ask the ferryman");
    EXPECT_EQ(std::u16string(window.GetRowText(first + 1)), u"<CLT=09>Walk on");
  }
}

TEST(AdvChoiceWindowTest, MarksStayUntilResetAndBadOpensAreRefusedOrMended) {
  AdvChoiceWindow window;
  Ready(window);
  SoundLog sound;
  ASSERT_TRUE(window.Open(2, 0, 0, kTexts, 0));
  EXPECT_EQ(Play(window, ". . . k .", sound), "Choice0");
  EXPECT_EQ(window.GetMark(2), 1);
  // The next choice shows the mark of the same row again until the reset.
  ASSERT_TRUE(window.Open(3, 0, 0, kTexts, 0));
  EXPECT_EQ(window.GetMark(2), 1);
  window.ResetChecks();
  for (int32_t row = 0; row < AdvChoiceWindow::kRows; ++row) EXPECT_EQ(window.GetMark(row), 0);
  EXPECT_EQ(Play(window, ". . . d d k .", sound), "Choice2");
  EXPECT_EQ(window.GetMark(3), 1);

  // A count the rows cannot hold is refused; the window stays as it was.
  for (int32_t count : {-1, 0, 1, 5, 40}) {
    SCOPED_TRACE(count);
    EXPECT_FALSE(window.Open(count, 0, 0, kTexts, 0));
    EXPECT_EQ(window.GetState(), AdvChoiceWindow::kStateIdle);
    EXPECT_EQ(window.GetCount(), 0);
  }
  // A start cursor outside -1..n-1 is none; a limit below 0 is none.
  struct Start {
    int32_t count, start, expected;
  };
  for (const Start& s : {Start{2, 2, -1}, Start{2, -2, -1}, Start{4, 3, 3}, Start{3, -1, -1}, Start{3, 1, 1}}) {
    ASSERT_TRUE(window.Open(s.count, s.start, -5, kTexts, 0));
    EXPECT_EQ(window.GetStartCursor(), s.expected) << s.count << " answers, start " << s.start;
    EXPECT_EQ(window.GetTimeLimit(), 0);
  }
  // Texts over 247 units are cut; null texts are empty.
  const std::u16string longest(300, u'x');
  const char16_t* texts[4] = {longest.c_str(), nullptr, nullptr, nullptr};
  ASSERT_TRUE(window.Open(2, 0, 0, texts, 0));
  EXPECT_EQ(std::u16string(window.GetText(0)), std::u16string(247, u'x'));
  EXPECT_EQ(std::u16string(window.GetText(1)), u"");
  Play(window, ". .", sound);
  EXPECT_EQ(std::u16string(window.GetRowText(2)), u"<CLT=09>" + std::u16string(247, u'x'));
}

}  // namespace
