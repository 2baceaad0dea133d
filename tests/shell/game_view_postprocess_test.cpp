// A view's 3D and post chains run in a window frame, headless on the null GPU:
// the copies each node records reach the device in chain order, the 3D chain
// ends in the view's output, a missing 3D chain is a plain copy, and edits
// arrive through the render command queue (a wrong check word is ignored).
#include "shell/game_view_postprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_buffer.h"
#include "graphics/render_service.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "postprocess/postprocess_server.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace {

// Two records without data: a box filter (flips) and a square blur (can start the output).
alignas(16) const uint8_t kBoxSquare[] = {1, 0, 2, 0, 3, 0, 0};
alignas(16) const uint8_t kBox[] = {1, 0, 2, 0, 0};

class GameViewPostprocessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = q7test::UseRealFrameServers(&render_, platform::GpuBackendKind::kNull);
    // Posts from this thread run at once, as on the window thread.
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
    Start();
  }
  // A game server (it reads "config.txt" as parsed into GameConfig) with view
  // 0 on a target of its own and view targets on.
  void Start() {
    server_ = std::make_unique<q7test::HeadlessGameServer>(queue_, pacer_, lists_);
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x80000;
    parameters.size_index = 0;
    parameters.custom_width = 64;
    parameters.custom_height = 64;
    ASSERT_TRUE(server_->Initialize(parameters, "english"));
    view_buffer_ = std::make_unique<Kt2RenderBuffer>(kKtRenderTargetKindColor, 64u, 64u, 1u, 0x300u,
                                                     Kt2RenderBuffer::kMemoryVram);
    view_target_ = view_buffer_->CreateRenderTarget("view_target", kKtRenderTargetDisplayable);
    ASSERT_NE(view_target_, nullptr);
    server_->views().SetViewTargetsOn(1);
    server_->views().SetViewTarget(0, view_target_);
  }
  void Stop() {
    delete view_target_;
    view_target_ = nullptr;
    view_buffer_.reset();
    server_.reset();
  }
  void TearDown() override {
    Stop();
    KtGraphicsSetBackend(backend_);
  }

  // The copies that one window frame recorded on the device, in order.
  std::vector<std::string> FrameCopies() {
    platform::GpuDevice* device = KtGraphicServer::GetInstance()->GetDevice();
    device->ClearCallRecord();
    RunWindowFrame(*server_);
    server_->WaitVideoThread();
    // "destination source" per copy or blit.
    static const std::regex kCopy(R"(deferred\.CopyResource (.+) (.+))");
    static const std::regex kBlit(R"(deferred\.BlitTexture (.+?) \d+ \d+ \d+ \d+ (.+?) \d+ \d+ \d+ \d+ \w+)");
    std::vector<std::string> copies;
    for (const std::string& line : device->GetCallRecord()) {
      std::smatch match;
      if (std::regex_match(line, match, kBlit) || std::regex_match(line, match, kCopy))
        copies.push_back(match[1].str() + " <- " + match[2].str());
    }
    return copies;
  }

  ScopedEngineGlobals globals_{/*clear=*/true};
  KtGraphicsRenderService render_;
  RenderCommandQueue queue_;
  q7test::SteppedPacingClock clock_;
  LogicFramePacer pacer_{clock_};
  FrameDrawLists lists_;
  std::unique_ptr<q7test::HeadlessGameServer> server_;
  std::unique_ptr<Kt2RenderBuffer> view_buffer_;
  KtRenderTarget* view_target_ = nullptr;
  platform::GpuBackendKind backend_{};
};

TEST_F(GameViewPostprocessTest, TheChainsRunInOrderAndEndInTheViewsOutput) {
  // Without chains the scene is copied plainly into the view's output; the
  // frame's end copies the frame target onto the back buffer.
  const std::vector<std::string> plain = FrameCopies();
  ASSERT_EQ(plain.size(), 2u) << ::testing::PrintToString(plain);
  EXPECT_EQ(plain[0], "view_target <- render color");
  EXPECT_EQ(plain[1], "back_buffer <- render color");

  ASSERT_TRUE(server_->SetViewPostprocess(0, 3, kBoxSquare, sizeof(kBoxSquare), 1.0f));
  ASSERT_TRUE(server_->SetViewPostChain(0, 1, kBox, sizeof(kBox), 1.0f));
  // 3D chain: the box filter flips into the scratch target, the square blur
  // starts the output and flips back into it. Post chain: the box filter
  // flips, and the copy planning added flips back into the output. (The
  // effects record no passes of their own yet: each passes its picture on.)
  EXPECT_EQ(FrameCopies(),
            (std::vector<std::string>{"back_buffer <- render color", "view_target <- back_buffer",
                                      "back_buffer <- view_target", "view_target <- back_buffer", plain[1]}));

  // A capture of mode 3 covers the view: neither chain runs.
  DisplayedCaptures mode3;
  mode3.mode3 = true;
  server_->SetDisplayedCaptures(mode3);
  EXPECT_EQ(FrameCopies(), (std::vector<std::string>{plain[1]}));
  server_->SetDisplayedCaptures(DisplayedCaptures());

  // Reset: the plain copy again.
  server_->ResetViewPostprocess();
  EXPECT_EQ(FrameCopies(), plain);
}

TEST_F(GameViewPostprocessTest, EditsAreCheckedAndKeptWithinTheViews) {
  ViewPostprocessEdit edit{server_.get(), kBox, sizeof(kBox), 0, 1, 1.0f, 0x12345679u, 1};
  ApplyViewPostprocessEdit(&edit);
  EXPECT_TRUE(server_->GetViewPostChain(0).empty());
  edit.check = kViewPostprocessCheckWord;
  ApplyViewPostprocessEdit(&edit);
  EXPECT_EQ(server_->GetViewPostChain(0).size(), 2);  // the box filter and a flipping copy
  EXPECT_TRUE(server_->GetView3DChain(0).empty());

  EXPECT_FALSE(server_->SetViewPostprocess(8, 1, kBox, sizeof(kBox), 1.0f));
  ASSERT_TRUE(server_->SetViewFillPostprocess(2));
  ASSERT_EQ(server_->GetView3DChain(2).size(), 1);
  EXPECT_EQ(server_->GetView3DChain(2).first()->kind, kPostprocessKindFill);
  // A null block with weight 1 removes the layer; the 3D chain keeps its output copy.
  ASSERT_TRUE(server_->SetViewPostprocess(2, 0, nullptr, 0, 1.0f));
  ASSERT_EQ(server_->GetView3DChain(2).size(), 1);
  EXPECT_EQ(server_->GetView3DChain(2).first()->kind, kPostprocessKindCopy);
}

TEST_F(GameViewPostprocessTest, TheFxaaPassFollowsConfigTxt) {
  GameConfig::Create();
  GameConfig* config = GameConfig::GetInstance();
  const GameConfig defaults;
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "fxaa = on" : "fxaa = off");
    GameConfig written;
    written.fxaa = on ? 1 : 0;
    written.BuildText();
    *config = defaults;
    config->SetText(written.GetText());
    ASSERT_EQ(config->Parse(), 1);
    ASSERT_EQ(config->isValid, 1);
    Stop();
    Start();
    // The pass draws the finished picture into a work buffer and copies it back.
    Kt2RenderBuffer work_buffer(kKtRenderTargetKindColor, 64u, 64u, 1u, 0x300u, Kt2RenderBuffer::kMemoryVram);
    KtRenderTarget* work = work_buffer.CreateRenderTarget("fxaa_work", kKtRenderTargetDisplayable);
    ASSERT_TRUE(KtPostprocessServer::GetInstance()->AddWorkBuffer(work));
    const std::vector<std::string> copies = FrameCopies();
    std::vector<std::string> expected{"view_target <- render color"};
    if (on) expected.insert(expected.end(), {"fxaa_work <- back_buffer", "back_buffer <- fxaa_work"});
    expected.push_back("back_buffer <- render color");
    EXPECT_EQ(copies, expected);
    delete work;
  }
  *config = defaults;
}

}  // namespace
