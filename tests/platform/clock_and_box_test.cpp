#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/thread.h"

#include <gtest/gtest.h>

TEST(PlatformClock, SystemCounterIsMonotonic) {
  uint64_t a = platform::Counter();
  uint64_t b = platform::Counter();
  EXPECT_LE(a, b);
  EXPECT_GT(platform::CounterFrequency(), 0u);
  platform::LocalTime now = platform::Now();
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_LE(now.day_of_week, 6);
}

TEST(PlatformClock, ManualSourceReplacesTheSystemClock) {
  platform::ManualClock manual;
  manual.counter = 12345;
  manual.tick_ms = 77;
  platform::SetClockSource(&manual);
  EXPECT_EQ(platform::Counter(), 12345u);
  EXPECT_EQ(platform::CounterFrequency(), 10'000'000u);
  EXPECT_EQ(platform::TickCountMs(), 77u);
  EXPECT_EQ(platform::Now().year, 2026);
  platform::SetClockSource(nullptr);
  EXPECT_NE(platform::CounterFrequency(), 10'000'000u);
}

// Wait deadlines pass while a test holds the game's clock still.
TEST(PlatformClock, TheWaitClockRunsWhateverSourceIsSet) {
  platform::ManualClock manual;
  platform::SetClockSource(&manual);
  const uint64_t before = platform::SystemMicroseconds();
  platform::SleepMicroseconds(1500);
  const uint64_t after = platform::SystemMicroseconds();
  platform::SetClockSource(nullptr);
  EXPECT_GE(after - before, 1500u);
}

TEST(PlatformMessageBox, RecordingBackendKeepsEveryBox) {
  platform::RecordingMessageBox recorder;
  platform::SetMessageBoxBackend(&recorder);
  int owner = 0;
  platform::ShowMessageBox(&owner, "It is already running", "Briselvekto Q7: Quorava", platform::MessageBoxIcon::kNone);
  platform::ShowMessageBox(nullptr, nullptr, nullptr, platform::MessageBoxIcon::kError);
  platform::SetMessageBoxBackend(nullptr);
  ASSERT_EQ(recorder.shown.size(), 2u);
  EXPECT_EQ(recorder.shown[0].owner_window, &owner);
  EXPECT_EQ(recorder.shown[0].text, "It is already running");
  EXPECT_EQ(recorder.shown[0].caption, "Briselvekto Q7: Quorava");
  EXPECT_EQ(recorder.shown[1].text, "");
  EXPECT_EQ(recorder.shown[1].icon, platform::MessageBoxIcon::kError);
}

TEST(PlatformMessageBox, HeadlessBoxesGoToStandardError) {
  ASSERT_TRUE(platform::IsHeadless());  // the test environment sets it
  testing::internal::CaptureStderr();
  platform::ShowMessageBox(nullptr, "line one\nline two", "Caption", platform::MessageBoxIcon::kWarning);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[Caption]\nline one\nline two\n");
}
