// The trial's text reveal: characters a frame by the speed option and the
// language, tags skipped whole, and the bounds of an open tag and of a line
// longer than the shown text holds.
#include <gtest/gtest.h>

#include <string>

#include "trial_hud/trial_text_reveal.h"

namespace {

std::u16string Shown(const TrialTextReveal& reveal) {
  return std::u16string(reveal.GetText() + TrialTextReveal::kTagLength);
}

TEST(TrialTextRevealTest, CharactersAFrameFollowTheSpeedOptionAndTheLanguage) {
  const std::u16string line(100, u'a');
  const struct {
    int32_t option;
    const char* language;
    int32_t frames;
    int32_t shown;
  } cases[] = {
      {10, "US", 1, 8},  {10, "US", 3, 24}, {10, "FR", 1, 8},  {10, "JP", 1, 4},
      {1, "JP", 17, 1},  // 0.06 a frame
      {1, "JP", 16, 0},  {0, "JP", 17, 1},  // 0 reads as 1
      {99, "US", 1, 8},  {-4, "JP", 17, 1}, // out of range: the nearest option
      {6, "US", 6, 2},
  };
  for (const auto& c : cases) {
    TrialTextReveal reveal;
    reveal.Start(line.c_str());
    const bool wide = TrialTextReveal::IsWideLanguage(c.language);
    for (int32_t f = 0; f < c.frames; ++f) reveal.Step(0.2f, c.option, wide);
    EXPECT_EQ(reveal.GetCharCount(), c.shown) << c.option << " " << c.language << " " << c.frames;
    EXPECT_EQ(Shown(reveal).size(), static_cast<size_t>(c.shown));
  }
}

TEST(TrialTextRevealTest, TagsAreSkippedWholeAndColourTagsForFree) {
  const std::u16string line = u"<CLT=x>ab<VO>cd";
  TrialTextReveal reveal;
  reveal.Start(line.c_str());
  reveal.Step(0.5f, 10, false);  // 10 steps: colour tag free, 4 letters, one tag
  EXPECT_EQ(Shown(reveal), line);
  EXPECT_EQ(reveal.GetCharCount(), 4);
  reveal.Step(0.5f, 10, false);
  EXPECT_TRUE(reveal.IsDone());
  EXPECT_EQ(std::u16string(reveal.GetText()).substr(0, TrialTextReveal::kTagLength), u"<CLT=cltNORMAL>");
}

TEST(TrialTextRevealTest, AnOpenTagEndsAtTheTerminator) {
  std::u16string storage = u"ab<CLT";
  storage.push_back(u'\0');
  storage += u"xyz>beyond";  // what lies past the line's end is never read
  TrialTextReveal reveal;
  reveal.Start(storage.c_str());
  reveal.Step(TrialTextReveal::kWholeLine, 10, true);
  EXPECT_TRUE(reveal.IsDone());
  EXPECT_EQ(Shown(reveal), u"ab<CLT");
}

TEST(TrialTextRevealTest, ALongLineIsCutWhereTheShownTextEnds) {
  const std::u16string line(2000, u'x');
  TrialTextReveal reveal;
  reveal.Start(line.c_str());
  for (int32_t i = 0; i < 4; ++i) reveal.Step(TrialTextReveal::kWholeLine, 10, true);
  EXPECT_TRUE(reveal.IsDone());
  EXPECT_EQ(reveal.GetRevealed(), 496);
  EXPECT_EQ(Shown(reveal).size(), 496u);
  reveal.Clear();
  EXPECT_EQ(Shown(reveal), u"");
  EXPECT_FALSE(reveal.HasLine());
}

}  // namespace
