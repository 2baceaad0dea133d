// A view's 3D and post chains run in a window frame, headless on the null GPU:
// the copies each node records reach the device in chain order, the 3D chain
// ends in the view's output, a missing 3D chain is a plain copy, and edits
// arrive through the render command queue (a wrong check word is ignored).
#include "shell/game_view_postprocess.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <regex>
#include <span>
#include <string>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_buffer.h"
#include "graphics/render_service.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "kernel/thread.h"
#include "platform/gpu/gpu_context.h"
#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_effect.h"
#include "postprocess/postprocess_fxaa.h"
#include "postprocess/postprocess_server.h"
#include "postprocess/postprocess_settings.h"
#include "postprocess/postprocess_touch_filter.h"
#include "resource/resource_install.h"
#include "shell/frame_draw_lists.h"
#include "shell/game_config.h"
#include "shell/game_config_apply.h"
#include "shell/game_server.h"
#include "shell/render_command_queue.h"
#include "shell/window_frame.h"
#include "support/headless_game_server.h"
#include "support/scoped_engine_globals.h"

namespace {

// What a chain handed one effect: the inputs and the pass defaults at its draw.
struct HandedInputs {
  int32_t kind;
  KtPostprocessDrawInputs inputs;
  KtPostprocessPassDefaults defaults;
};

// Stands in for a node's effect and notes what it was handed; records no pass.
class RecordingEffect final : public KtPostprocessEffect {
 public:
  RecordingEffect(int32_t kind, std::vector<HandedInputs>* log) : KtPostprocessEffect("recording"), kind_(kind), log_(log) {}
  std::span<const KtPostprocessParameter> Parameters() const override { return {}; }
  KtDrawCommand* Draw(KtEnv*, KtPassNode*, const KtPostprocessDrawInputs& inputs) override {
    log_->push_back(HandedInputs{kind_, inputs, KtInitPassRecord()});
    return nullptr;
  }

 protected:
  const void* ParameterBlock() const override { return this; }

 private:
  int32_t kind_;
  std::vector<HandedInputs>* log_;
};

// Two records without data: a box filter (flips) and a square blur (can start the output).
alignas(16) const uint8_t kBoxSquare[] = {1, 0, 2, 0, 3, 0, 0};
alignas(16) const uint8_t kBox[] = {1, 0, 2, 0, 0};

class GameViewPostprocessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = q7test::UseRealFrameServers(&render_, platform::GpuBackendKind::kNull);
    KtResourceInstall();  // texture items bind as shader views
    // Posts from this thread run at once, as on the window thread.
    queue_.SetWindowThreadId(KtGetCurrentThreadId());
    Start();
  }
  // A game server (handed "config.txt" as parsed into GameConfig, as the
  // start-up does) with view 0 on a target of its own and view targets on.
  void Start() {
    server_ = std::make_unique<q7test::HeadlessGameServer>(queue_, pacer_, lists_);
    if (const GameConfig* config = GameConfig::GetInstance()) {
      GameServerConfigOwners owners(*server_);
      ApplyConfig(*config, owners);
    }
    KtGameServerParameters parameters;
    parameters.frame_memory_size = 0x80000;
    parameters.size_index = 0;
    parameters.custom_width = 64;
    parameters.custom_height = 64;
    parameters.graphics_settings[0] = 0;  // the render size: 64 x 64 too
    parameters.graphics_settings[1] = parameters.graphics_settings[2] = 64;
    ASSERT_TRUE(server_->Initialize(parameters, "english"));
    view_buffer_ = std::make_unique<Kt2RenderBuffer>(kKtRenderTargetKindColor, 64u, 64u, 1u, 0x300u,
                                                     Kt2RenderBuffer::kMemoryVram);
    view_target_ = view_buffer_->CreateRenderTarget("view_target", kKtRenderTargetDisplayable);
    ASSERT_NE(view_target_, nullptr);
    server_->views().SetViewTargetsOn(1);
    server_->views().SetViewTarget(0, view_target_);
    fxaa_enabled_at_start_ = server_->fxaa()->IsEnabled();
    server_->fxaa()->SetEnabled(1);  // the null GPU is a software one, where the game leaves it off
  }
  void Stop() {
    delete view_target_;
    view_target_ = nullptr;
    view_buffer_.reset();
    server_.reset();
  }
  void TearDown() override {
    Stop();
    KtResourceUninstall();
    KtGraphicsSetBackend(backend_);
  }

  // The copies and draws that one window frame recorded on the device, in
  // order: "destination <- source" per copy or blit, "draw destination <-
  // texture 0" per draw.
  std::vector<std::string> FrameCopies() {
    platform::GpuDevice* device = KtGraphicServer::GetInstance()->GetDevice();
    device->ClearCallRecord();
    RunWindowFrame(*server_);
    server_->WaitVideoThread();
    // Target names are one word but the render colour's.
    static const std::regex kCopy(R"(deferred\.CopyResource (render color|\S+) (render color|\S+))");
    static const std::regex kBlit(R"(deferred\.BlitTexture (.+?) \d+ \d+ \d+ \d+ (.+?) \d+ \d+ \d+ \d+ \w+)");
    static const std::regex kTargets(R"(deferred\.OMSetRenderTargets \d+ (\S+) .*)");
    static const std::regex kTexture(R"(deferred\.PSSetShaderResources 0 1 (.+))");
    static const std::regex kDraw(R"(deferred\.Draw\w* .*)");
    std::vector<std::string> copies;
    std::string target = "?", texture = "?";
    for (const std::string& line : device->GetCallRecord()) {
      std::smatch match;
      if (std::regex_match(line, match, kBlit) || std::regex_match(line, match, kCopy)) {
        copies.push_back(match[1].str() + " <- " + match[2].str());
      } else if (std::regex_match(line, match, kTargets)) {
        target = match[1].str();
      } else if (std::regex_match(line, match, kTexture)) {
        texture = match[1].str();
      } else if (std::regex_match(line, kDraw)) {
        copies.push_back("draw " + target + " <- " + texture);
      }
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
  int32_t fxaa_enabled_at_start_ = -1;
  platform::GpuBackendKind backend_{};
};

TEST_F(GameViewPostprocessTest, TheChainsRunInOrderAndEndInTheViewsOutput) {
  server_->SetFxaaEnabled(0);  // the chains alone
  // Without chains the scene is copied plainly into the view's output; the
  // frame's end copies the frame target onto the back buffer.
  const std::vector<std::string> plain = FrameCopies();
  ASSERT_EQ(plain.size(), 2u) << ::testing::PrintToString(plain);
  EXPECT_EQ(plain[0], "view_target <- render color");
  EXPECT_EQ(plain[1], "back_buffer <- render color");

  ASSERT_TRUE(server_->SetViewPostprocess(0, 3, kBoxSquare, sizeof(kBoxSquare), 1.0f));
  ASSERT_TRUE(server_->SetViewPostChain(0, 1, kBox, sizeof(kBox), 1.0f));
  // 3D chain: the box filter flips into the scratch target (with view
  // targets on, a work buffer: the frame target holds the scene), the square
  // blur starts the output and flips back into it. Post chain: the box filter
  // flips, and the copy planning added flips back into the output. (The
  // effects record no passes of their own yet: each passes its picture on.)
  EXPECT_EQ(FrameCopies(),
            (std::vector<std::string>{"postprocess_work <- render color", "view_target <- postprocess_work",
                                      "postprocess_work <- view_target", "view_target <- postprocess_work", plain[1]}));
  EXPECT_EQ(KtPostprocessServer::GetInstance()->busy_work_buffers(), 0);  // the scratch buffer went back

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

// A view's post effect is a layer of its own above the story's (priority 3):
// it runs last, takes the record's parameters, and clearing it (off, or no
// data) leaves the story's layer alone. Slots are views 0-2.
TEST_F(GameViewPostprocessTest, APostEffectIsALayerAboveTheStorysAndClearsAlone) {
  // A Gauss blur record with its stored block: type 1, offset 3, dispersion 2.5, intensity 0.5, level 2.
  struct alignas(16) GaussBlock {
    uint8_t head[16] = {1, 0, 4, 32};
    uint32_t type = 1;
    float offset = 3.0f, dispersion = 2.5f, intensity = 0.5f;
    uint32_t level = 2;
    uint8_t end = 0;
  };
  static const GaussBlock kGauss;
  ASSERT_TRUE(server_->SetViewPostprocess(1, 3, kBox, sizeof(kBox), 1.0f));
  ASSERT_TRUE(server_->SetPostEffect(1, 1, &kGauss, sizeof(kGauss), 12.0f));
  EXPECT_FALSE(server_->SetPostEffect(3, 1, &kGauss, sizeof(kGauss), 12.0f));
  EXPECT_FALSE(server_->SetPostEffect(-1, 0, nullptr, 0, 1.0f));
  std::vector<int32_t> kinds;
  const ViewPostprocessNode* blur = nullptr;
  for (const ViewPostprocessNode* n = server_->GetView3DChain(1).first(); n != nullptr; n = n->next) {
    if (n->priority >= 0) kinds.push_back(n->kind);
    if (n->kind == 4) blur = n;
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 4}));  // the story's box filter first, the blur after it
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->priority, GameServer::kPostEffectPriority);
  double values[1] = {};
  ASSERT_EQ(blur->effect->ReadParameter("Dispersion", values, 1), 1);
  EXPECT_EQ(values[0], 2.5);
  ASSERT_EQ(blur->effect->ReadParameter("DownsizeLevel", values, 1), 1);
  EXPECT_EQ(values[0], 2.0);

  for (const bool by_flag : {true, false}) {
    SCOPED_TRACE(by_flag ? "enable 0" : "no data");
    ASSERT_TRUE(server_->SetPostEffect(1, 1, &kGauss, sizeof(kGauss), 12.0f));
    ASSERT_TRUE(by_flag ? server_->SetPostEffect(1, 0, &kGauss, sizeof(kGauss), 1.0f)
                        : server_->SetPostEffect(1, 1, nullptr, 0, 1.0f));
    kinds.clear();
    for (const ViewPostprocessNode* n = server_->GetView3DChain(1).first(); n != nullptr; n = n->next)
      if (n->priority >= 0) kinds.push_back(n->kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{2}));
  }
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
    // The frame target's 3D picture goes through the FXAA shader into a work
    // buffer under the FXAA node, and back; the frame's end then shows it.
    const std::vector<std::string> copies = FrameCopies();
    std::vector<std::string> expected{"view_target <- render color"};
    if (on) expected.insert(expected.end(), {"draw postprocess_work <- render color", "render color <- postprocess_work"});
    expected.push_back("back_buffer <- render color");
    EXPECT_EQ(copies, expected);
    // On a software GPU the game leaves the pass off, whatever "config.txt" says.
    EXPECT_EQ(fxaa_enabled_at_start_, 0);
    // The pass keeps its buffer from frame to frame; one full-size buffer fewer for the others.
    EXPECT_EQ(server_->fxaa()->work_buffer() != nullptr, on);
  }
  *config = defaults;
}

TEST_F(GameViewPostprocessTest, TheGamesWorkBuffersServeViewTargetsAndCapturesAndFollowTheDisplaySize) {
  // The postprocess server of the game made its work buffers like the frame target.
  KtRenderTarget* frame = KtGraphicServer::GetInstance()->GetFrameTarget();
  ASSERT_NE(frame, nullptr);
  server_->SetFxaaEnabled(0);
  server_->captures().CreateViewTarget(1);
  server_->captures().RequestScreenCapture();
  server_->captures().RequestSmallFullCapture();
  FrameCopies();
  KtRenderTarget* view_target = server_->views().GetViewTarget(1);
  KtRenderTarget* capture = server_->captures().GetCaptureTexture();
  KtRenderTarget* small = server_->captures().GetSmallCaptureTexture();
  ASSERT_NE(view_target, nullptr);
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_TRUE(server_->captures().IsCaptureDone());
  EXPECT_TRUE(server_->captures().IsSmallCaptureDone());
  EXPECT_EQ(std::make_pair(view_target->width, view_target->height), std::make_pair(64, 64));
  EXPECT_EQ(std::make_pair(capture->width, capture->height), std::make_pair(64, 64));
  EXPECT_EQ(std::make_pair(small->width, small->height), std::make_pair(32, 32));

  // A new display size: the frame target follows it, and the buffers, lent or not, follow the frame target.
  server_->ApplyDisplaySize(128, 96);
  ASSERT_EQ(std::make_pair(frame->width, frame->height), std::make_pair(128, 96));
  EXPECT_EQ(std::make_pair(view_target->width, view_target->height), std::make_pair(128, 96));
  EXPECT_EQ(std::make_pair(small->width, small->height), std::make_pair(64, 48));
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  KtRenderTarget* free_full = postprocess->AcquireWorkBufferLike(frame, 0);
  ASSERT_NE(free_full, nullptr);
  EXPECT_EQ(std::make_pair(free_full->width, free_full->height), std::make_pair(128, 96));
  postprocess->ReleaseWorkBufferOf(free_full, 0);
  // Captured again at the new size.
  server_->captures().RequestSmallFullCapture();
  FrameCopies();
  EXPECT_TRUE(server_->captures().IsSmallCaptureDone());
  EXPECT_EQ(server_->captures().GetSmallCaptureTexture()->width, 64);
}

TEST_F(GameViewPostprocessTest, EachEffectIsHandedTheTargetsOfItsKindInsideTheViewsRegion) {
  server_->SetFxaaEnabled(0);
  // Records without data: bloom, depth linearisation, high and average
  // luminance, depth of field, heat shimmer, NDR bloom, touch filter, Z fog,
  // the two animated depths of field.
  alignas(16) const uint8_t kBlock[] = {1, 0, 6, 0, 14, 0, 17, 0, 18, 0, 20, 0, 9, 0, 65, 0, 66, 0, 11, 0, 47, 0, 48, 0, 0};
  ASSERT_TRUE(server_->SetViewPostprocess(0, 3, kBlock, sizeof(kBlock), 0.5f));
  std::vector<HandedInputs> log;
  for (ViewPostprocessNode* n = server_->GetView3DChain(0).first(); n != nullptr; n = n->next) {
    if (n->kind == kPostprocessKindCopy) continue;
    n->effect = std::make_unique<RecordingEffect>(n->kind, &log);
    n->anime.reset();
  }
  const float quad[kQuadFloatCount] = {-400, -200, 400, -200, -400, 200, 400, 200};
  ASSERT_NE(server_->views().StoreViewRegion(0, quad), nullptr);
  const int32_t reference = server_->views().GetViewRegion(0).stencil_reference;
  ASSERT_NE(reference, 0);
  Kt2RenderBuffer touch_buffer(kKtRenderTargetKindColor, 16u, 16u, 1u, 0x300u, Kt2RenderBuffer::kMemoryVram);
  std::unique_ptr<KtRenderTarget> touch(touch_buffer.CreateRenderTarget("touch", 0));
  TouchFilterTextures::GetInstance()->SetCurrentTarget(touch.get());
  FrameCopies();
  TouchFilterTextures::GetInstance()->SetCurrentTarget(nullptr);

  KtGraphicServer* graphic = KtGraphicServer::GetInstance();
  KtRenderTarget* depth = graphic->GetRenderDepthTarget();
  KtPostprocessServer* postprocess = KtPostprocessServer::GetInstance();
  ASSERT_NE(postprocess->GetHighLuminanceTarget(), nullptr);
  ASSERT_EQ(log.size(), 11u);
  const auto handed = [&](int32_t kind) {
    for (const HandedInputs& h : log)
      if (h.kind == kind) return h;
    ADD_FAILURE() << "kind " << kind << " drew nothing";
    return HandedInputs{};
  };
  const auto work_sizes = [](const KtPostprocessDrawInputs& inputs) {
    std::vector<int32_t> widths;
    for (int32_t i = 0; i < inputs.work_count; ++i) widths.push_back(inputs.work[i] ? inputs.work[i]->width : 0);
    return widths;
  };
  EXPECT_EQ(handed(6).inputs.high_luminance, postprocess->GetHighLuminanceTarget());
  EXPECT_EQ(handed(14).inputs.source, depth);  // the depth linearisation reads the depth
  EXPECT_EQ(handed(14).inputs.depth, depth);
  EXPECT_EQ(handed(17).inputs.destination, postprocess->GetHighLuminanceTarget());
  EXPECT_EQ(handed(18).inputs.destination, postprocess->GetAverageLuminanceTarget());
  EXPECT_EQ(work_sizes(handed(20).inputs), (std::vector<int32_t>{16, 16, 16}));  // a quarter of 64
  // The depths of field read distances: the depth and the view's clip distances.
  for (const int32_t kind : {20, 37, 38}) {
    SCOPED_TRACE(kind);
    const KtPostprocessDrawInputs dof = handed(kind).inputs;
    EXPECT_EQ(work_sizes(dof), (std::vector<int32_t>{16, 16, 16}));
    EXPECT_EQ(dof.depth, depth);
    EXPECT_EQ(dof.near_clip, server_->views().GetViewNearClip(0));
    EXPECT_EQ(dof.far_clip, server_->views().GetViewFarClip(0));
    EXPECT_GT(dof.far_clip, dof.near_clip);
    EXPECT_GT(dof.near_clip, 0.0f);
  }
  EXPECT_EQ(handed(9).inputs.weight, 0.5f);  // the heat shimmer's strengths scale by the edit's weight
  EXPECT_EQ(work_sizes(handed(40).inputs), (std::vector<int32_t>{32, 16, 8, 4}));
  EXPECT_EQ(handed(41).inputs.touch_target, touch.get());
  EXPECT_EQ(handed(11).inputs.depth, depth);
  EXPECT_EQ(handed(6).inputs.depth, nullptr);
  // Inside the region: the stencil equal to its reference, with the depth-stencil target but for the fogs.
  for (const int32_t kind : {14, 9, 41}) {
    SCOPED_TRACE(kind);
    const KtPostprocessPassDefaults d = handed(kind).defaults;
    EXPECT_EQ(d.depth_stencil, depth);
    EXPECT_EQ(d.stencil_test, 1);
    EXPECT_EQ(d.stencil_mode, kKtPostprocessStencilEqual);
    EXPECT_EQ(d.stencil_reference, reference);
  }
  EXPECT_EQ(handed(11).defaults.depth_stencil, nullptr);
  EXPECT_EQ(handed(11).defaults.stencil_reference, reference);
  EXPECT_EQ(handed(6).defaults.stencil_test, 0);  // the defaults as they were
  // Everything lent and pushed came back.
  EXPECT_EQ(postprocess->busy_work_buffers(), 0);
  EXPECT_EQ(KtPassDefaultsDepth(), 0);
}

}  // namespace
