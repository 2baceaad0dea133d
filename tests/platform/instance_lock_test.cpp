#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/window.h"

namespace {

namespace fs = std::filesystem;
using platform::InstanceLock;

// A private runtime directory for each test; the environment is put back after.
class InstanceLockTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/q7_lock_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    Keep("XDG_RUNTIME_DIR", &saved_runtime_);
    Keep("TMPDIR", &saved_tmp_);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    Restore("XDG_RUNTIME_DIR", saved_runtime_);
    Restore("TMPDIR", saved_tmp_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  static void Keep(const char* name, std::optional<std::string>* out) {
    const char* value = getenv(name);
    if (value) *out = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }

  std::string dir_;
  std::optional<std::string> saved_runtime_, saved_tmp_;
};

TEST_F(InstanceLockTest, OneHolderAtATime) {
  std::optional<InstanceLock> first(std::in_place, "Q7WindowClass");
  EXPECT_TRUE(first->acquired());
  EXPECT_FALSE(first->held_elsewhere());
  EXPECT_EQ(first->path(), dir_ + "/Q7WindowClass.lock");
  std::string pid;
  std::ifstream(first->path()) >> pid;
  EXPECT_EQ(pid, std::to_string(getpid()));
  {
    // flock belongs to the open file: a second open in this process is refused too.
    InstanceLock second("Q7WindowClass");
    EXPECT_FALSE(second.acquired());
    EXPECT_TRUE(second.held_elsewhere());
    InstanceLock other("AnotherClass");
    EXPECT_TRUE(other.acquired());
  }
  // The refused attempt left the holder's pid alone.
  std::ifstream(first->path()) >> pid;
  EXPECT_EQ(pid, std::to_string(getpid()));

  // Another process sees it held.
  std::string path = first->path();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = open(path.c_str(), O_RDWR);
    bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    _exit(held ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  first.reset();
  InstanceLock again("Q7WindowClass");
  EXPECT_TRUE(again.acquired());
}

TEST_F(InstanceLockTest, NamesCannotLeaveTheDirectory) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"a/b", "a_b.lock"}, {"../x", "_._x.lock"},    {"..", "_..lock"},
      {"", "_.lock"},      {"a b\\c", "a_b_c.lock"}, {"Q7-Window_1.2", "Q7-Window_1.2.lock"},
  };
  for (const Case& c : cases) {
    InstanceLock lock(c.name);
    EXPECT_EQ(lock.path(), dir_ + "/" + c.file) << c.name;
    EXPECT_TRUE(lock.acquired()) << c.name;
    EXPECT_TRUE(fs::exists(lock.path())) << c.name;
  }
}

TEST_F(InstanceLockTest, FallsBackToTheTemporaryDirectoryPerUser) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", dir_.c_str(), 1);
  InstanceLock lock("Q7WindowClass");
  EXPECT_EQ(lock.path(), dir_ + "/Q7WindowClass-" + std::to_string(getuid()) + ".lock");
  EXPECT_TRUE(lock.acquired());
}

TEST_F(InstanceLockTest, UnusableLockFileIsNotAnotherInstance) {
  // A link planted in the lock's place is not followed (nor its target overwritten).
  std::string target = dir_ + "/victim";
  std::ofstream(target) << "keep me";
  ASSERT_EQ(symlink(target.c_str(), (dir_ + "/Linked.lock").c_str()), 0);
  InstanceLock linked("Linked");
  EXPECT_FALSE(linked.acquired());
  EXPECT_FALSE(linked.held_elsewhere());
  std::string text;
  std::getline(std::ifstream(target), text);
  EXPECT_EQ(text, "keep me");

  ASSERT_TRUE(fs::create_directory(dir_ + "/Folder.lock"));
  InstanceLock folder("Folder");
  EXPECT_FALSE(folder.acquired());
  EXPECT_FALSE(folder.held_elsewhere());

  setenv("XDG_RUNTIME_DIR", (dir_ + "/missing").c_str(), 1);
  InstanceLock missing("Q7WindowClass");
  EXPECT_FALSE(missing.acquired());
  EXPECT_FALSE(missing.held_elsewhere());
}

}  // namespace
