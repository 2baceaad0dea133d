#include "shell/storefront_context.h"

#include <gtest/gtest.h>

#include "shell/language_selection.h"

namespace {

TEST(StorefrontContextTest, FollowsTheRunningStorefront) {
  platform::StopStorefront();
  // No storefront: every pointer null, and the game runs in US English.
  StorefrontContext& context = GetStorefrontContext();
  EXPECT_EQ(context.apps, nullptr);
  EXPECT_EQ(context.utils, nullptr);
  EXPECT_EQ(context.user_stats, nullptr);
  EXPECT_EQ(context.remote_storage, nullptr);
  EXPECT_EQ(GetStorefrontApps(), nullptr);
  EXPECT_EQ(GetStorefrontGameLanguage(), nullptr);
  EXPECT_EQ(SelectTextLanguage(GetStorefrontGameLanguage()), kTextLanguageUs);

  platform::StorefrontOptions options;
  options.language = "tchinese";
  options.app_id = 77;
  options.environment = [](const char*) { return std::optional<std::string>(); };
  options.log = [](const std::string&) {};
  ASSERT_TRUE(platform::StartStorefront(options));
  EXPECT_FALSE(platform::StartStorefront(options));  // one a process
  platform::Storefront* running = platform::RunningStorefront();
  ASSERT_NE(running, nullptr);
  EXPECT_EQ(GetStorefrontContext().apps, &running->Apps());
  EXPECT_EQ(GetStorefrontContext().utils->GetAppId(), 77u);
  EXPECT_EQ(GetStorefrontContext().user_stats, &running->UserStats());
  EXPECT_EQ(GetStorefrontContext().remote_storage, &running->RemoteStorage());
  EXPECT_STREQ(GetStorefrontGameLanguage(), "tchinese");
  EXPECT_EQ(SelectTextLanguage(GetStorefrontGameLanguage()), kTextLanguageZh);

  // The process's pump is the running storefront's.
  int delivered = 0;
  running->Pump().Post([&] { ++delivered; });
  EXPECT_EQ(platform::RunStorefrontCallbacks(), 1);
  EXPECT_EQ(delivered, 1);

  platform::StopStorefront();
  EXPECT_EQ(platform::RunningStorefront(), nullptr);
  EXPECT_EQ(GetStorefrontApps(), nullptr);
  EXPECT_EQ(platform::RunStorefrontCallbacks(), 0);
}

}  // namespace
