// The story options of the command line ("--script REF", "--trace-script"),
// the trace line's form and the new game the title and "--script" start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game.h"
#include "app/mode_runners.h"
#include "app/script_trace.h"
#include "shell/mode_dispatcher.h"

namespace {

TEST(StoryOptionsTest, ScriptAndTraceOptions) {
  struct Case {
    std::vector<std::string> args;  // after the program name; the option is the first
    int taken;
    std::string script;
    bool trace;
  };
  const std::string long_part(100, 'a');
  const Case kCases[] = {
      {{"--script", "chap0/prologue_top"}, 2, "chap0/prologue_top", false},
      {{"--trace-script"}, 1, "", true},
      {{"--frames", "3"}, 0, "", false},
      {{"--script"}, -1, "", false},
      {{"--script", "prologue_top"}, -1, "", false},
      {{"--script", "/prologue_top"}, -1, "", false},
      {{"--script", "chap0/"}, -1, "", false},
      {{"--script", "chap0/" + long_part}, -1, "", false},
      {{"--script", std::string(99, 'g') + "/" + std::string(27, 'n')}, 2, std::string(99, 'g') + "/" + std::string(27, 'n'), false},
      {{"--script", std::string(99, 'g') + "/" + std::string(28, 'n')}, -1, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
    std::vector<std::string> storage = {"q7"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    GameOptions options;
    std::string error;
    EXPECT_EQ(ParseStoryOption(static_cast<int>(argv.size()), argv.data(), 1, &options, &error), c.taken);
    EXPECT_EQ(options.start_script, c.script);
    EXPECT_EQ(options.trace_script, c.trace);
    EXPECT_EQ(error.empty(), c.taken >= 0) << error;
  }
}

TEST(StoryOptionsTest, TraceLineForm) {
  char line[64];
  EXPECT_EQ(FormatScriptTraceLine("chap0/prologue_top", 0x12, "WRK wkCount += 1", line, sizeof(line)), 40u);
  EXPECT_STREQ(line, "chap0/prologue_top 0012 WRK wkCount += 1");
  char small[10];
  EXPECT_EQ(FormatScriptTraceLine("chap0/prologue_top", 0xBEEF, "LOG", small, sizeof(small)), 9u);
  EXPECT_STREQ(small, "chap0/pro");
}

TEST(StoryOptionsTest, ANewGameHandsOverToTheStoryAtItsScript) {
  ResetModeDispatcherForTest();
  SetGameMode(kGameModeTitle);
  StartNewGameStory(kNewGameScript);
  EXPECT_STREQ(GetStoryStartName(), "chap0/prologue_top");
  EXPECT_EQ(GetGameMode(), kGameModeStory);
  ResetModeDispatcherForTest();
}

}  // namespace
