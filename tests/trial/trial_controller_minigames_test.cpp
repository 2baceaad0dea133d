// The trial controller's blocking minigames against fake minigames: the
// calls around each run in order (capture, mascot, fade, courtroom suspended
// and resumed black), the mascot's flag and collectible bit, the cleared-phase
// counter and the result the story jumps to; chapter 6's courtroom battle
// stepped by the controller (load, intro until the script waits, play), its
// input flag copied into the story's help permission.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "trial/trial_controller.h"
#include "trial/trial_minigame_link.h"

namespace {

const char* GameLetter(TrialMinigameLink::Game game) {
  static const char* const kLetters[4] = {"A", "B", "D", "T"};
  return kLetters[game];
}

class MinigamePhaseStory final : public TrialPhaseStory {
 public:
  explicit MinigamePhaseStory(std::vector<std::string>& log) : log_(log) {}
  void FadeOut(float speed) override { log_.push_back("fade " + std::to_string(static_cast<int32_t>(speed))); }
  void HideLoadingScreen() override { log_.push_back("hide loading"); }
  void SetCameraDirectorActive(int32_t on) override { log_.push_back("director " + std::to_string(on)); }
  void ClearWait() override { log_.push_back("clear wait"); }
  void AllowHandbookAndPause(int32_t allowed) override { log_.push_back("pause " + std::to_string(allowed)); }
  // The script's wait mark: set after `wait_after` asks.
  bool IsScriptWaiting() override { return asks++ >= wait_after; }
  void SetHelpAllowed(int32_t allowed) override { helps.push_back(allowed); }
  int32_t wait_after = 0, asks = 0;
  std::vector<int32_t> helps;

 private:
  std::vector<std::string>& log_;
};

class FakeMinigames final : public TrialMinigameLink {
 public:
  explicit FakeMinigames(std::vector<std::string>& log) : log_(log) {}
  void SetMascotItem(Game game, int32_t allowed) override {
    log_.push_back(std::string("mascot ") + GameLetter(game) + " " + std::to_string(allowed));
  }
  void SetStage(Game game, const char* name) override {
    log_.push_back(std::string("stage ") + GameLetter(game) + " " + name);
  }
  void Run(Game game) override { log_.push_back(std::string("run ") + GameLetter(game)); }
  int32_t GetResult(Game) override { return result; }
  int32_t WasMascotCaught(Game) override { return caught; }
  void CaptureScreenForMinigame() override { log_.push_back("capture"); }
  void SettleCharaSlots() override { log_.push_back("settle"); }
  void SetStageShown(int32_t shown) override { log_.push_back("stage shown " + std::to_string(shown)); }
  void HideCharacters() override { log_.push_back("hide characters"); }
  void ShowCharacters() override { log_.push_back("show characters"); }
  void ReleaseMenuScreens() override { log_.push_back("release menus"); }
  void CreateMenuScreens() override { log_.push_back("create menus"); }
  void RequestModeResident(int32_t mode) override { log_.push_back("resident " + std::to_string(mode)); }
  void ResetViewTargets() override { log_.push_back("reset views"); }
  void WaitNextFrame() override { log_.push_back("wait"); }
  void UpdateFade() override { log_.push_back("fade step"); }
  void SetBgmId(int32_t id) override { log_.push_back("bgm " + std::to_string(id)); }
  void SetMessageWindowStyle(int32_t style) override { log_.push_back("style " + std::to_string(style)); }
  int32_t GetMinigameFlag() override { return flag; }
  int32_t GetFlag(int32_t n) override { return n == flag && flag_set ? 1 : 0; }
  void SetFlag(int32_t n) override { set_flags.push_back(n); }
  void SetCollectibleBit(int32_t bit) override { bits.push_back(bit); }
  void CreateCourtBattle() override { log_.push_back("battle created"); }
  bool UpdateCourtBattleLoad() override {
    log_.push_back("load");
    return --load_frames <= 0;
  }
  void StartCourtBattleIntro(int32_t frames) override { log_.push_back("intro " + std::to_string(frames)); }
  void UpdateCourtBattleOpponent() override { log_.push_back("opponent"); }
  void StartCourtBattle() override { log_.push_back("battle started"); }
  int32_t StepCourtBattle() override {
    log_.push_back("step");
    return --play_frames <= 0 ? battle_result : 0;
  }
  void DestroyCourtBattle() override { log_.push_back("battle destroyed"); }
  // The battle's input-active flag: the next of `input_active` at each ask.
  int32_t GetCourtBattleInputActive() override {
    return input_asks < input_active.size() ? input_active[input_asks++] : 0;
  }
  std::vector<int32_t> input_active;
  size_t input_asks = 0;

  int32_t load_frames = 2, play_frames = 2, battle_result = 1;
  int32_t result = 0, caught = 0, flag = -1;
  bool flag_set = false;
  std::vector<int32_t> set_flags, bits;

 private:
  std::vector<std::string>& log_;
};

class TrialMinigamePhasesTest : public ::testing::Test {
 protected:
  TrialMinigamePhasesTest() {
    trial.SetPhaseStory(story);
    trial.SetMinigameLink(games);
    trial.phase = 1;
  }
  // Frames until the phase's end is reported (at most 20); its label in *pick.
  int32_t RunToEnd(int32_t request, std::string* pick) {
    trial.SetName("stage000");
    trial.request = request;
    for (int32_t frame = 1; frame <= 20; ++frame) {
      trial.Frame();
      TrialController::WorkEnd end;
      if (trial.TakeWorkEnd(&end)) {
        *pick = end.pick;
        return frame;
      }
      EXPECT_TRUE(trial.IsWorking()) << "frame " << frame;
    }
    return -1;
  }
  std::string Joined() const {
    std::string all;
    for (const std::string& line : log) all += (all.empty() ? "" : ", ") + line;
    return all;
  }

  std::vector<std::string> log;
  MinigamePhaseStory story{log};
  FakeMinigames games{log};
  TrialController trial;
};

constexpr const char* kSuspend =
    "director 0, settle, stage shown 0, hide characters, release menus, hide loading, resident 5";
constexpr const char* kResume =
    "reset views, director 1, wait, stage shown 1, show characters, create menus, resident 2, fade 60, fade step, "
    "wait";

TEST_F(TrialMinigamePhasesTest, EachMinigameRunsInsideTheSuspendedCourtroomAndEndsBlack) {
  struct Case {
    int32_t request;
    std::string calls;
  };
  const std::string suspend = kSuspend, resume = kResume;
  const Case cases[] = {
      {9, "capture, mascot A 0, fade 2, " + suspend + ", stage A stage000, run A, " + resume},
      // The brain drive suspends a frame before its run and keeps the menus' kind apart.
      {10, "capture, mascot B 0, fade 2, " + suspend + ", stage B stage000, run B, " + resume + ", style 0"},
      // The picture dig and the argument battle start without the fade.
      {11, "capture, mascot D 0, " + suspend + ", stage D stage000, run D, " + resume},
      {12, "bgm -1, capture, " + suspend + ", stage T stage000, run T, " + resume},
  };
  for (const Case& c : cases) {
    log.clear();
    std::string pick;
    EXPECT_EQ(RunToEnd(c.request, &pick), 4) << c.request;
    EXPECT_EQ(pick, "0") << c.request;
    EXPECT_EQ(Joined(), c.calls) << c.request;
    EXPECT_EQ(trial.phase, 1) << c.request;
    EXPECT_FALSE(trial.IsWorking()) << c.request;
  }
  EXPECT_EQ(trial.GetClearedPhases(), 4);
}

TEST_F(TrialMinigamePhasesTest, TheMascotFlagCollectibleBitAndClearedCounterFollowTheResult) {
  struct Case {
    int32_t request, flag;
    bool flag_set;
    int32_t result, caught;
    const char* pick;
    int32_t allowed, cleared;
    std::vector<int32_t> flags, bits;
  };
  const Case cases[] = {
      {9, 40, false, 0, 1, "0", 1, 1, {40}, {8}},
      {9, 40, true, 0, 0, "0", 0, 1, {}, {}},   // caught before: not offered again
      {9, -1, false, 0, 1, "0", 0, 1, {}, {}},  // no flag: nothing recorded
      {9, 40, false, 1, 1, "1", 1, 0, {}, {}},  // lost: nothing recorded, nothing cleared
      {9, 32, false, 0, 1, "0", 1, 1, {32}, {0}},
      {9, 20, false, 0, 1, "0", 1, 1, {20}, {}},  // below 32: the flag, no bit
      {10, 33, false, 0, 1, "0", 1, 1, {33}, {1}},
      {11, 45, false, 0, 1, "0", 1, 1, {45}, {13}},
      {11, 45, false, 0, 0, "0", 1, 1, {}, {}},
      {12, 40, false, 0, 1, "0", -1, 1, {}, {}},  // the battle has no mascot
      {12, 40, false, 1, 0, "1", -1, 0, {}, {}},
  };
  int32_t row = 0;
  for (const Case& c : cases) {
    TrialController fresh;
    std::vector<std::string> lines;
    MinigamePhaseStory case_story(lines);
    FakeMinigames fake(lines);
    fresh.SetPhaseStory(case_story);
    fresh.SetMinigameLink(fake);
    fake.flag = c.flag;
    fake.flag_set = c.flag_set;
    fake.result = c.result;
    fake.caught = c.caught;
    fresh.SetName("stage000");
    fresh.request = c.request;
    TrialController::WorkEnd end;
    for (int32_t frame = 0; frame < 4; ++frame) fresh.Frame();
    ASSERT_TRUE(fresh.TakeWorkEnd(&end)) << row;
    EXPECT_STREQ(end.pick, c.pick) << row;
    EXPECT_EQ(fresh.GetClearedPhases(), c.cleared) << row;
    EXPECT_EQ(fake.set_flags, c.flags) << row;
    EXPECT_EQ(fake.bits, c.bits) << row;
    int32_t allowed = -1;
    for (const std::string& line : lines) {
      if (line.rfind("mascot ", 0) == 0) allowed = line.back() - '0';
    }
    EXPECT_EQ(allowed, c.allowed) << row;
    ++row;
  }
}

TEST_F(TrialMinigamePhasesTest, ARequestWaitsUntilTheStoryTookTheLastEnd) {
  trial.SetName("stage000");
  trial.request = 9;
  for (int32_t frame = 0; frame < 4; ++frame) trial.Frame();
  trial.request = 12;  // the story asks again before it took the anagram's jump
  log.clear();
  trial.Frame();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(trial.request, 12);
  TrialController::WorkEnd end;
  ASSERT_TRUE(trial.TakeWorkEnd(&end));
  EXPECT_STREQ(end.pick, "0");
  trial.Frame();
  EXPECT_EQ(trial.phase, 78);
  EXPECT_EQ(trial.request, 0);
}

TEST_F(TrialMinigamePhasesTest, ChapterSixCourtBattleIsSteppedByTheController) {
  struct Case {
    int32_t result;
    const char* pick;
    int32_t cleared;
  };
  // Won goes on as cleared; lost takes the lost branch, time over the story's "ChkTimeOut".
  const Case cases[] = {{1, "0", 1}, {2, "1", 0}, {3, "ChkTimeOut", 0}};
  for (const Case& c : cases) {
    log.clear();
    TrialController court;
    court.SetPhaseStory(story);
    court.SetMinigameLink(games);
    court.phase = 1;
    games.battle_result = c.result;
    games.load_frames = games.play_frames = 2;
    story.asks = 0;
    story.wait_after = 1;  // the intro runs one frame before the script waits
    court.SetName("stage000");
    court.request = TrialController::kRequestCourtBattle;
    std::string pick;
    for (int32_t frame = 1; frame <= 20 && pick.empty(); ++frame) {
      court.Frame();
      TrialController::WorkEnd end;
      if (court.TakeWorkEnd(&end)) pick = end.pick;
    }
    EXPECT_EQ(pick, c.pick);
    EXPECT_EQ(court.GetClearedPhases(), c.cleared);
    court.Frame();  // its closing state
    EXPECT_EQ(Joined(),
              "bgm -1, style 1, battle created, load, load, director 0, intro 350, clear wait, opponent, "
              "opponent, battle started, pause 0, director 0, step, step, director 1, battle destroyed, style 0, "
              "clear wait, pause 1, resident 2")
        << c.result;
    EXPECT_EQ(court.phase, 1);
    EXPECT_FALSE(court.IsWorking());
  }
}

TEST_F(TrialMinigamePhasesTest, ChapterSixCourtBattleHandsItsInputFlagToTheHelpPermission) {
  // Asked once when created, then after each play step (never while it
  // loads or its intro runs); the last step's flag is the one left.
  games.battle_result = 1;
  games.load_frames = 2;
  games.play_frames = 4;
  games.input_active = {0, 1, 1, 0, 0};
  story.wait_after = 1;
  std::string pick;
  EXPECT_GT(RunToEnd(TrialController::kRequestCourtBattle, &pick), 0);
  EXPECT_EQ(pick, "0");
  EXPECT_EQ(story.helps, (std::vector<int32_t>{0, 1, 1, 0, 0}));
  EXPECT_EQ(games.input_asks, 5u);
}

TEST_F(TrialMinigamePhasesTest, TheBaseLinkEndsEveryMinigameAsASkip) {
  TrialMinigameLink skip;
  TrialController bare;
  bare.SetMinigameLink(skip);
  bare.SetName("stage000");
  bare.request = 9;
  TrialController::WorkEnd end;
  for (int32_t frame = 0; frame < 4; ++frame) bare.Frame();
  ASSERT_TRUE(bare.TakeWorkEnd(&end));
  EXPECT_STREQ(end.pick, "0");
  EXPECT_EQ(bare.GetClearedPhases(), 1);
}

// Each request taken has its verbose line before the minigame's own, as the
// debates' "trial: request 1 (nonstop)", and the result line after it.
TEST_F(TrialMinigamePhasesTest, EachRequestTakenHasItsVerboseLine) {
  const struct {
    int32_t request;
    const char* line;
    const char* result;
  } cases[] = {
      {9, "trial: request 9 (anagram)", "trial: anagram -> 0"},
      {10, "trial: request 10 (brain drive)", "trial: brain drive -> 0"},
      {11, "trial: request 11 (picture dig)", "trial: picture dig -> 0"},
      {12, "trial: request 12 (argument battle)", "trial: argument battle -> 0"},
      {13, "trial: request 13 (court battle)", "trial: court battle -> 0"},
  };
  for (const auto& c : cases) {
    std::string pick;
    const std::string out = q7test::CaptureLog(KtLogLevel::kInfo, [&] { RunToEnd(c.request, &pick); });
    const size_t line = out.find(c.line), result = out.find(c.result);
    EXPECT_NE(line, std::string::npos) << out;
    EXPECT_NE(result, std::string::npos) << out;
    EXPECT_LT(line, result) << out;
    EXPECT_EQ(out.find("trial: request", line + 1), std::string::npos) << "one line a request: " << out;
    trial.Frame();  // the court battle's closing state
  }
}

}  // namespace
