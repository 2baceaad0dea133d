#include "kernel/log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogTest, WritesOneLinePerMessageUpToTheLevel) {
  const KtLogLevel saved = KtLogGetLevel();
  EXPECT_EQ(saved, KtLogLevel::kError);  // quiet by default

  ::testing::internal::CaptureStderr();
  KtLog(KtLogLevel::kError, "file %s missing", "a.ktc");
  KtLog(KtLogLevel::kWarning, "hidden");
  KtLogSetLevel(KtLogLevel::kInfo);
  KtLog(KtLogLevel::kWarning, "slow frame %d\n", 3);  // its own line break is dropped
  KtLog(KtLogLevel::kInfo, "%s", std::string(600, 'i').c_str());
  KtLog(KtLogLevel::kDebug, "hidden");
  const std::string out = ::testing::internal::GetCapturedStderr();
  KtLogSetLevel(saved);

  EXPECT_EQ(out, "q7: error: file a.ktc missing\nq7: warning: slow frame 3\nq7: info: " + std::string(600, 'i') + "\n");
  EXPECT_TRUE(KtLogEnabled(KtLogLevel::kError));
  EXPECT_FALSE(KtLogEnabled(KtLogLevel::kWarning));
}

}  // namespace
