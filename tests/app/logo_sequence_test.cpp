// The logo mode's state machine, driven frame by frame over scripted
// services: the boot movie's skip, the screens' time limits and keys, the
// cautions' loading order, the Chinese rule and the end after the kill.
#include "app/logo_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSlotA = 10, kSlotB = 11;

// A world the sequence runs in. Frames count Step calls from 1. Flash movies
// play `in_frames` after "fl_in" and `out_frames` after "fl_out"; "fl_wait" stops.
class FakeLogoServices : public LogoServices {
 public:
  // What the world does.
  int32_t prepare_frames = 2;       // movie updates until prepared
  int32_t movie_frames = 1000;      // movie updates of playback until it ends by itself
  int32_t idle_delay = 2;           // frames from the release until the movie task is gone
  int32_t startup_frame = 0;        // first frame the start-up package is done
  int32_t task_frame = 0;           // first frame the local holds the task
  int32_t boot_frame = 0;           // first frame of boot state 3
  int32_t load_frames[2] = {1, 1};  // frames from the load until a caution is ready
  int32_t in_frames = 4, out_frames = 3;
  int32_t kill_delay = 2;  // frames until the window thread has run the kill
  bool chinese = false;
  std::set<int32_t> keys;  // frames with a key pressed

  // What the sequence did, "frame: call".
  std::vector<std::string> calls;
  std::vector<float> alphas;
  int32_t frame = 0;

  int32_t FirstFrameOf(const std::string& call) const {
    for (const std::string& line : calls) {
      const size_t colon = line.find(": ");
      if (line.substr(colon + 2) == call) return std::stoi(line.substr(0, colon));
    }
    return -1;
  }
  bool Did(const std::string& call) const { return FirstFrameOf(call) >= 0; }

  void UpdateMovie() override {
    if (movie_ == Movie::kPreparing && ++movie_count_ >= prepare_frames) movie_ = Movie::kPrepared;
    if (movie_ == Movie::kPlaying && ++movie_count_ >= movie_frames) movie_ = Movie::kFinished;
    if (movie_ == Movie::kStopping) movie_ = Movie::kFinished;
  }
  bool IsMoviePrepared() override { return movie_ == Movie::kPrepared; }
  void StartMovie() override {
    Log("StartMovie");
    movie_ = Movie::kPlaying;
    movie_count_ = 0;
  }
  void StopMovie() override {
    Log("StopMovie");
    if (movie_ == Movie::kPlaying) movie_ = Movie::kStopping;
  }
  bool IsMovieFinished() override { return movie_ == Movie::kFinished || movie_ == Movie::kIdle; }
  void ReleaseMovie() override {
    Log("ReleaseMovie");
    movie_ = Movie::kIdle;
    idle_frame_ = frame + idle_delay;
  }
  bool IsMovieIdle() override { return movie_ == Movie::kIdle && frame >= idle_frame_; }
  bool IsAnyKeyTrigger() override { return keys.count(frame) != 0; }
  bool IsStartupPackageDone() override { return frame >= startup_frame; }
  bool HasLogoTask() override { return frame >= task_frame && (kill_frame_ < 0 || frame < kill_frame_); }
  int32_t BootState() override { return frame >= boot_frame ? 3 : 2; }
  void WaitPartitionBinds() override { Log("WaitPartitionBinds"); }
  int32_t LoadCaution(int32_t which) override {
    Log("LoadCaution " + std::to_string(which));
    ready_frame_[which] = frame + load_frames[which];
    return which == 0 ? kSlotA : kSlotB;
  }
  void PostLogoTexture() override { Log("PostLogoTexture"); }
  void PostLogoAlpha(float alpha) override { alphas.push_back(alpha); }
  bool IsScreenReady(int32_t slot) override { return frame >= ready_frame_[Index(slot)]; }
  bool IsPlayEnd(int32_t slot) override { return frame >= play_end_[Index(slot)]; }
  void SetLayer(int32_t slot, int32_t layer) override {
    Log("SetLayer " + std::to_string(slot) + " " + std::to_string(layer));
  }
  void SetPriority(int32_t slot, int32_t priority) override {
    Log("SetPriority " + std::to_string(slot) + " " + std::to_string(priority));
  }
  void GotoLabel(int32_t slot, uint32_t label) override {
    const LogoLabels& labels = LogoLabels::Get();
    const char* name = label == labels.in ? "fl_in" : label == labels.wait ? "fl_wait" : label == labels.out ? "fl_out" : "?";
    Log("GotoLabel " + std::to_string(slot) + " " + name);
    const int32_t length = label == labels.in ? in_frames : label == labels.out ? out_frames : 0;
    play_end_[Index(slot)] = frame + length;
  }
  void ReleaseScreen(int32_t slot) override { Log("ReleaseScreen " + std::to_string(slot)); }
  bool IsChineseText() override { return chinese; }
  void PostKillLogoTask() override {
    Log("PostKillLogoTask");
    kill_frame_ = frame + kill_delay;
  }
  void ReleaseStartupPackage() override { Log("ReleaseStartupPackage"); }
  void ResetFrameDrawList() override { Log("ResetFrameDrawList"); }

 private:
  enum class Movie { kIdle, kPreparing, kPrepared, kPlaying, kStopping, kFinished };
  static int32_t Index(int32_t slot) { return slot == kSlotA ? 0 : 1; }
  void Log(const std::string& call) { calls.push_back(std::to_string(frame) + ": " + call); }

  Movie movie_ = Movie::kPreparing;  // PrepareMovie came before the first frame
  int32_t movie_count_ = 0;
  int32_t idle_frame_ = 0;
  int32_t kill_frame_ = -1;
  int32_t ready_frame_[2] = {1 << 30, 1 << 30};
  int32_t play_end_[2] = {0, 0};
};

// Runs frames until the sequence ends (or a limit); the frame it ended on.
int32_t RunToEnd(FakeLogoServices& services, LogoSequence& sequence, int32_t limit = 5000) {
  while (services.frame < limit) {
    ++services.frame;
    if (sequence.Step()) return services.frame;
  }
  return -1;
}

// Frames until the sequence is in `state` (-1: never within the limit).
int32_t RunUntil(FakeLogoServices& services, LogoSequence& sequence, LogoSequence::State state, int32_t limit = 5000) {
  while (services.frame < limit && sequence.state() != state) {
    ++services.frame;
    sequence.Step();
  }
  return sequence.state() == state ? services.frame : -1;
}

TEST(LogoSequenceTest, AKeySkipsTheMovieFromItsThirtiethFrameOn) {
  // The movie starts on frame 2 (prepared after two updates); its n-th frame is frame 2 + n.
  const struct {
    int32_t movie_frame;  // of the key press
    bool skips;
  } cases[] = {{1, false}, {15, false}, {29, false}, {30, true}, {31, true}, {90, true}};
  for (const auto& c : cases) {
    FakeLogoServices services;
    services.movie_frames = 200;
    services.keys = {2 + c.movie_frame};
    LogoSequence sequence(services);
    ASSERT_GT(RunToEnd(services, sequence), 0);
    EXPECT_EQ(services.FirstFrameOf("StartMovie"), 2);
    EXPECT_EQ(services.FirstFrameOf("StopMovie"), c.skips ? 2 + c.movie_frame : -1) << c.movie_frame;
    // Skipped or not, the movie is released once it has finished: the frame after the stop, or at its end.
    EXPECT_EQ(services.FirstFrameOf("ReleaseMovie"), c.skips ? 3 + c.movie_frame : 2 + 200 + 1) << c.movie_frame;
  }
}

TEST(LogoSequenceTest, EachScreenStaysAtMost120FramesUnlessAKeyLeavesItEarlier) {
  struct Case {
    const char* screen;
    LogoSequence::State shown;
    int32_t key_after;  // frames into the shown state; 0: no key
    int32_t frames;     // frames the state lasts, counting the one it is left on
  };
  const Case cases[] = {
      {"logo", LogoSequence::kLogoShown, 0, 121},          {"logo", LogoSequence::kLogoShown, 1, 1},
      {"logo", LogoSequence::kLogoShown, 57, 57},          {"download", LogoSequence::kDownloadShown, 0, 121},
      {"download", LogoSequence::kDownloadShown, 9, 9},    {"second", LogoSequence::kSecondShown, 0, 121},
      {"second", LogoSequence::kSecondShown, 120, 120},
  };
  for (const Case& c : cases) {
    FakeLogoServices services;
    LogoSequence sequence(services);
    const int32_t entered = RunUntil(services, sequence, c.shown);
    ASSERT_GT(entered, 0) << c.screen;
    // The state's first frame is the one after it was entered.
    if (c.key_after > 0) services.keys = {entered + c.key_after};
    while (sequence.state() == c.shown) {
      ++services.frame;
      sequence.Step();
    }
    EXPECT_EQ(services.frame - entered, c.frames) << c.screen << " key " << c.key_after;
  }
}

TEST(LogoSequenceTest, TheLogoFadesInAndOutOverSixtyFramesEach) {
  FakeLogoServices services;
  LogoSequence sequence(services);
  ASSERT_GT(RunToEnd(services, sequence), 0);
  ASSERT_EQ(services.alphas.size(), 120u);
  EXPECT_FLOAT_EQ(services.alphas[0], 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(services.alphas[59], 1.0f);
  EXPECT_FLOAT_EQ(services.alphas[60], 1.0f - 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(services.alphas[119], 0.0f);
}

TEST(LogoSequenceTest, AScreenIsLeftOnlyOnceTheNextOneHasLoaded) {
  // Keys on every frame: only the loading holds the screens.
  const struct {
    int32_t load_a, load_b;
  } cases[] = {{1, 1}, {400, 1}, {1, 600}, {300, 900}};
  for (const auto& c : cases) {
    FakeLogoServices services;
    services.load_frames[0] = c.load_a;
    services.load_frames[1] = c.load_b;
    for (int32_t f = 1; f < 3000; ++f) services.keys.insert(f);
    LogoSequence sequence(services);
    ASSERT_GT(RunToEnd(services, sequence), 0);
    const int32_t loaded = services.FirstFrameOf("LoadCaution 0");
    // The logo is left (its 60-frame fade-out begins) no earlier than the
    // download caution is ready; the caution comes in on the fade's last frame.
    const int32_t logo_left = services.FirstFrameOf("GotoLabel 10 fl_in") - 59;
    EXPECT_GE(logo_left, loaded + c.load_a) << c.load_a;
    EXPECT_GE(services.FirstFrameOf("GotoLabel 10 fl_out"), loaded + c.load_b) << c.load_b;
  }
}

TEST(LogoSequenceTest, ChineseSkipsTheDownloadCaution) {
  for (const bool chinese : {false, true}) {
    FakeLogoServices services;
    services.chinese = chinese;
    LogoSequence sequence(services);
    ASSERT_GT(RunToEnd(services, sequence), 0);
    EXPECT_EQ(services.Did("GotoLabel 10 fl_in"), !chinese);
    EXPECT_EQ(services.Did("GotoLabel 10 fl_out"), !chinese);
    EXPECT_TRUE(services.Did("GotoLabel 11 fl_in"));
    EXPECT_TRUE(services.Did("GotoLabel 11 fl_out"));
    // Both slots were loaded and both are released.
    EXPECT_TRUE(services.Did("ReleaseScreen 10"));
    EXPECT_TRUE(services.Did("ReleaseScreen 11"));
    EXPECT_TRUE(services.Did("SetLayer 11 -2"));
    EXPECT_TRUE(services.Did("SetPriority 11 100"));
  }
}

TEST(LogoSequenceTest, TheModeEndsOnlyAfterTheKillHasRun) {
  for (const int32_t delay : {1, 2, 7}) {
    FakeLogoServices services;
    services.kill_delay = delay;
    LogoSequence sequence(services);
    const int32_t ended = RunToEnd(services, sequence);
    const int32_t killed = services.FirstFrameOf("PostKillLogoTask");
    ASSERT_GT(killed, 0);
    EXPECT_EQ(ended, killed + delay) << delay;
    EXPECT_EQ(services.FirstFrameOf("ReleaseStartupPackage"), ended);
    EXPECT_EQ(services.FirstFrameOf("ResetFrameDrawList"), ended);
    // The second caution went out before its slot was released and the task killed.
    EXPECT_LT(services.FirstFrameOf("GotoLabel 11 fl_out"), killed);
    EXPECT_EQ(services.FirstFrameOf("ReleaseScreen 11"), killed);
  }
}

TEST(LogoSequenceTest, TheLogoWaitsForThePackageTheTaskTheBootAndTheMovieTask) {
  struct Case {
    int32_t startup, task, boot, idle_delay;
    int32_t expected;  // the frame the cautions are loaded on
  };
  // The movie ends on frame 3 (one frame of playback, as without a decoder) and is released on frame 4.
  const Case cases[] = {
      {0, 0, 0, 0, 5}, {50, 0, 0, 0, 50}, {0, 70, 0, 0, 70}, {0, 0, 90, 0, 90}, {0, 0, 0, 30, 34}, {40, 60, 20, 10, 60},
  };
  for (const Case& c : cases) {
    FakeLogoServices services;
    services.movie_frames = 1;
    services.startup_frame = c.startup;
    services.task_frame = c.task;
    services.boot_frame = c.boot;
    services.idle_delay = c.idle_delay;
    LogoSequence sequence(services);
    ASSERT_GT(RunToEnd(services, sequence), 0);
    EXPECT_EQ(services.FirstFrameOf("ReleaseMovie"), 4);
    EXPECT_EQ(services.FirstFrameOf("WaitPartitionBinds"), c.expected);
    EXPECT_EQ(services.FirstFrameOf("LoadCaution 0"), c.expected);
    EXPECT_EQ(services.FirstFrameOf("LoadCaution 1"), c.expected);
    EXPECT_EQ(services.FirstFrameOf("PostLogoTexture"), c.expected);
  }
}

TEST(LogoSequenceTest, AbandoningReleasesWhatIsHeld) {
  FakeLogoServices services;
  LogoSequence sequence(services);
  ASSERT_GT(RunUntil(services, sequence, LogoSequence::kDownloadShown), 0);
  sequence.Abandon();
  EXPECT_TRUE(services.Did("ReleaseScreen 10"));
  EXPECT_TRUE(services.Did("ReleaseScreen 11"));
  EXPECT_TRUE(services.Did("PostKillLogoTask"));
  EXPECT_TRUE(services.Did("ReleaseStartupPackage"));
  EXPECT_TRUE(sequence.Step());
}

}  // namespace
