// The game's movie from the logic thread's calls to the window thread's task:
// with no window poster installed the posted creation and kill run at once,
// and the tests run the task's phase and the deletion passes by hand.
#include "media/game_movie.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/task_server.h"
#include "media/movie_decoder.h"
#include "platform/file.h"
#include "platform/file_memory.h"

namespace {

// A decoder that plays `frames` steps and records its calls.
class FakeDecoder : public KtMovieDecoder {
 public:
  static inline int32_t frames = 3;
  static inline std::vector<std::string> calls;
  bool Open(const char* path) override {
    calls.push_back(std::string("Open ") + path);
    return true;
  }
  void Start() override { calls.push_back("Start"); }
  bool Step() override {
    calls.push_back("Step");
    return ++steps_ < frames;
  }
  void Stop() override { calls.push_back("Stop"); }

 private:
  int32_t steps_ = 0;
};

class GameMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMovieForTest();
    files_.AddFile("boot/movie_logo.mp4", {0, 1, 2, 3});
    files_.AddFile("movie/ending.mp4", {4, 5});
    FakeDecoder::calls.clear();
    FakeDecoder::frames = 3;
  }
  void TearDown() override {
    SetMovieDecoderFactory(nullptr);
    ResetMovieForTest();
  }
  // One window frame of the task, then one logic frame's update.
  void Frame() {
    tasks_.RunPhase1();
    tasks_.DeleteDeadTasks();
    UpdateMovie();
  }

  platform::MemoryFileSystem files_;
  platform::ScopedFileSystem scoped_{&files_};
  KtTaskServer tasks_;
};

TEST_F(GameMovieTest, AFoundMovieIsPreparedThenEndsOnceStartedWithoutADecoder) {
  ASSERT_TRUE(PrepareMovie("boot/movie_logo.mp4", 0.5f));
  EXPECT_EQ(GetMovieState(), MovieState::kPreparing);
  EXPECT_FLOAT_EQ(GetMovieVolume(), 0.5f);
  EXPECT_FALSE(IsMovieFinished());
  EXPECT_EQ(IsMovieIdle(), 0);
  UpdateMovie();  // the task has not run yet
  EXPECT_FALSE(IsMoviePrepared());
  Frame();
  EXPECT_TRUE(IsMoviePrepared());
  Frame();  // it waits to be started
  EXPECT_TRUE(IsMoviePrepared());
  StartMovie();
  EXPECT_EQ(GetMovieState(), MovieState::kPlaying);
  Frame();
  EXPECT_TRUE(IsMovieFinished());
  ReleaseMovie();
  EXPECT_EQ(GetMovieState(), MovieState::kIdle);
  // The task goes on the second deletion pass after its death.
  EXPECT_EQ(IsMovieIdle(), 0);
  Frame();
  Frame();
  EXPECT_EQ(IsMovieIdle(), 1);
}

TEST_F(GameMovieTest, AMissingFileIsReadyAndFinishesAtOnce) {
  ASSERT_TRUE(PrepareMovie("boot/no_such_movie.mp4", 1.0f));
  Frame();
  EXPECT_TRUE(IsMoviePrepared());
  StartMovie();
  UpdateMovie();
  EXPECT_TRUE(IsMovieFinished());
}

TEST_F(GameMovieTest, ANameIsTheMovieFolder) {
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  ASSERT_TRUE(PrepareMovie("ending", 1.0f));
  Frame();
  EXPECT_EQ(FakeDecoder::calls, std::vector<std::string>{"Open movie/ending.mp4"});
}

TEST_F(GameMovieTest, ADecoderPlaysToItsEndOrUntilStopped) {
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  for (const bool stop : {false, true}) {
    FakeDecoder::calls.clear();
    ASSERT_TRUE(PrepareMovie("boot/movie_logo.mp4", 1.0f));
    Frame();
    StartMovie();
    Frame();
    Frame();
    EXPECT_EQ(GetMovieState(), MovieState::kPlaying);
    if (stop) {
      StopMovie();
      EXPECT_EQ(GetMovieState(), MovieState::kStopping);
    }
    Frame();
    EXPECT_TRUE(IsMovieFinished());
    const std::vector<std::string> played = {"Open boot/movie_logo.mp4", "Start", "Step", "Step", "Step"};
    const std::vector<std::string> stopped = {"Open boot/movie_logo.mp4", "Start", "Step", "Step", "Stop"};
    EXPECT_EQ(FakeDecoder::calls, stop ? stopped : played);
    ReleaseMovie();
    Frame();
    Frame();
    ASSERT_EQ(IsMovieIdle(), 1);
  }
}

// One movie at a time: a second one releases the first, whose task is
// freed before the second's is made (they share the control block), and
// the second then plays as any; one prepared after a release waits too.
TEST_F(GameMovieTest, OneMovieAtATime) {
  EXPECT_FALSE(PrepareMovie("", 1.0f));
  EXPECT_FALSE(PrepareMovie(std::string(300, 'a').c_str(), 1.0f));
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  FakeDecoder::frames = 1000;
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "after a release" : "over a playing movie");
    FakeDecoder::calls.clear();
    ASSERT_TRUE(PrepareMovie("boot/movie_logo.mp4", 1.0f));
    Frame();
    StartMovie();
    Frame();
    ASSERT_EQ(GetMovieState(), MovieState::kPlaying);
    if (released) ReleaseMovie();
    ASSERT_TRUE(PrepareMovie("ending", 1.0f));
    EXPECT_EQ(GetMovieState(), MovieState::kPreparing);
    for (int32_t i = 0; i < 5 && !IsMoviePrepared(); ++i) Frame();
    ASSERT_TRUE(IsMoviePrepared());
    StartMovie();
    Frame();
    const std::vector<std::string> calls = {"Open boot/movie_logo.mp4", "Start", "Step", "Stop",
                                            "Open movie/ending.mp4", "Start", "Step"};
    EXPECT_EQ(FakeDecoder::calls, calls);
    StopMovie();
    Frame();
    ReleaseMovie();
    Frame();
    Frame();
    ASSERT_EQ(IsMovieIdle(), 1);
  }
}

}  // namespace

namespace {

// A movie named by an id has a soundtrack cue; a cue the movie sheet lacks
// (there is no sheet here) would hold the movie for ever: it plays without sound.
TEST_F(GameMovieTest, AMissingSoundtrackCuePlaysWithoutSound) {
  files_.AddFile("movie/movie_90.mp4", {1, 2, 3});
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  ASSERT_TRUE(PrepareMovie("movie/movie_90.mp4", -1.0f));
  EXPECT_FLOAT_EQ(GetMovieVolume(), 1.0f);  // the default
  Frame();
  EXPECT_TRUE(IsMoviePrepared());
  StartMovie();
  for (int32_t i = 0; i < 3; ++i) Frame();
  EXPECT_TRUE(IsMovieFinished());
  const std::vector<std::string> played = {"Open movie/movie_90.mp4", "Start", "Step", "Step", "Step"};
  EXPECT_EQ(FakeDecoder::calls, played);
}

}  // namespace

namespace {

// The screen's caption calls, frame by frame.
class CaptionScreen : public KtMovieScreen {
 public:
  void DrawCaption(int32_t table, int32_t line) override { drawn.push_back({table, line}); }
  std::vector<std::pair<int32_t, int32_t>> drawn;
};

// Movie 3 shows its three caption lines of table 48 while its clock (two a
// frame from the start) is in their ranges, and not before it starts; a
// movie without captions shows none.
TEST_F(GameMovieTest, CaptionsFollowTheClockOfAPlayingMovie) {
  files_.AddFile("movie/movie_03_US.mp4", {1, 2, 3});
  files_.AddFile("movie/movie_90.mp4", {1, 2, 3});
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  FakeDecoder::frames = 100000;
  for (const char* name : {"movie/movie_03.mp4", "movie/movie_90.mp4"}) {
    SCOPED_TRACE(name);
    CaptionScreen screen;
    SetMovieScreen(&screen);
    ASSERT_TRUE(PrepareMovie(name, 1.0f));
    for (int32_t i = 0; i < 10; ++i) {
      Frame();
      tasks_.RunPhase3();
    }
    EXPECT_TRUE(screen.drawn.empty());
    StartMovie();
    std::map<std::pair<int32_t, int32_t>, int32_t> frames;  // (table, line) -> frames shown
    std::pair<int32_t, int32_t> first_at{-1, -1};  // frame of the first caption, of the last
    for (int32_t frame = 1; frame <= 700; ++frame) {
      screen.drawn.clear();
      Frame();
      tasks_.RunPhase3();
      ASSERT_LE(screen.drawn.size(), 1u);
      if (screen.drawn.empty()) continue;
      ++frames[screen.drawn[0]];
      if (first_at.first < 0) first_at.first = frame;
      first_at.second = frame;
    }
    if (std::string(name) == "movie/movie_90.mp4") {
      EXPECT_TRUE(frames.empty());
    } else {
      // Clock 840 on the 420th frame; 1290 on the 645th.
      EXPECT_EQ(first_at, std::make_pair(420, 645));
      const std::map<std::pair<int32_t, int32_t>, int32_t> expected = {{{48, 0}, 58}, {{48, 1}, 88}, {{48, 2}, 61}};
      EXPECT_EQ(frames, expected);
    }
    StopMovie();
    Frame();
    ReleaseMovie();
    Frame();
    Frame();
    ASSERT_EQ(IsMovieIdle(), 1);
    SetMovieScreen(nullptr);
  }
}

}  // namespace

namespace {

class HalfVolume : public MovieSettings {
 public:
  float GetDefaultVolume() override { return 0.3f; }
};

// A movie asked for at a volume plays at it; asked for at none (negative),
// at the settings' default, the music option in the game.
TEST_F(GameMovieTest, TheVolumeIsTheCallersOrTheSettingsDefault) {
  HalfVolume settings;
  const struct {
    MovieSettings* settings;
    float asked, volume;
  } cases[] = {{nullptr, -1.0f, 1.0f}, {&settings, -1.0f, 0.3f}, {&settings, 0.0f, 0.0f}, {&settings, 0.7f, 0.7f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    SetMovieSettings(c.settings);
    ASSERT_TRUE(PrepareMovie("ending", c.asked));
    EXPECT_FLOAT_EQ(GetMovieVolume(), c.volume);
    ReleaseMovie();
    Frame();
    Frame();
    ASSERT_EQ(IsMovieIdle(), 1);
  }
  SetMovieSettings(nullptr);
}

}  // namespace

namespace {

// The movie's states as the logic thread sees them frame by frame: idle,
// preparing, prepared, playing, finished, idle; a stopped movie passes
// through stopping.
TEST_F(GameMovieTest, StatesRunPreparedPlayingFinishedAndBackToIdle) {
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new FakeDecoder(); });
  FakeDecoder::frames = 5;
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped" : "played");
    std::vector<int32_t> states = {static_cast<int32_t>(GetMovieState())};
    const auto note = [&] {
      const int32_t state = static_cast<int32_t>(GetMovieState());
      if (states.back() != state) states.push_back(state);
    };
    ASSERT_TRUE(PrepareMovie("boot/movie_logo.mp4", 1.0f));
    note();
    for (int32_t frame = 0; frame < 20 && !IsMovieFinished(); ++frame) {
      Frame();
      note();
      if (IsMoviePrepared()) StartMovie();
      note();
      if (stop && GetMovieState() == MovieState::kPlaying) StopMovie();
      note();
    }
    ReleaseMovie();
    note();
    const std::vector<int32_t> played = {0, 1, 2, 3, 5, 0};
    const std::vector<int32_t> stopped = {0, 1, 2, 3, 4, 5, 0};
    EXPECT_EQ(states, stop ? stopped : played);
    Frame();
    Frame();
    ASSERT_EQ(IsMovieIdle(), 1);
  }
}

}  // namespace
