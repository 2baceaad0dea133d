// The button guide's types and its slide out, as the trial result screen
// drives them.
#include "menus/common_guide.h"

#include <gtest/gtest.h>

#include "menus/title_chapter_select.h"

namespace {

TEST(CommonGuideTest, LoadsShowsATypeAndSlidesOutUntilItsNextUpdate) {
  EXPECT_TRUE(CommonGuide::IsIdle());  // no guide: nothing to wait for
  CommonGuide::Create();
  EXPECT_FALSE(CommonGuide::IsReady());
  CommonGuide::Load();
  CommonGuide::Update();
  EXPECT_TRUE(CommonGuide::IsReady());
  CommonGuide::Show(16);
  CommonGuide::SlideOut();
  EXPECT_FALSE(CommonGuide::IsIdle());
  CommonGuide::Update();
  EXPECT_TRUE(CommonGuide::IsIdle());
  EXPECT_TRUE(CommonGuide::IsReady());  // loaded still, for the next screen
  CommonGuide::Destroy();
}

// A viewer that counts its frames.
class CountingViewer : public ChapterResultViewer {
 public:
  void Open(const char*) override { ++opened; }
  bool Step() override { return ++steps >= 3; }
  int opened = 0, steps = 0;
};

TEST(TitleChapterSelectTest, WithoutASavedBestTheSelectionClosesAndTheViewerIsTheInstalledOne) {
  CountingViewer viewer;
  TitleChapterSelect::SetViewer(&viewer);
  EXPECT_EQ(&TitleChapterSelect::GetViewer(), &viewer);
  EXPECT_FALSE(TitleChapterSelect::HasChapters());  // no chapter table, no save
  TitleChapterSelect select;
  select.Open();
  EXPECT_EQ(select.chapter_count(), 0);
  MenuPadInput decide;
  decide.decide = true;
  EXPECT_EQ(select.Step(decide), TitleChapterSelect::kClosed);
  EXPECT_EQ(viewer.opened, 0);
  TitleChapterSelect::SetViewer(nullptr);
  EXPECT_TRUE(TitleChapterSelect::GetViewer().Step());  // the default closes at once
}

}  // namespace
