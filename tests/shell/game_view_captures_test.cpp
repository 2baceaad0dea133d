// The capture bookkeeping on a fake graphic server: requests, pending and done
// modes, buffers taken and returned, what is displayed and what it covers, and
// the copies phase 4 records (played back as the fake's copy list).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/thread.h"
#include "postprocess/postprocess_server.h"
#include "shell/game_view_captures.h"
#include "shell/render_command_queue.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

namespace {

// Targets without GPU objects: the frame target and six work buffers like it
// (the pool lends only buffers of the requested size).
KtRenderTarget* Sized(const char* name) {
  KtRenderTargetRecord record;
  record.name = name;
  record.width = record.pitch = 1920;
  record.height = 1080;
  return new KtRenderTarget(record);
}
KtRenderTarget* Buffer(int i) {
  static KtRenderTarget* buffers[6] = {Sized("work 0"), Sized("work 1"), Sized("work 2"),
                                       Sized("work 3"), Sized("work 4"), Sized("work 5")};
  return buffers[i];
}
KtRenderTarget* FrameTarget() {
  static KtRenderTarget* frame = Sized("frame");
  return frame;
}

using Copy = std::pair<KtRenderTarget*, KtRenderTarget*>;  // (destination, source)

class GameViewCapturesTest : public ::testing::Test {
 protected:
  GameViewCapturesTest() {
    KtGetEngineServers() = KtEngineServers{};
    KtGetEngineServers().graphic = &graphic_;
    graphic_.frame = FrameTarget();
    for (int i = 0; i < 6; ++i) postprocess_.AddWorkBuffer(Buffer(i));
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
  }

  // One frame's phase 4 over freshly built pass nodes; returns the copies played back.
  std::vector<Copy> Phase4() {
    KtDynamicPacketServer pool(1 << 20);
    KtDynamicPacket packet("main", 0x10000);
    KtEnv env("main", &packet);
    env.BeginFrame();
    views_.BuildFramePassNodes(&env);
    captures_.DrawCapturedViews(&env);
    captures_.RecordCaptures(&env);
    graphic_.copies.clear();
    KtEnv::GatherCommands(env.root(), &env.commands(), 1);
    KtEnv::ExecuteNodes(env.root());
    env.EndFrame();
    return graphic_.copies;
  }

  KtRenderTarget* Frame() { return graphic_.frame; }

  ScopedEngineGlobals globals_;
  FakeGraphicServer graphic_;
  KtPostprocessServer postprocess_{nullptr, 0};
  RenderCommandQueue queue_;
  GameViews views_;
  DisplayedCaptures displayed_;
  GameViewCaptures captures_{queue_, views_, &displayed_};
};

TEST_F(GameViewCapturesTest, ARequestIsDoneAfterThePhaseThatCopiedIt) {
  captures_.CreateViewTarget(0);
  ASSERT_EQ(views_.GetViewTarget(0), Buffer(0));
  captures_.RequestScreenCapture();
  EXPECT_FALSE(captures_.IsCaptureDone());
  KtRenderTarget* buffer = captures_.GetCaptureTexture();
  ASSERT_EQ(buffer, Buffer(1));
  EXPECT_EQ(Phase4(), (std::vector<Copy>{{buffer, Frame()}}));
  EXPECT_TRUE(captures_.IsCaptureDone());
  // Done once: the next frames copy nothing more.
  EXPECT_TRUE(Phase4().empty());
  // A new request clears the done flag at once, returns the old buffer and takes one again.
  captures_.RequestFullCapture();
  EXPECT_FALSE(captures_.IsCaptureDone());
  EXPECT_EQ(postprocess_.busy_work_buffers(), 2);
  EXPECT_EQ(captures_.GetCaptureTexture(), Buffer(1));
}

TEST_F(GameViewCapturesTest, ACaptureOfAViewWithoutItsTargetStaysPendingUntilTheTargetExists) {
  captures_.EnableViewTargets();
  captures_.RequestCapture3D(1);
  EXPECT_TRUE(captures_.IsView3DCapturePending(1));
  EXPECT_FALSE(captures_.IsView3DCapturePending(0));
  EXPECT_TRUE(Phase4().empty());
  EXPECT_TRUE(Phase4().empty());
  EXPECT_FALSE(captures_.IsCaptureDone());
  captures_.CreateViewTarget(1);
  KtRenderTarget* target = views_.GetViewTarget(1);
  ASSERT_NE(target, nullptr);
  // The buffer is taken in the next phase 4, the copy made in the one after
  // (a buffer lent late in a frame may have served that frame's passes).
  EXPECT_TRUE(Phase4().empty());
  EXPECT_NE(captures_.GetCaptureTexture(), nullptr);
  EXPECT_FALSE(captures_.IsCaptureDone());
  const std::vector<Copy> copies = Phase4();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].second, target);  // the view's own target
  EXPECT_TRUE(captures_.IsCaptureDone());
  EXPECT_FALSE(captures_.IsView3DCapturePending(1));
}

TEST_F(GameViewCapturesTest, TheLastViewRequestedAnswersForViewMinusOne) {
  captures_.CreateViewTarget(0);
  captures_.CreateViewTarget(2);
  captures_.RequestViewCaptureFull(2);
  captures_.RequestViewCapture3D(0);
  Phase4();
  EXPECT_TRUE(captures_.HasViewCapture(0));
  EXPECT_TRUE(captures_.HasViewCapture(2));
  EXPECT_FALSE(captures_.HasViewCapture(1));
  captures_.RequestViewCapturePost(2);
  EXPECT_FALSE(captures_.HasViewCapture(-1));  // view 2's slot, cleared by the request
  EXPECT_EQ(captures_.GetViewCaptureTexture(-1), captures_.GetViewCaptureTexture(2));
  Phase4();
  EXPECT_TRUE(captures_.HasViewCapture(-1));
}

TEST_F(GameViewCapturesTest, FrozenWithoutACaptureDisplaysAndHidesNothing) {
  captures_.CreateViewTarget(0);
  captures_.FreezeScreen();
  EXPECT_TRUE(Phase4().empty());
  const DisplayedCaptures d = captures_.ComputeDisplayed();
  EXPECT_FALSE(d.mode3 || d.mode4 || d.view_mode1[0] || d.view_mode2[0]);
  EXPECT_TRUE(captures_.IsViewDrawn(0));
  EXPECT_TRUE(captures_.IsViewScreenLive(0));
}

TEST_F(GameViewCapturesTest, AShownModeFourSlotHidesEveryViewAndWinsOverModeThreeSlots) {
  for (int32_t view = 0; view < 3; ++view) captures_.CreateViewTarget(view);
  captures_.RequestViewCaptureScreen(0);
  captures_.RequestViewCaptureFull(1);
  captures_.RequestViewCapture3D(2);
  Phase4();
  KtRenderTarget* mode3 = captures_.GetViewCaptureTexture(0);
  KtRenderTarget* mode4 = captures_.GetViewCaptureTexture(1);
  for (int32_t view = 0; view < 3; ++view) captures_.ShowViewTarget(view);
  EXPECT_TRUE(displayed_.mode3 && displayed_.mode4 && displayed_.view_mode1[2]);
  for (int32_t view = 0; view < 3; ++view) {
    EXPECT_FALSE(captures_.IsViewDrawn(view));
    EXPECT_FALSE(captures_.IsViewPostDrawn(view));
    EXPECT_FALSE(captures_.IsViewScreenLive(view));
  }
  // Only the mode-4 slot is shown, at DISPLAY; the covered view's mode-1 capture is not drawn either.
  EXPECT_EQ(Phase4(), (std::vector<Copy>{{Frame(), mode4}}));
  captures_.HideViewTarget(1);
  EXPECT_EQ(Phase4(), (std::vector<Copy>{{Frame(), mode3}}));
  // Destroying a view hides its slot too.
  captures_.DestroyViewTarget(0);
  EXPECT_FALSE(displayed_.mode3);
  EXPECT_EQ(Phase4(), (std::vector<Copy>{{Frame(), captures_.GetViewCaptureTexture(2)}}));
  EXPECT_FALSE(captures_.IsViewDrawn(2));
  EXPECT_TRUE(captures_.IsViewPostDrawn(2));  // mode 1 covers the 3D picture only
}

TEST_F(GameViewCapturesTest, ViewTexturesAndLiveSceneTargetsFollowWhatIsDisplayed) {
  captures_.CreateViewTarget(0);
  captures_.CreateViewTarget(1);
  EXPECT_EQ(captures_.GetViewTexture(0), nullptr);  // view targets off
  captures_.EnableViewTargets();
  EXPECT_EQ(captures_.GetViewTexture(0), views_.GetViewTarget(0));
  captures_.RequestViewCapturePost(0);
  Phase4();
  captures_.ShowViewTarget(0);
  EXPECT_EQ(captures_.GetViewTexture(0), captures_.GetViewCaptureTexture(0));
  EXPECT_EQ(captures_.GetViewTexture(1), views_.GetViewTarget(1));
  // With view targets on, a mode-2 capture is shown through the view's texture, not copied.
  EXPECT_TRUE(Phase4().empty());
  // Live scene target: none for a view under a higher drawn one; views 3-7 their own target.
  EXPECT_EQ(captures_.GetLiveSceneTarget(0), nullptr);
  views_.SetViewTarget(5, Buffer(5));
  EXPECT_EQ(captures_.GetLiveSceneTarget(5), Buffer(5));
  captures_.RequestFullCapture();
  Phase4();
  captures_.FreezeScreen();
  EXPECT_EQ(captures_.GetViewTexture(0), nullptr);
  EXPECT_EQ(captures_.GetViewTexture(1), nullptr);
  EXPECT_EQ(Phase4(), (std::vector<Copy>{{Frame(), captures_.GetCaptureTexture()}}));
}

}  // namespace
