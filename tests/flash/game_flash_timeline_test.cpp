// Timelines: frame stepping, gotos that replay frames without their actions,
// the flow actions, and what the frame tags do to the depth table.
#include "flash/game_flash_timeline.h"

#include <gtest/gtest.h>

#include <string>

#include "flash_test_host.h"
#include "kernel/string_hash.h"
#include "support/flash_file_builder.h"
#include "support/log_capture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_flash_timeline_test {

namespace {

using namespace q7test;
// The writers' own types of these names are at global scope too.
using q7test::FlashColorTransform;
using q7test::FlashFrame;
using q7test::FlashMatrix;
using q7test::FlashQuad;
using q7test::FlashSignedBits;
using q7test::FlashTag;
using q7test::FlashTimeline;

// A movie played through the test host.
struct Movie {
  explicit Movie(const FlashFileBuilder& builder) : bytes(builder.Build()), resource(ReadFlash(bytes)) {
    EXPECT_NE(resource, nullptr);
    if (resource != nullptr) {
      EXPECT_TRUE(host.Attach(resource.get()));
    }
  }
  GameFlashMainTimeline& main() { return *host.main(); }
  void Update(int times = 1) {
    for (int i = 0; i < times; ++i) host.main()->Update();
  }

  std::vector<uint8_t> bytes;
  std::unique_ptr<GameFlashResource> resource;
  FlashTestHost host;
};

// A frame that reports "frame" with its number when its actions run.
FlashFrame Counted(int n, const std::string& label = "", FlashActions more = FlashActions()) {
  FlashActions a = more;
  a.GetUrl("frame", std::to_string(n));
  return {label, {FlashDoAction(a)}};
}

// The numbers of the frames whose actions ran, with "~" before those that ran seeking.
std::string Ran(const FlashTestHost& host) {
  std::string out;
  for (const auto& u : host.urls) {
    if (u.url != "frame") continue;
    if (!out.empty()) out += ' ';
    if (u.seeking) out += '~';
    out += u.target;
  }
  return out;
}

FlashFileBuilder Frames(int count, FlashTimeline main = {}) {
  for (int i = static_cast<int>(main.frames.size()); i < count; ++i) main.frames.push_back(Counted(i));
  FlashFileBuilder b;
  b.AddShape({FlashQuad{}});
  b.AddMain(main);
  return b;
}

TEST(FlashTimeline, PlaysOneFrameAnUpdateAndStopsOnItsLastFrame) {
  Movie m(Frames(3));
  m.Update(3);
  EXPECT_EQ(Ran(m.host), "0 1 2");
  EXPECT_FALSE(m.main().IsTimelineStopped());
  m.Update();  // the end frame
  EXPECT_TRUE(m.main().IsTimelineStopped());
  EXPECT_EQ(m.main().GetCurrentFrame(), 2u);
  m.Update(3);  // a stopped timeline does not even re-run its frame
  EXPECT_EQ(Ran(m.host), "0 1 2");
}

TEST(FlashTimeline, FractionalAdvances) {
  struct Case {
    float advance;
    int updates;
    const char* ran;
  };
  const Case cases[] = {
      {0.5f, 4, "0 0 1 1"},   // a frame's tags run on two updates before the next frame
      {2.5f, 2, "0 1 2 2 3 4"},  // up to three frames an update
      {0.0f, 3, "0 0 0"},     // advance 0 runs the current frame again
  };
  for (const Case& c : cases) {
    Movie m(Frames(6));
    m.main().SetAdvanceAmount(c.advance);
    m.Update(c.updates);
    EXPECT_EQ(Ran(m.host), c.ran) << c.advance;
  }
}

TEST(FlashTimeline, GotoLabelReplaysTheFramesBeforeItWithoutActionsThenPlaysOn) {
  FlashTimeline main;
  for (int i = 0; i < 12; ++i) main.frames.push_back(Counted(i, i == 10 ? "fl_wait" : ""));
  // A stop and a goto in replayed frames must do nothing.
  main.frames[3] = Counted(3, "", FlashActions().Stop());
  main.frames[5] = Counted(5, "", FlashActions().GotoFrame(1));
  main.frames[4].tags.push_back(FlashPlaceObject(1, 3, 0));
  Movie m(Frames(12, main));
  m.Update(2);  // frames 0 and 1 play
  ASSERT_GE(m.main().GotoLabel(KtStringHash("fl_wait")), 0);
  m.Update();
  EXPECT_EQ(Ran(m.host), "0 1 ~0 ~1 ~2 ~3 ~4 ~5 ~6 ~7 ~8 ~9 10");
  EXPECT_FALSE(m.main().IsTimelineStopped());
  EXPECT_EQ(m.main().GetLayer().GetEntry(0)->shape != nullptr, true);  // placed by replayed frame 4
  m.Update();
  EXPECT_EQ(m.host.CountUrls("frame"), 4);  // 0, 1, 10, 11: replayed frames count nothing
  EXPECT_EQ(m.main().GetCurrentFrame(), 12u);  // stepped onto the end frame
}

TEST(FlashTimeline, GotoWithRewindRebuildsTheDisplayFromFrameZero) {
  FlashTimeline main{.depth_count = 3};
  main.frames.push_back({"", {FlashPlaceObject(1, 3, 0)}});
  main.frames.push_back({"", {FlashPlaceObject(2, 3, 0)}});
  main.frames.push_back({"", {FlashRemoveObject2(1)}});
  main.frames.push_back({"", {FlashPlaceObject(3, 3, 0)}});
  Movie m(Frames(4, main));
  m.Update(4);
  EXPECT_EQ(m.host.live.size(), 2u);  // depths 2 and 3
  ASSERT_TRUE(m.main().GotoFrame(1, true));
  m.Update();  // rewinds, replays frame 0, runs frame 1
  ASSERT_EQ(m.host.live.size(), 2u);
  EXPECT_NE(m.main().GetLayer().GetEntry(0)->shape, nullptr);
  EXPECT_NE(m.main().GetLayer().GetEntry(1)->shape, nullptr);
  EXPECT_EQ(m.main().GetLayer().GetEntry(2)->shape, nullptr);
}

TEST(FlashTimeline, GotoWithoutRewindReplaysOnTopOfTheDisplay) {
  Movie m(Frames(25));
  m.main().SetAdvanceAmount(20.0f);
  m.Update();  // frames 0 to 19 run, the timeline stands on frame 20
  ASSERT_EQ(m.main().GetCurrentFrame(), 20u);
  m.host.urls.clear();
  ASSERT_TRUE(m.main().GotoFrame(5, false));
  m.main().SetAdvanceAmount(1.0f);
  m.Update();
  EXPECT_EQ(Ran(m.host), "5");  // a target before the current frame replays nothing
  m.host.urls.clear();
  ASSERT_TRUE(m.main().GotoFrame(9, false));
  m.Update();
  EXPECT_EQ(Ran(m.host), "~6 ~7 ~8 9");  // from the frame current at the request
}

// The logic thread may post several gotos before the window thread's next
// update (a slow window frame): the replay starts where the first one would
// have started, so nothing the earlier goto would have rebuilt is lost.
TEST(FlashTimeline, GotosBeforeOneUpdateReplayFromWhereTheFirstStarts) {
  struct Case {
    bool first_rewinds;
    const char* ran;
  };
  const Case cases[] = {
      {true, "~0 ~1 ~2 ~3 ~4 ~5 ~6 ~7 ~8 ~9 ~10 ~11 12"},  // a rebuild, then a goto on top: still rebuilt
      {false, "~3 ~4 ~5 ~6 ~7 ~8 ~9 ~10 ~11 12"},          // two gotos on top: from the first's frame
  };
  for (const Case& c : cases) {
    Movie m(Frames(25));
    m.Update(3);  // frames 0 to 2 run, the timeline stands on frame 3
    m.host.urls.clear();
    ASSERT_TRUE(m.main().GotoFrame(10, c.first_rewinds));
    ASSERT_TRUE(m.main().GotoFrame(12, false));
    m.Update();
    EXPECT_EQ(Ran(m.host), c.ran) << c.first_rewinds;
    EXPECT_EQ(m.main().GetCurrentFrame(), 13u);
  }
}

TEST(FlashTimeline, GotoPastTheEndFrameIsRefused) {
  FlashTimeline main;
  main.frames = {Counted(0), Counted(1, "", FlashActions().GotoFrame(7)), Counted(2)};
  Movie m(Frames(3, main));
  // The data's own goto past the end changes nothing: frame 2 follows frame 1.
  std::string log = CaptureLog(KtLogLevel::kWarning, [&] { m.Update(3); });
  EXPECT_NE(log.find("goto frame 7 refused"), std::string::npos) << log;
  EXPECT_EQ(Ran(m.host), "0 1 2");
  const uint32_t state = m.main().GetStateFlags();
  const uint32_t frame = m.main().GetCurrentFrame();
  log = CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_FALSE(m.main().GotoFrame(4, true)); });
  EXPECT_NE(log.find("goto frame 4 refused"), std::string::npos) << log;
  EXPECT_EQ(m.main().GetStateFlags(), state);
  EXPECT_EQ(m.main().GetCurrentFrame(), frame);
  // The end frame itself is a frame of the timeline: replay, then stop there.
  EXPECT_TRUE(m.main().GotoFrame(3, true));
  m.Update();
  EXPECT_EQ(Ran(m.host), "0 1 2 ~0 ~1 ~2");
  EXPECT_TRUE(m.main().IsTimelineStopped());
}

TEST(FlashTimeline, FlowActions) {
  struct Case {
    const char* what;
    FlashActions actions;  // run by frame 1 of a five-frame timeline
    int updates;           // after the one that ran frame 1
    const char* ran;
    uint32_t bits;         // action bits after the frame-1 update
  };
  const Case cases[] = {
      {"stop", FlashActions().Stop(), 3, "0 1", GameFlashTimeline::kActionStop},
      {"stop then play", FlashActions().Stop().Play(), 1, "0 1 2", GameFlashTimeline::kActionStop | GameFlashTimeline::kActionPlay},
      {"goto frame", FlashActions().GotoFrame(3), 1, "0 1 ~0 ~1 ~2 3", GameFlashTimeline::kActionGoto},
      {"goto label", FlashActions().GotoLabel("four"), 1, "0 1 ~0 ~1 ~2 ~3 4", GameFlashTimeline::kActionGoto},
      {"goto unknown label", FlashActions().GotoLabel("none"), 1, "0 1 2", GameFlashTimeline::kActionGoto},
      {"last goto wins", FlashActions().GotoFrame(4).GotoFrame(3).GotoLabel("none"), 1, "0 1 ~0 ~1 ~2 3", GameFlashTimeline::kActionGoto},
      // Next and previous frame act only on a stopped timeline.
      {"next while playing", FlashActions().Next(), 1, "0 1 2", GameFlashTimeline::kActionNextFrame},
      // The step hold ends the update that set it; the timeline then plays on.
      {"stop, next", FlashActions().Stop().Next(), 2, "0 1 2 3", GameFlashTimeline::kActionStop | GameFlashTimeline::kActionNextFrame},
      {"stop, previous", FlashActions().Stop().Previous(), 2, "0 1 0 1", GameFlashTimeline::kActionStop | GameFlashTimeline::kActionPreviousFrame},
      {"only the end record", FlashActions(), 1, "0 1 2", 0},
  };
  for (const Case& c : cases) {
    FlashTimeline main;
    for (int i = 0; i < 5; ++i) main.frames.push_back(Counted(i, i == 4 ? "four" : ""));
    main.frames[1] = {"", {FlashDoAction(c.actions), FlashDoAction(FlashActions().GetUrl("frame", "1"))}};
    Movie m(Frames(5, main));
    m.Update(2);
    EXPECT_EQ(m.main().GetActionBits() & 0x1F, c.bits) << c.what;
    m.Update(c.updates);
    EXPECT_EQ(Ran(m.host), c.ran) << c.what;
  }
}

}  // namespace

}  // namespace game_flash_timeline_test
