// The game binary's command line: what it takes, and the one line that refuses
// anything else.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The parsed line points into the arguments, so they live as long as it does
// (moving the vector keeps its strings where they are).
struct Parsed {
  std::vector<std::string> args;
  bool ok = false;
  CommandLine line;
  std::string error;
};

Parsed Parse(std::vector<std::string> args) {
  Parsed parsed;
  parsed.args = std::move(args);
  parsed.args.insert(parsed.args.begin(), "q7");
  std::vector<char*> argv;
  for (std::string& arg : parsed.args) argv.push_back(arg.data());
  parsed.ok = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &parsed.line, &parsed.error);
  return parsed;
}

TEST(CommandLineTest, TakesEveryOptionWithItsValue) {
  const Parsed p = Parse({"--headless", "--frames", "60", "--screenshot", "out.png", "--gpu", "null", "--verbose",
                          "--language", "french", "--mode", "15", "--debug-menu-level", "-3", "--script",
                          "chap0/prologue_top", "--trace-script", "--play-cue", "SE_SYS", "7", "--acf", "x.acf",
                          "--play-seconds", "8",
                          "--debug-tree", "--audio-out", "mix.wav"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.line.headless);
  EXPECT_EQ(p.line.frames, 60);
  EXPECT_EQ(p.line.screenshot, "out.png");
  EXPECT_EQ(p.line.game.gpu, platform::GpuBackendKind::kNull);
  EXPECT_TRUE(p.line.verbose);
  EXPECT_EQ(p.line.game.language, "french");
  EXPECT_EQ(p.line.game.start_mode, 15);
  EXPECT_EQ(p.line.game.debug_menu_level, -3);
  EXPECT_EQ(p.line.game.start_script, "chap0/prologue_top");
  EXPECT_TRUE(p.line.game.trace_script);
  EXPECT_STREQ(p.line.cue_sheet, "SE_SYS");
  EXPECT_STREQ(p.line.cue, "7");
  EXPECT_STREQ(p.line.settings, "x.acf");
  EXPECT_EQ(p.line.play_seconds, 8);
  EXPECT_TRUE(p.line.debug_tree);
  EXPECT_EQ(p.line.game.audio_out, "mix.wav");
  EXPECT_FALSE(p.line.help);
}

// The minigame-skip switch is off unless asked for; it takes no value.
TEST(CommandLineTest, MinigameSkipIsASwitch) {
  EXPECT_FALSE(Parse({"--headless"}).line.game.minigame_skip);
  const Parsed p = Parse({"--minigame-skip", "--frames", "3"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.line.game.minigame_skip);
  EXPECT_EQ(p.line.frames, 3);
}

// The light pass is on unless switched off; the switch takes no value.
TEST(CommandLineTest, NoLightPassIsASwitch) {
  EXPECT_FALSE(Parse({"--headless"}).line.game.no_light_pass);
  const Parsed p = Parse({"--no-light-pass", "--frames", "3"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.line.game.no_light_pass);
  EXPECT_EQ(p.line.frames, 3);
}

// The 3D world's switches: off unless asked for, no value taken.
TEST(CommandLineTest, TheWorldsSwitchesAreOffUnlessAskedFor) {
  const struct {
    const char* option;
    bool GameOptions::*field;
  } switches[] = {{"--trace-world", &GameOptions::trace_world},
                  {"--show-collision", &GameOptions::show_collision},
                  {"--still-stages", &GameOptions::still_stages}};
  for (const auto& s : switches) {
    SCOPED_TRACE(s.option);
    EXPECT_FALSE(Parse({"--headless"}).line.game.*s.field);
    const Parsed p = Parse({s.option, "--frames", "3"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.line.game.*s.field);
    EXPECT_EQ(p.line.frames, 3);
  }
}

// --unpaced is a switch of headless runs: it brings --headless with it.
TEST(CommandLineTest, UnpacedIsASwitchThatImpliesHeadless) {
  const Parsed p = Parse({"--unpaced", "--frames", "3"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.line.game.unpaced);
  EXPECT_TRUE(p.line.headless);
  const Parsed paced = Parse({"--headless"});
  ASSERT_TRUE(paced.ok) << paced.error;
  EXPECT_FALSE(paced.line.game.unpaced);
  const Parsed typo = Parse({"--unpace"});
  EXPECT_FALSE(typo.ok);
  EXPECT_NE(typo.error.find("--unpaced"), std::string::npos) << typo.error;
}

// The game's own options keep the engine's rules: "-dir" takes the next
// argument whatever it is (nothing when it is the last), and the host-root
// option carries its value in itself.
TEST(CommandLineTest, TheGamesOwnOptionsKeepTheirRules) {
  const std::vector<std::vector<std::string>> accepted = {
      {"-dir", "/data/host"},
      {"-dir", "--frames"},
      {"-dir", "-dir", "-dir", "x"},
      {"--frames", "1", "-dir"},
      {"--override_host_root=\"/elsewhere\""},
      {"--override_host_root=/elsewhere", "-dir", "a"},
      {"--help"},
      {"-h"},
  };
  for (const auto& args : accepted) {
    const Parsed p = Parse(args);
    EXPECT_TRUE(p.ok) << args[0] << ": " << p.error;
  }
  EXPECT_EQ(Parse({"-dir", "--frames"}).line.frames, -1);
  EXPECT_TRUE(Parse({"--help"}).line.help);
}

TEST(CommandLineTest, RefusesWithOneLineNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // the whole line
  };
  const Case cases[] = {
      {{"--frame", "60"}, "unknown option \"--frame\" (did you mean --frames?); q7 --help lists the options"},
      {{"--bogus"}, "unknown option \"--bogus\"; q7 --help lists the options"},
      {{"-v"}, "unknown option \"-v\"; q7 --help lists the options"},
      {{"--headless", "60"}, "unexpected argument \"60\" (options begin with -); q7 --help lists the options"},
      {{"--frames"}, "--frames needs a value; usage: --frames N (a whole number of frames, 0 or more)"},
      {{"--frames", "sixty"},
       "--frames takes a whole number of frames, not \"sixty\"; usage: --frames N (a whole number of frames, 0 or "
       "more)"},
      {{"--frames", "-1"},
       "--frames takes a whole number of frames, not \"-1\"; usage: --frames N (a whole number of frames, 0 or more)"},
      {{"--frames", "--headless"},
       "--frames takes a whole number of frames, not \"--headless\"; usage: --frames N (a whole number of frames, 0 "
       "or more)"},
      {{"--gpu", "metal"}, "--gpu takes null or vulkan, not \"metal\"; usage: --gpu null|vulkan"},
      {{"--mode", "19"}, "--mode takes a mode 0-18, not \"19\"; usage: --mode N (a game mode 0-18)"},
      {{"--debug-menu-level", "9999999999"},
       "--debug-menu-level takes a whole number, not \"9999999999\"; usage: --debug-menu-level N (a whole number)"},
      {{"--language", "English"},
       "--language takes a language the game has (english, japanese, french, schinese, tchinese), not \"English\"; "
       "usage: --language english|japanese|french|schinese|tchinese"},
      {{"--screenshot", "--headless"}, "--screenshot needs a value; usage: --screenshot PATH"},
      {{"--acf"}, "--acf needs a value; usage: --acf FILE"},
      {{"--audio-out", "--headless"}, "--audio-out needs a value; usage: --audio-out PATH"},
      {{"--play-cue", "SE_SYS"}, "--play-cue needs a cue sheet and a cue; usage: --play-cue SHEET CUE"},
      {{"--play-cue", "SE_SYS", "7", "--play-seconds", "0"},
       "--play-seconds takes a whole number of seconds 1-3600, not \"0\"; usage: --play-seconds N (1-3600, with "
       "--play-cue)"},
      {{"--play-cue", "SE_SYS", "7", "--play-seconds", "2.5"},
       "--play-seconds takes a whole number of seconds 1-3600, not \"2.5\"; usage: --play-seconds N (1-3600, with "
       "--play-cue)"},
      {{"--play-seconds", "10"},
       "--play-seconds limits --play-cue's play, and there is none; usage: --play-seconds N (1-3600, with "
       "--play-cue)"},
      {{"--script", "prologue"},
       "--script takes a script reference \"group/name\" (each part 1-99 characters), not \"prologue\"; usage: "
       "--script GROUP/NAME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
  // A scripted-input file that cannot be read is refused the same way, naming the file.
  const Parsed input = Parse({"--input", "/nonexistent/keys.txt"});
  EXPECT_FALSE(input.ok);
  EXPECT_EQ(input.error.rfind("--input ", 0), 0u) << input.error;
  EXPECT_NE(input.error.find("/nonexistent/keys.txt"), std::string::npos) << input.error;
}

}  // namespace

namespace {

// The event the picture waits for comes with the picture's file; alone, or
// without its text, it is refused like any option.
TEST(CommandLineTest, ScreenshotOnTakesItsTextAndNeedsThePicture) {
  const Parsed p = Parse({"--screenshot", "out.png", "--screenshot-on", "movie 3: caption line 1 on screen"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.line.screenshot_on, "movie 3: caption line 1 on screen");
  EXPECT_EQ(p.line.screenshot, "out.png");
  EXPECT_TRUE(Parse({"--headless"}).line.screenshot_on.empty());

  const std::string usage = "; usage: --screenshot-on TEXT (with --screenshot PATH)";
  const Parsed alone = Parse({"--screenshot-on", "caption"});
  EXPECT_FALSE(alone.ok);
  EXPECT_EQ(alone.error, "--screenshot-on needs --screenshot PATH for its picture" + usage);
  const Parsed no_text = Parse({"--screenshot", "out.png", "--screenshot-on"});
  EXPECT_FALSE(no_text.ok);
  EXPECT_EQ(no_text.error, "--screenshot-on needs a value" + usage);
}

// The delay counts from the event: a count of logic frames, and nothing
// without the event it counts from.
TEST(CommandLineTest, ScreenshotAfterCountsFromTheEvent) {
  const Parsed p = Parse({"--screenshot", "out.png", "--screenshot-on", "0092 BTN", "--screenshot-after", "120"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.line.screenshot_after, 120);
  EXPECT_EQ(Parse({"--headless"}).line.screenshot_after, 0);

  const std::string usage = "; usage: --screenshot-after N (logic frames after --screenshot-on's event)";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--screenshot", "out.png", "--screenshot-after", "60"},
       "--screenshot-after counts from --screenshot-on's event, and there is none" + usage},
      {{"--screenshot", "out.png", "--screenshot-on", "BTN", "--screenshot-after", "-5"},
       "--screenshot-after takes a whole number of logic frames, not \"-5\"" + usage},
      {{"--screenshot", "out.png", "--screenshot-on", "BTN", "--screenshot-after"},
       "--screenshot-after needs a value" + usage},
  };
  for (const Case& c : cases) {
    const Parsed refused = Parse(c.args);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, c.error);
  }
}

// A run made for tests reads the player's config.txt and writes nothing back;
// a player's own start, windowed or headless, keeps its settings on exit.
TEST(CommandLineTest, ARunForTestsWritesNoSettings) {
  const std::string keys = ::testing::TempDir() + "command_line_keys.txt";
  if (std::FILE* file = std::fopen(keys.c_str(), "w")) {
    std::fputs("10 decide\n", file);
    std::fclose(file);
  }
  struct Case {
    std::vector<std::string> args;
    bool writes;
  };
  const Case cases[] = {
      {{}, true},
      {{"--headless", "--verbose", "--script", "chap0/prologue_top"}, true},
      {{"--headless", "--frames", "30"}, false},
      {{"--frames", "0"}, false},
      {{"--input", keys}, false},
      {{"--unpaced"}, false},
      {{"--screenshot", "out.png", "--screenshot-on", "BTN"}, false},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const std::string& a : c.args) args += a + " ";
    const Parsed p = Parse(c.args);
    ASSERT_TRUE(p.ok) << args << p.error;
    EXPECT_TRUE(p.line.game.use_config) << args;
    EXPECT_EQ(p.line.game.write_config, c.writes) << args;
  }
  std::remove(keys.c_str());
}

// Warnings reach the player without --verbose; informational lines need it.
TEST(CommandLineTest, WarningsAreWrittenWithoutVerbose) {
  EXPECT_EQ(RunLogLevel(Parse({"--headless"}).line), KtLogLevel::kWarning);
  EXPECT_EQ(RunLogLevel(Parse({"--headless", "--verbose"}).line), KtLogLevel::kInfo);
}

}  // namespace
