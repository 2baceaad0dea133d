// The frame: step order, present pacing, occlusion, device loss, the back-buffer
// blit and the point mappings that share its geometry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "kernel/game_server.h"

namespace gs_test {
namespace {

using ::testing::ElementsAre;

class GameServerFrameTest : public GameServerFixture {};

TEST_F(GameServerFrameTest, BeginFrameOrder) {
  Start();
  server_->BeginFrame();
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("env.begin main", "env.attach thread0 main", "env.attach thread1 main",
                          "env.attach thread2 main", "env.attach thread3 main", "env.attach thread4 main",
                          "env.attach thread5 main", "pad.Update", "mouse.SetDisplaySize 1920 1080", "mouse.Update",
                          "keyboard.Update", "post.BeginFrame", "model.begin"));
  server_->EndFrame(0);
}

TEST_F(GameServerFrameTest, EndFrameOrder) {
  Start();
  server_->BeginFrame();
  GetTrace().Clear();
  server_->EndFrame(0);
  server_->WaitVideoThread();
  EXPECT_THAT(GetTrace().Main(),
              ElementsAre("file.update", "sound.Update", "model.end", "env.push main", "env.display main frame null",
                          "text.flush", "mouse.EndFrame", "sound.SecondStep", "post.CopyTarget frame color",
                          "env.pop main", "env.root main", "middleware.run", "graphic.FinishAndExecuteCommandList 1",
                          "graphic.CopyResource capture0 final", "file.update", "graphic.Present 0 0", "post.EndFrame",
                          "graphic.EndFrame", "text.reset", "env.end main", "env.end thread0", "env.end thread1",
                          "env.end thread2", "env.end thread3", "env.end thread4", "env.end thread5", "vrm.rotate"));
  EXPECT_THAT(GetTrace().Video(), ElementsAre("graphic.VideoBegin", "video.attributes", "video.gather root 7 1234567",
                                              "video.execute", "graphic.VideoEnd"));
}

TEST_F(GameServerFrameTest, CaptureTexturesRotateWithTheFrameCounter) {
  Start();
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_THAT(Only(GetTrace().Main(), "graphic.CopyResource"),
              ElementsAre("graphic.CopyResource capture0 final", "graphic.CopyResource capture1 final",
                          "graphic.CopyResource capture2 final", "graphic.CopyResource capture3 final",
                          "graphic.CopyResource capture0 final"));
}

TEST_F(GameServerFrameTest, PresentPacing) {
  for (int32_t sync_mode = 0; sync_mode <= 3; ++sync_mode) {
    SCOPED_TRACE(sync_mode);
    Start();
    constexpr int32_t kFrames = 6;
    for (int32_t i = 0; i < kFrames; ++i) Frame(sync_mode);
    const std::vector<uint64_t>& times = g_fakes.graphic->present_times;
    ASSERT_EQ(times.size(), size_t(kFrames));
    if (sync_mode == 0) {
      EXPECT_EQ(server_->yields, 0);
      EXPECT_EQ(times.front(), times.back());  // nothing moved the clock
    }
    for (size_t i = 1; i < times.size(); ++i) {
      const double interval = double(times[i] - times[i - 1]);
      EXPECT_GE(interval, sync_mode * kKtFrameLengthMicroseconds);
      // The wait ends at the first measurement past the mark (one yield moves the clock 1000 us).
      EXPECT_LT(interval, sync_mode * kKtFrameLengthMicroseconds + 1000.0);
    }
    EXPECT_THAT(Only(GetTrace().Main(), "graphic.Present"), ::testing::Each(std::string("graphic.Present 0 0")));
    EXPECT_EQ(server_->frame_counter(), kFrames);
    EXPECT_EQ(server_->summed_present_intervals(), kFrames * sync_mode);
    EXPECT_EQ(KtGetFrameCounter(), kFrames);
    EXPECT_EQ(KtGetSummedPresentIntervals(), kFrames * sync_mode);
    EXPECT_EQ(KtGetFrameSyncMode(), sync_mode);
    EXPECT_EQ(server_->current_end_of_frame_time(), NowUs());
    server_.reset();
  }
}

TEST_F(GameServerFrameTest, PacingSummaryFollowsTheLatestRunOfPacedPresents) {
  Start();
  for (int32_t i = 0; i < 5; ++i) Frame(1);
  AdvanceUs(10'000);  // a frame that took 10 ms: its wait is shorter, the period the same
  for (int32_t i = 0; i < 4; ++i) Frame(1);
  const std::vector<uint64_t>& times = g_fakes.graphic->present_times;
  ASSERT_EQ(times.size(), 9u);
  const KtPresentPacing pacing = server_->PresentPacing(100, 0);
  EXPECT_EQ(pacing.periods, 8);
  EXPECT_DOUBLE_EQ(pacing.mean_period, double(times.back() - times.front()) / 8.0);
  AdvanceUs(40'000);  // a frame longer than a period: late by its excess
  Frame(1);
  EXPECT_NEAR(server_->PresentPacing(100, 0).late_max, 40'000.0 - kKtFrameLengthMicroseconds, 1000.0);
  EXPECT_EQ(server_->PresentPacing(2, 1).periods, 2);
  // A present paced at two frames ends the run; the next run starts afresh.
  Frame(2);
  EXPECT_EQ(server_->PresentPacing(100, 0).periods, 0);
  for (int32_t i = 0; i < 3; ++i) Frame(1);
  EXPECT_EQ(server_->PresentPacing(100, 0).periods, 2);
  // More presents than the ring keeps: the latest ones.
  server_->yield_step_us = 4000;
  for (int32_t i = 0; i < KtGameServer::kPacedPresentsKept + 10; ++i) Frame(1);
  EXPECT_EQ(server_->PresentPacing(1'000'000, 0).periods, KtGameServer::kPacedPresentsKept - 1);
  const std::vector<uint64_t>& all = g_fakes.graphic->present_times;
  EXPECT_DOUBLE_EQ(server_->PresentPacing(3, 0).mean_period, double(all.back() - all[all.size() - 4]) / 3.0);
}

TEST_F(GameServerFrameTest, SyncModeTwoPresentsAtMostThirtyTimesASecond) {
  Start();
  server_->yield_step_us = 7;  // fine steps: the limit is the pacing, not the step
  const uint64_t start = NowUs();
  while (NowUs() - start < 1'000'000) Frame(2);
  int32_t in_one_second = 0;
  for (uint64_t time : g_fakes.graphic->present_times) in_one_second += time - start < 1'000'000;
  EXPECT_LE(in_one_second, 30);
  EXPECT_GE(in_one_second, 29);
}

TEST_F(GameServerFrameTest, WaitCountsFromTheEndOfThePreviousWait) {
  Start();
  Frame(1);
  const uint64_t end_of_wait = server_->last_present_time();
  EXPECT_EQ(end_of_wait, NowUs());
  AdvanceUs(10'000);  // a long frame: only the rest of the frame length is waited for
  Frame(1);
  EXPECT_GE(NowUs() - end_of_wait, uint64_t(kKtFrameLengthMicroseconds));
  EXPECT_LT(NowUs() - end_of_wait, uint64_t(kKtFrameLengthMicroseconds) + 1000);
  AdvanceUs(40'000);  // longer than a frame: no wait at all
  const int32_t yields = server_->yields;
  Frame(1);
  EXPECT_EQ(server_->yields, yields);
}

TEST_F(GameServerFrameTest, ExclusiveFullScreenPresentsWithVerticalSync) {
  KtGameServerParameters parameters = TestParameters();
  parameters.full_screen_kind = 0;
  Start(parameters);
  server_->ApplyWindowMode(1, 0, 0);
  GetTrace().Clear();
  Frame(1);
  Frame(0);
  EXPECT_THAT(Only(GetTrace().Main(), "graphic.Present"), ElementsAre("graphic.Present 1 0", "graphic.Present 0 0"));
}

TEST_F(GameServerFrameTest, OccludedPresentsAreTestsUntilVisibleAgain) {
  Start();
  g_fakes.graphic->present_results = {kKtPresentOccluded, kKtPresentOccluded, kKtPresentOk, kKtPresentOk};
  for (int32_t i = 0; i < 4; ++i) Frame(1);
  EXPECT_THAT(Only(GetTrace().Main(), "graphic.Present"),
              ElementsAre("graphic.Present 0 0", "graphic.Present 0 1", "graphic.Present 0 1", "graphic.Present 0 0"));
  EXPECT_EQ(server_->occluded(), 0);
}

TEST_F(GameServerFrameTest, LostDeviceIsRecreatedBeforeTheNextFrame) {
  for (int32_t result : {kKtPresentDeviceRemoved, kKtPresentDeviceReset}) {
    SCOPED_TRACE(result);
    Start();
    g_fakes.graphic->present_results = {result};
    Frame();
    const std::vector<std::string> trace = GetTrace().Main();
    const auto present = std::find(trace.begin(), trace.end(), "graphic.Present 0 0");
    ASSERT_NE(present, trace.end());
    EXPECT_EQ(*(present + 1), "graphic.EnumerateAdapters");
    EXPECT_EQ(*(present + 2), "graphic.RestoreD3DDevice -1");
    EXPECT_EQ(server_->pending_requests(), 0u);
    server_.reset();
  }
}

TEST_F(GameServerFrameTest, OtherPresentFailuresChangeNothing) {
  Start();
  g_fakes.graphic->present_results = {kKtPresentOccluded, int32_t(0x887A0001)};
  Frame();
  Frame();
  EXPECT_EQ(server_->occluded(), 1);  // kept from the last successful present
  EXPECT_TRUE(Only(GetTrace().Main(), "graphic.RestoreD3DDevice").empty());
}

TEST_F(GameServerFrameTest, AudioFailureIsReportedOnceAtOnce) {
  Start();
  g_fakes.sound->critical_failure = true;
  Frame();
  const std::vector<std::string> trace = GetTrace().Main();
  const auto present = std::find(trace.begin(), trace.end(), "graphic.Present 0 0");
  const auto event = std::find(trace.begin(), trace.end(), "event 8");
  const auto post_end = std::find(trace.begin(), trace.end(), "post.EndFrame");
  EXPECT_TRUE(present < event && event < post_end);  // delivered inside the message pump
  Frame();
  EXPECT_THAT(server_->events, ElementsAre(kKtWindowEventAudioFailed));
}

// A frame's logic frame marker reaches the screen with its picture: at the
// end of the window frame after the one that drew it; a frame dropped for a
// window change is never shown, so the marker on the screen stays the older one.
TEST_F(GameServerFrameTest, TheDrawnFramesMarkerIsPresentedWithItsPicture) {
  Start();
  EXPECT_EQ(server_->presented_frame_marker(), UINT64_MAX);
  struct Step {
    uint64_t drawn_marker;
    bool change_display;  // a display size change is asked for while the frame is drawn
    uint64_t presented_after;
  };
  const Step steps[] = {
      {UINT64_MAX, false, UINT64_MAX},  // nothing ran yet, and nothing was drawn before
      {4, false, UINT64_MAX},           // the empty first frame is on the screen
      {5, false, 4},
      {5, false, 5},   // a window frame that ran no new logic frame shows the same one again
      {6, true, 5},    // frame 5's second drawing is dropped with the change
      {7, false, 6},
      {9, false, 7},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    server_->BeginFrame();
    server_->SetDrawnFrameMarker(steps[i].drawn_marker);
    if (steps[i].change_display) server_->RequestDisplaySize(1280, 720);
    server_->EndFrame(0);
    server_->WaitVideoThread();
    EXPECT_EQ(server_->presented_frame_marker(), steps[i].presented_after);
  }
}

TEST_F(GameServerFrameTest, BlitCopiesOrLetterboxes) {
  struct Case {
    const char* name;
    int32_t display_width, display_height, frame_width, frame_height;
    std::string expected;
  };
  const Case cases[] = {
      {"same aspect", 1920, 1080, 1280, 720, "post.CopyTarget frame color"},
      {"bars left and right", 1280, 720, 1920, 1200, "env.letterbox main frame color 0.1000 0.0000"},
      {"bars top and bottom", 1920, 1200, 1920, 1080, "env.letterbox main frame color 0.0000 0.1000"},
      {"narrow frame", 1920, 1080, 1440, 1080, "env.letterbox main frame color 0.2500 0.0000"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fakes.graphic->display_width = c.display_width;
    g_fakes.graphic->display_height = c.display_height;
    g_fakes.graphic->frame_width = c.frame_width;
    g_fakes.graphic->frame_height = c.frame_height;
    GetTrace().Clear();
    server_->BlitToBackBuffer();
    EXPECT_THAT(GetTrace().Main(), ElementsAre(c.expected));
  }
  g_fakes.graphic->has_targets = false;
  GetTrace().Clear();
  server_->BlitToBackBuffer();
  EXPECT_TRUE(GetTrace().Main().empty());
}

TEST_F(GameServerFrameTest, PointMapping) {
  struct Case {
    const char* name;
    int32_t display_width, display_height, frame_width, frame_height;
    bool to_display;
    KtPoint2i in, out;
  };
  const Case cases[] = {
      // Frame 1920 x 1200 in a 1280 x 720 display: bars of 64 left and right.
      {"frame origin", 1280, 720, 1920, 1200, true, {0, 0}, {64, 0}},
      {"frame corner", 1280, 720, 1920, 1200, true, {1920, 1200}, {1216, 720}},
      {"rounded up", 1280, 720, 1920, 1200, true, {1, 1}, {65, 1}},
      {"rounded down", 1280, 720, 1920, 1200, true, {2, 2}, {65, 1}},
      {"display to frame", 1280, 720, 1920, 1200, false, {65, 1}, {2, 2}},
      {"display centre", 1280, 720, 1920, 1200, false, {640, 360}, {960, 600}},
      {"bar edge", 1280, 720, 1920, 1200, false, {64, 3}, {0, 5}},
      // Inside the bar: -106.67 + 0.5 is cut towards zero.
      {"inside the bar", 1280, 720, 1920, 1200, false, {0, 0}, {-106, 0}},
      // Frame 1920 x 1080 in a 1920 x 1200 display: bars of 60 top and bottom.
      {"top bar", 1920, 1200, 1920, 1080, true, {100, 0}, {100, 60}},
      {"bottom bar", 1920, 1200, 1920, 1080, true, {100, 1080}, {100, 1140}},
      {"back to the frame", 1920, 1200, 1920, 1080, false, {100, 60}, {100, 0}},
      {"above the picture", 1920, 1200, 1920, 1080, false, {0, 0}, {0, -59}},
      {"no bars", 1920, 1080, 1280, 720, false, {960, 540}, {640, 360}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_fakes.graphic->display_width = c.display_width;
    g_fakes.graphic->display_height = c.display_height;
    g_fakes.graphic->frame_width = c.frame_width;
    g_fakes.graphic->frame_height = c.frame_height;
    const KtPoint2i out = c.to_display ? KtFramePointToDisplay(c.in) : KtDisplayPointToFrame(c.in);
    EXPECT_EQ(out.x, c.out.x);
    EXPECT_EQ(out.y, c.out.y);
  }
  g_fakes.graphic->has_targets = false;
  EXPECT_EQ(KtDisplayPointToFrame({5, 5}).x, 0);
  EXPECT_EQ(KtFramePointToDisplay({5, 5}).y, 0);
}

TEST_F(GameServerFrameTest, BaseMappingScalesByTheDisplayFactors) {
  Start();
  g_fakes.graphic->width_factor = 1.5f;
  g_fakes.graphic->height_factor = 0.5f;
  EXPECT_EQ(KtBasePointToDisplay({3, 5}).x, 4);  // 4.5 truncated
  EXPECT_EQ(KtBasePointToDisplay({3, 5}).y, 2);
  EXPECT_EQ(KtBasePointToDisplay({-3, 5}).x, -4);
  const float source[4] = {10.0f, 20.0f, 30.0f, 40.0f};
  float destination[4];
  KtBaseRectToDisplay(destination, source);
  EXPECT_FLOAT_EQ(destination[0], 15.0f);
  EXPECT_FLOAT_EQ(destination[1], 10.0f);
  EXPECT_FLOAT_EQ(destination[2], 45.0f);
  EXPECT_FLOAT_EQ(destination[3], 20.0f);
}

}  // namespace
}  // namespace gs_test
