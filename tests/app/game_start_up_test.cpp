// The parts of the start-up that decide from the command line and the window's
// messages: the host root, the boot states and the window-active flag.
#include <gtest/gtest.h>

#include <vector>

#include "app/game.h"
#include "shell/language_selection.h"

namespace {

TEST(GameStartUpTest, HostRootFollowsTheDirArguments) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;  // after the program name
    const char* root;                    // null: none
  };
  const Case cases[] = {
      {"none", {"--headless"}, nullptr},
      {"one pair", {"-dir", "/a"}, "/a"},
      {"the later pair wins", {"-dir", "/a", "--frames", "3", "-dir", "/b"}, "/b"},
      {"a last -dir gives none, even after a pair", {"-dir", "/a", "-dir"}, nullptr},
      {"the argument taken is not tested", {"-dir", "-dir", "/c"}, "-dir"},
      {"exact comparison", {"-DIR", "/a", "-dir=", "/b", "-dir2", "/c"}, nullptr},
      {"the program name is not scanned", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char*> argv{const_cast<char*>("-dir")};
    for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
    argv.push_back(nullptr);
    const char* root = ParseHostRoot(static_cast<int>(argv.size()) - 1, argv.data());
    if (c.root == nullptr) {
      EXPECT_EQ(root, nullptr);
    } else {
      EXPECT_STREQ(root, c.root);
    }
  }
}

TEST(GameStartUpTest, BuiltInPartitionTableWithoutATableFile) {
  int32_t count = 0;
  const PartitionArchiveRecord* table = SelectPartitionTable("/nowhere/data/WIN", &count, nullptr);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(count, kPartitionArchiveCount);
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_STREQ(table[i].name, kPartitionArchiveTable[i].name);
    EXPECT_EQ(table[i].size, kPartitionArchiveTable[i].size);
    EXPECT_EQ(table[i].entry_count, kPartitionArchiveTable[i].entry_count);
  }
}

}  // namespace
