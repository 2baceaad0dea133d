// The binary's tests run whole in one process too, in any order. The dig's
// and the picture dig's tests step frames with no time between them and rely
// on the grid's and pictures' jobs running at once, as they do while the
// process has no job server; one made is the process's for good. So no test
// here may leave a job server behind: one that does fails here, whatever
// test would have met it next.
#include <gtest/gtest.h>

#include "kernel/job_server.h"

namespace {

class NoJobServerLeftBehind final : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo&) override { had_server_ = KtJobServer::GetInstance() != nullptr; }
  void OnTestEnd(const testing::TestInfo&) override {
    if (had_server_) return;
    EXPECT_EQ(KtJobServer::GetInstance(), nullptr)
        << "the test left a job server behind: the dig's jobs would no longer run at once in the tests after it";
  }

 private:
  bool had_server_ = false;
};

[[maybe_unused]] const bool g_job_server_guard = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new NoJobServerLeftBehind);
  return true;
}();

}  // namespace
