// Captures on lavapipe: a small frame paints a different rectangle at each
// stage of view 0 (its 3D passes, its 3DPP node, its 2D layer, its POST node)
// and of the screen (INTEGRATE, DISPLAY); each capture mode of each channel
// must hold exactly the picture that the live frame has at its stage (the
// same frame played only up to that stage), the half-size channel that
// picture halved; a freeze shows the capture instead of the live picture.
// Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "kernel/thread.h"
#include "postprocess/postprocess_server.h"
#include "shell/game_view_captures.h"
#include "shell/render_command_queue.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"
#include "support/small_graphic_server.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The stages at which the frame paints, in the order the frame plays them.
enum Stage : int32_t { kOpaq, k3dpp, kDisp, kPost, kIntegrate, kDisplay, kStageCount };

// Where each stage paints (x, y, width, height in pixels of the 64 x 64 frame; even, so halving is exact).
constexpr int32_t kRects[kStageCount][4] = {
    {4, 4, 24, 24}, {20, 20, 16, 16}, {36, 4, 24, 12}, {36, 12, 8, 30}, {2, 40, 40, 20}, {30, 50, 30, 10},
};

struct Paint {
  KtRenderTarget* source;
  KtRenderTarget* destination;
  platform::GpuRect rect;
};

KtGraphicServer* g_server = nullptr;

int32_t PaintCallback(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  Paint paint;
  std::memcpy(&paint, command->payload(), sizeof(paint));
  g_server->BlitTarget(paint.destination, paint.rect, paint.source, platform::GpuRect{0, 0, 4, 4});
  return 1;
}

KtRenderTarget* MakeTarget(const char* name, int32_t width, int32_t height) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kKtRenderTargetKindColor;
  record.width = record.pitch = width;
  record.height = height;
  record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
  return new KtRenderTarget(record);
}

// The engine's view of the graphic server for these frames: a 64 x 64 frame
// target of the test's own, the copies done by the lavapipe device.
class SmallFrameGraphic final : public FakeGraphicServer {
 public:
  void CopyTarget(KtRenderTarget* destination, KtRenderTarget* source) override {
    g_server->CopyTarget(destination, source);
  }
};

class GameViewCapturesRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_.Start("CaptureRender", platform::GpuBackendKind::kVulkan);
    if (gpu_.server->GetBackendKind() != platform::GpuBackendKind::kVulkan || gpu_.server->GetDevice() == nullptr)
      GTEST_SKIP() << "no Vulkan device";
    g_server = gpu_.server.get();
    frame_ = Own(MakeTarget("frame", 64, 64));
    ASSERT_NE(frame_->GetColorView(), nullptr);
    graphic_.frame = frame_;
    KtGetEngineServers().graphic = &graphic_;
    for (int32_t i = 0; i < 4; ++i) postprocess_.AddWorkBuffer(Own(MakeTarget("work", 64, 64)));
    for (int32_t i = 0; i < 2; ++i) postprocess_.AddWorkBuffer(Own(MakeTarget("half work", 32, 32)));
    for (int32_t i = 0; i < kPaletteSize; ++i) palette_[i] = Own(MakeTarget("solid", 4, 4));
    queue_.SetWindowThreadId(KtGetCurrentThreadId());  // posts run at once on this thread
  }

  void TearDown() override {
    captures_.Reset();
    for (KtRenderTarget* target : owned_) KtReleaseRenderTarget(target);
    g_server = nullptr;
    gpu_.Stop();
  }

  KtRenderTarget* Own(KtRenderTarget* target) {
    owned_.push_back(target);
    return target;
  }

  // One frame with the colours of `seed`, painted up to `last` stage; with
  // `captures` the capture steps of task phase 4 run too. Returns the frame
  // target's picture (and the view's own target's into `view_picture`).
  Bytes Frame(int32_t seed, int32_t last = kStageCount - 1, bool captures = true, Bytes* view_picture = nullptr) {
    KtDynamicPacketServer pool(1 << 22);
    KtDynamicPacket packet("main", 0x40000);
    KtEnv env("main", &packet);
    KtGraphicBindThread(&env, &packet, 0);
    env.BeginFrame();
    views_.BuildFramePassNodes(&env);
    // The palette: the background and one colour per stage, all different for another seed.
    for (int32_t i = 0; i < kPaletteSize; ++i) {
      const float rgba[4] = {float((37 * (i + 1) + 90 * seed) % 256) / 255.0f,
                             float((71 * (i + 2) + 40 * seed) % 256) / 255.0f,
                             float((53 * (i + 3) + 150 * seed) % 256) / 255.0f, 1.0f};
      gpu_.server->ClearTarget(palette_[i], rgba);
    }
    KtRenderTarget* view_target = views_.GetViewOutputTarget(0, frame_);
    AddPaint(env, views_.GetViewInitNode(0), palette_[kStageCount], frame_, {0, 0, 64, 64});
    if (view_target != frame_) AddPaint(env, views_.GetViewInitNode(0), palette_[kStageCount], view_target, {0, 0, 64, 64});
    KtPassNode* nodes[kStageCount] = {views_.GetViewOpaqNode(0), views_.GetView3dppNode(0), views_.GetViewDispNode(0),
                                      views_.GetViewPostNode(0), views_.Get2DCamera(),       views_.GetFront2DCamera()};
    for (int32_t stage = 0; stage <= last; ++stage) {
      const int32_t* r = kRects[stage];
      AddPaint(env, nodes[stage], palette_[stage], stage <= kPost ? view_target : frame_,
               {r[0], r[1], r[0] + r[2], r[1] + r[3]});
    }
    if (captures) {
      captures_.DrawCapturedViews(&env);
      captures_.RecordCaptures(&env);
    }
    const KtDrawCommandList lists[1] = {env.commands()};
    KtEnv::GatherCommands(env.root(), lists, 1);
    KtEnv::ExecuteNodes(env.root());
    EXPECT_TRUE(gpu_.server->FinishAndExecuteCommandList(true));
    env.EndFrame();
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    if (view_picture != nullptr) *view_picture = Read(view_target);
    return Read(frame_);
  }

  void AddPaint(KtEnv& env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination,
                platform::GpuRect rect) {
    ASSERT_NE(node, nullptr);
    env.SetDrawCallback(&PaintCallback);
    KtDrawCommand* command = env.AddDrawCommand(node, 0.0f, sizeof(Paint));
    ASSERT_NE(command, nullptr);
    const Paint paint{source, destination, rect};
    std::memcpy(command->payload(), &paint, sizeof(paint));
  }

  Bytes Read(KtRenderTarget* target) {
    Bytes rgba;
    int32_t width = 0, height = 0;
    if (target == nullptr || !gpu_.server->ReadBackTarget(target, &rgba, &width, &height)) return {};
    EXPECT_EQ(width, target->width);
    EXPECT_EQ(height, target->height);
    return rgba;
  }

  static constexpr int32_t kPaletteSize = kStageCount + 1;  // the stages' colours and the background

  ScopedEngineGlobals globals_;
  q7test::SmallGraphicServer gpu_;
  SmallFrameGraphic graphic_;
  KtPostprocessServer postprocess_{nullptr, 0};
  RenderCommandQueue queue_;
  GameViews views_;
  DisplayedCaptures displayed_;
  GameViewCaptures captures_{queue_, views_, &displayed_};
  KtRenderTarget* frame_ = nullptr;
  KtRenderTarget* palette_[kPaletteSize] = {};
  std::vector<KtRenderTarget*> owned_;
};

// The picture halved: each 2 x 2 block averaged (the rectangles lie on even pixels, so each block is one colour).
Bytes Halve(const Bytes& full) {
  Bytes half(32 * 32 * 4);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x)
      for (int32_t c = 0; c < 4; ++c) {
        int32_t sum = 0;
        for (int32_t dy = 0; dy < 2; ++dy)
          for (int32_t dx = 0; dx < 2; ++dx) sum += full[((size_t(2 * y + dy) * 64) + size_t(2 * x + dx)) * 4 + c];
        half[(size_t(y) * 32 + size_t(x)) * 4 + c] = uint8_t((sum + 2) / 4);
      }
  return half;
}

testing::AssertionResult SamePicture(const Bytes& got, const Bytes& want, int32_t tolerance) {
  if (got.size() != want.size() || got.empty())
    return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(int(got[i]) - int(want[i])) > tolerance)
      return testing::AssertionFailure() << "byte " << i << " (pixel " << i / 4 << ") is " << int(got[i])
                                         << ", expected " << int(want[i]);
  return testing::AssertionSuccess();
}

// The stage at which each mode takes its picture.
constexpr int32_t kModeStage[5] = {-1, k3dpp, kPost, kIntegrate, kDisplay};

TEST_F(GameViewCapturesRenderTest, EveryModeOfEveryChannelCopiesTheLiveFrameAtItsStage) {
  struct Case {
    const char* name;
    int32_t mode;
    int32_t channel;  // 0 screen, 1 view 0's slot, 2 half size
    bool view_targets;
  };
  const Case cases[] = {
      {"screen, mode 1", 1, 0, false},        {"screen, mode 2", 2, 0, false},
      {"screen, mode 3", 3, 0, false},        {"screen, mode 4", 4, 0, false},
      {"view slot, mode 1", 1, 1, false},     {"view slot, mode 2", 2, 1, false},
      {"view slot, mode 3", 3, 1, false},     {"view slot, mode 4", 4, 1, false},
      {"half size, mode 2", 2, 2, false},     {"half size, mode 4", 4, 2, false},
      {"screen, mode 1, own target", 1, 0, true}, {"view slot, mode 2, own target", 2, 1, true},
      {"half size, mode 2, own target", 2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    captures_.Reset();
    captures_.DestroyViewTarget(0);
    if (c.view_targets) {
      captures_.EnableViewTargets();
    } else {
      captures_.DisableViewTargets();
    }
    captures_.CreateViewTarget(0);
    ASSERT_NE(views_.GetViewTarget(0), nullptr);
    using Request = void (GameViewCaptures::*)(int32_t);
    if (c.channel == 0) {
      const Request requests[5] = {nullptr, &GameViewCaptures::RequestCapture3D, &GameViewCaptures::RequestCapturePost};
      if (c.mode <= 2) (captures_.*requests[c.mode])(0);
      if (c.mode == 3) captures_.RequestScreenCapture();
      if (c.mode == 4) captures_.RequestFullCapture();
    } else if (c.channel == 1) {
      const Request requests[5] = {nullptr, &GameViewCaptures::RequestViewCapture3D,
                                   &GameViewCaptures::RequestViewCapturePost,
                                   &GameViewCaptures::RequestViewCaptureScreen, &GameViewCaptures::RequestViewCaptureFull};
      (captures_.*requests[c.mode])(0);
    } else if (c.mode == 2) {
      captures_.RequestSmallCapturePost(0);
    } else {
      captures_.RequestSmallFullCapture();
    }
    auto done = [&] {
      return c.channel == 0 ? captures_.IsCaptureDone()
                            : c.channel == 1 ? captures_.HasViewCapture(-1) : captures_.IsSmallCaptureDone();
    };
    EXPECT_FALSE(done());
    Bytes live_view;
    const Bytes live = Frame(1, kStageCount - 1, true, &live_view);
    ASSERT_TRUE(done());
    KtRenderTarget* buffer = c.channel == 0 ? captures_.GetCaptureTexture()
                             : c.channel == 1 ? captures_.GetViewCaptureTexture(-1)
                                              : captures_.GetSmallCaptureTexture();
    ASSERT_NE(buffer, nullptr);
    const Bytes captured = Read(buffer);

    // The live frame at the capture's stage: the same frame, played only up to it.
    Bytes at_stage_view;
    Bytes at_stage = Frame(1, kModeStage[c.mode], false, &at_stage_view);
    if (c.mode == 4) {
      EXPECT_TRUE(SamePicture(at_stage, live, 0));
    }  // mode 4 is the frame as displayed
    const Bytes& want = c.mode <= 2 && c.view_targets ? at_stage_view : at_stage;
    if (c.channel == 2) {
      EXPECT_TRUE(SamePicture(captured, Halve(want), 2));
    } else {
      EXPECT_TRUE(SamePicture(captured, want, 0));
    }
    // A later stage's rectangle is not in it: the copy ran at its own stage, not at the end.
    if (c.mode < 4 && !c.view_targets) {
      EXPECT_FALSE(SamePicture(captured, c.channel == 2 ? Halve(live) : live, 2));
    }
  }
}

TEST_F(GameViewCapturesRenderTest, AFreezeShowsTheCaptureInsteadOfTheLivePicture) {
  captures_.CreateViewTarget(0);
  // Frozen before any capture: the live picture, nothing hidden.
  captures_.FreezeScreen();
  const Bytes live_a = Frame(1);
  EXPECT_TRUE(SamePicture(Frame(1, kStageCount - 1, false), live_a, 0));
  EXPECT_TRUE(captures_.IsViewDrawn(0));

  struct Case {
    const char* name;
    int32_t mode;
  };
  for (const Case& c : {Case{"mode 4", 4}, Case{"mode 3", 3}, Case{"mode 2", 2}, Case{"mode 1", 1}}) {
    SCOPED_TRACE(c.name);
    captures_.UnfreezeScreen();
    if (c.mode == 1) captures_.RequestCapture3D(0);
    if (c.mode == 2) captures_.RequestCapturePost(0);
    if (c.mode == 3) captures_.RequestScreenCapture();
    if (c.mode == 4) captures_.RequestFullCapture();
    Frame(1);
    ASSERT_TRUE(captures_.IsCaptureDone());
    captures_.FreezeScreen();
    EXPECT_FALSE(captures_.IsViewDrawn(0));
    // Another frame with other colours: the capture up to its stage, the live picture after it.
    const Bytes frozen = Frame(2);
    const Bytes live_b = Frame(2, kStageCount - 1, false);
    EXPECT_FALSE(SamePicture(frozen, live_b, 2));
    const Bytes captured = Read(captures_.GetCaptureTexture());
    Bytes want = captured;
    // What the frame paints after the capture's stage shows live over it (mode 4: nothing).
    for (int32_t stage = kModeStage[c.mode] + 1; stage < kStageCount; ++stage) {
      const int32_t* r = kRects[stage];
      for (int32_t y = r[1]; y < r[1] + r[3]; ++y)
        for (int32_t x = r[0]; x < r[0] + r[2]; ++x)
          std::memcpy(&want[(size_t(y) * 64 + size_t(x)) * 4], &live_b[(size_t(y) * 64 + size_t(x)) * 4], 4);
    }
    EXPECT_TRUE(SamePicture(frozen, want, 0));
  }
}

}  // namespace
