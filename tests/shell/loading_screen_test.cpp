#include "shell/loading_screen.h"

#include <gtest/gtest.h>

namespace {

class LoadingScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { LoadingScreen::Destroy(); }
};

TEST_F(LoadingScreenTest, RequestsBeforeTheObjectDoNothing) {
  LoadingScreen::Show(1, -1);
  LoadingScreen::Hide();
  LoadingScreen::Step();
  EXPECT_FALSE(LoadingScreen::IsActive());
  EXPECT_EQ(LoadingScreen::GetInstance(), nullptr);
}

// A delay of N shows on the N-th step; the in-animation then takes 30 steps.
TEST_F(LoadingScreenTest, DelayCountsStepsBeforeShowing) {
  LoadingScreen* screen = LoadingScreen::Create();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetState(), LoadingScreen::kLoadingPackages);
  LoadingScreen::Step();  // no resident data: the packages wait
  EXPECT_EQ(screen->GetLoadStep(), 0);

  LoadingScreen::Show(1, -1);  // replaces the loading
  EXPECT_EQ(screen->GetDelay(), LoadingScreen::kDefaultDelay);
  for (int32_t i = 1; i < LoadingScreen::kDefaultDelay; ++i) LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kPending);
  LoadingScreen::ShowIfIdle(0, 2);  // a pending screen is left alone
  EXPECT_EQ(screen->GetKind(), 1);
  LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kStarting);
  LoadingScreen::Show(0, 0);  // a shown screen is left alone
  EXPECT_EQ(screen->GetKind(), 1);
  for (int32_t i = 0; i < 30; ++i) LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kAnimating);
  LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kShown);
  EXPECT_TRUE(LoadingScreen::IsActive());

  LoadingScreen::Hide();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kIdle);
  LoadingScreen::Show(0, 0);
  LoadingScreen::Step();  // a delay of 0 shows on the first step
  EXPECT_EQ(screen->GetState(), LoadingScreen::kStarting);
}

}  // namespace
