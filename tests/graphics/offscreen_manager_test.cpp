// The offscreen manager over the null GPU, whose clears, texture updates,
// copies and maps give real bytes: activation through the posted command and
// its warm-up, the read-back ring, the pick position's pixel (edges and
// outside values), freezing, the recorded pass, and every read-back that
// cannot be used answering colour 0 (before the first copy, a device whose
// objects are gone, targets resized by a display change, no device at all).
#include "graphics/offscreen_manager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "graphics/d3d_resource.h"
#include "graphics/draw_entries.h"
#include "graphics/draw_execution.h"
#include "graphics/env.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"
#include "kernel/window_command_poster.h"
#include "platform/gpu/gpu_context.h"
#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "support/single_view_draw_host.h"
#include "support/small_graphic_server.h"

namespace {

struct Color {
  float r, g, b, a;
};

// What task phase 3 would draw: each pickable "model" is a clear of the whole
// target in its colour, in a child node of the current one, as the model
// offscreen component records it.
class PickHost : public q7test::SingleViewDrawHost {
 public:
  explicit PickHost(KtEnv* env) : env_(env) {}
  void RunPhase3(int32_t pass) override {
    passes.push_back(pass);
    if (model_color == 0) return;
    KtPassNode* parent = env_->state()->pass_node;
    env_->PushState();
    KtPassNode* child = env_->CreateNode(parent, "DrawOffscreen", 0, parent->sort_mode);
    env_->SetPassNode(child);
    env_->SetClearColor(model_color);
    env_->SetDrawCallback(&KtEngineClearColorCallback);
    env_->AddDrawCommand(child, 0.0f, 0);
    env_->PopState();
  }

  uint32_t model_color = 0;  // packed, red in the lowest byte; 0 draws nothing
  std::vector<int32_t> passes;

 private:
  KtEnv* env_;
};

class OffscreenManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gpu_.Start("OffscreenManagerTest", platform::GpuBackendKind::kNull);
    ASSERT_NE(gpu_.server->GetDevice(), nullptr);
    manager_ = new OffscreenManager(nullptr);
    ASSERT_TRUE(manager_->IsUsable());
  }
  void TearDown() override {
    delete manager_;
    gpu_.Stop();
  }

  // One window frame as the game server runs it, with the command list
  // executed before the copy (no one-frame pipelining here).
  Color Frame(float x = 960.0f, float y = 540.0f) {
    manager_->RequestPick(x, y);
    env_.BeginFrame();
    manager_->DrawPass(&env_, &host_);
    const KtDrawCommandList lists[1] = {env_.commands()};
    KtEnv::GatherCommands(env_.root(), lists, 1);
    KtDrawExecutor& executor = KtDrawGetExecutor();
    executor.Begin(gpu_.server->GetDevice(), gpu_.server->GetImmediateContext(), &packet_);
    KtEnv::ExecuteNodes(env_.root());
    executor.End();
    env_.EndFrame();
    if (before_copy_) before_copy_();
    manager_->CopyTarget();
    manager_->ReadResult();
    return Result();
  }
  Color Result() {
    float color[4] = {-1, -1, -1, -1}, position[2] = {-1, -1};
    EXPECT_TRUE(manager_->GetPickResult(color, position));
    return {color[0], color[1], color[2], color[3]};
  }
  void Activate() {
    manager_->SetActive(1);
    for (int i = 0; i < OffscreenManager::kWarmUpFrames; ++i) Frame();
  }
  // Each pixel of the colour target holds (x, y, 7): a pick's colour names its pixel.
  void FillCoordinates() {
    std::vector<uint8_t> rgba(size_t{OffscreenManager::kSize} * OffscreenManager::kSize * 4);
    for (int y = 0; y < OffscreenManager::kSize; ++y)
      for (int x = 0; x < OffscreenManager::kSize; ++x) {
        uint8_t* p = &rgba[(size_t(y) * OffscreenManager::kSize + size_t(x)) * 4];
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
      }
    gpu_.server->GetImmediateContext()->UpdateTexture(manager_->GetTarget(0)->GetTexture(), 0, nullptr, rgba.data(), 0);
  }

  KtDynamicPacketServer pool_{1 << 20};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
  PickHost host_{&env_};
  q7test::SmallGraphicServer gpu_;
  OffscreenManager* manager_ = nullptr;
  std::function<void()> before_copy_;  // runs between the executed pass and the copy
};

bool IsZero(const Color& c) { return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0; }
bool Near(const Color& c, float r, float g, float b) {
  return std::fabs(c.r - r) < 1e-6f && std::fabs(c.g - g) < 1e-6f && std::fabs(c.b - b) < 1e-6f && c.a == 1.0f;
}

TEST_F(OffscreenManagerTest, MadeInactiveWithItsTargetsAndReadBackTextures) {
  EXPECT_STREQ(manager_->GetName(), "OffscreenManager");
  EXPECT_EQ(manager_->GetActive(), 0);
  EXPECT_EQ(manager_->GetReadIndex(), -1);
  const char* names[3] = {"Offscreen Color", "Offscreen Color2", "Offscreen Depth"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(manager_->GetTarget(i), nullptr);
    EXPECT_STREQ(manager_->GetTarget(i)->GetName(), names[i]);
    EXPECT_EQ(manager_->GetTarget(i)->GetWidth(), 256);
    EXPECT_EQ(manager_->GetTarget(i)->GetHeight(), 256);
    EXPECT_EQ(manager_->GetTarget(i)->GetFlags() & kKtRenderTargetDisplayable, kKtRenderTargetDisplayable);
  }
  EXPECT_TRUE(manager_->GetTarget(2)->IsDepth());
  EXPECT_EQ(manager_->GetTarget(3), nullptr);
  for (int i = 0; i < 4; ++i) {
    platform::GpuTexture2D* t = manager_->GetReadBackTexture(i)->GetTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->desc().usage, platform::GpuUsage::kStaging);
    EXPECT_EQ(t->desc().bind, 0u);
    EXPECT_EQ(t->desc().width, 256u);
    EXPECT_EQ(t->desc().format, manager_->GetTarget(0)->GetTexture()->desc().format);
    EXPECT_STREQ(manager_->GetReadBackTexture(i)->GetName(), "Readable Cpu Average Luminance");
  }
  // Inactive: no pass, no copy, colour 0.
  EXPECT_TRUE(IsZero(Frame()));
  EXPECT_TRUE(host_.passes.empty());
}

TEST_F(OffscreenManagerTest, ActivationTakesEffectWhenThePostedCommandRuns) {
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  manager_->SetActive(1);
  EXPECT_EQ(manager_->GetRequested(), 1);
  EXPECT_EQ(manager_->GetActive(), 0);
  EXPECT_EQ(manager_->IsUpdating(), 0);  // not active yet
  EXPECT_EQ(manager_->GetCountdown(), 2);
  poster.RunAll();
  KtSetWindowCommandPoster(nullptr);
  EXPECT_EQ(manager_->GetActive(), 1);
  EXPECT_EQ(manager_->GetWarmUp(), 3);
  EXPECT_EQ(manager_->IsUpdating(), 1);
  // Asking again for what is already in force posts nothing.
  KtSetWindowCommandPoster(&poster);
  manager_->SetActive(1);
  EXPECT_EQ(poster.size(), 0u);
  KtSetWindowCommandPoster(nullptr);
}

TEST_F(OffscreenManagerTest, CopiesStartAfterTheWarmUpAndGoRoundTheRing) {
  host_.model_color = 0xFF3080C0u;  // red 0xC0, green 0x80, blue 0x30
  manager_->SetActive(1);
  // Three copy steps of warm-up: no copy, colour 0 (alpha 0 too, unlike a read black).
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsZero(Frame())) << "frame " << i;
    EXPECT_EQ(manager_->GetCopiedThisFrame(), 0);
  }
  // Copies go to read-back textures 1, 2, 3, 0, 1; each read empties the read index.
  const int ring[5] = {1, 2, 3, 0, 1};
  for (int i = 0; i < 5; ++i) {
    host_.passes.clear();
    manager_->RequestUpdate(1);
    EXPECT_TRUE(Near(Frame(), 0xC0 / 255.0f, 0x80 / 255.0f, 0x30 / 255.0f)) << "copy " << i;
    EXPECT_EQ(host_.passes, std::vector<int32_t>{11});
    EXPECT_EQ(manager_->GetCopyIndex(), ring[i]);
    EXPECT_EQ(manager_->GetReadIndex(), -1);
  }
  // Without an update request the pass does not run; the target keeps the last picture.
  host_.passes.clear();
  EXPECT_TRUE(Near(Frame(), 0xC0 / 255.0f, 0x80 / 255.0f, 0x30 / 255.0f));
  EXPECT_TRUE(host_.passes.empty());
  // Inactive again: the pick and the result are cleared, copies stop.
  manager_->SetActive(0);
  EXPECT_TRUE(IsZero(Result()));
  EXPECT_TRUE(IsZero(Frame()));
}

TEST_F(OffscreenManagerTest, ThePickReadsThePixelUnderItsPosition) {
  Activate();
  struct Case {
    float x, y;
    int column, row;
  };
  const Case cases[] = {
      {960.0f, 540.0f, 128, 128}, {1919.9f, 1079.9f, 255, 255}, {-5.0f, 20.0f, 0, 4},
      {0.0f, 0.0f, 0, 0},         {7.4f, 4.2f, 0, 0},           {7.5f, 4.3f, 1, 1},
      {5000.0f, -1e9f, 255, 0},   {NAN, INFINITY, 0, 255},
  };
  // The pass clears the target, so the coordinates go in after it has run.
  before_copy_ = [this] { FillCoordinates(); };
  for (const Case& c : cases) {
    const Color got = Frame(c.x, c.y);
    EXPECT_TRUE(Near(got, c.column / 255.0f, c.row / 255.0f, 7 / 255.0f))
        << "(" << c.x << ", " << c.y << ") read " << got.r * 255 << " " << got.g * 255 << " " << got.b * 255;
    float color[4], position[2];
    manager_->GetPickResult(color, position);
    if (!std::isnan(c.x)) {
      EXPECT_EQ(position[0], c.x);
    }
  }
  EXPECT_FALSE(manager_->GetPickResult(nullptr, nullptr));
}

TEST_F(OffscreenManagerTest, FrozenThePassClearsWithoutTheModelsUntilTheCountdownEnds) {
  host_.model_color = 0xFF00FF00u;
  Activate();
  EXPECT_TRUE(Near(Frame(), 0, 1, 0));
  manager_->SetFrozen(1);
  EXPECT_EQ(manager_->GetUpdateRequested(), 0);
  EXPECT_EQ(manager_->GetCountdown(), 2);
  manager_->RequestUpdate(1);  // ignored while frozen
  EXPECT_EQ(manager_->GetUpdateRequested(), 0);
  host_.passes.clear();
  // Frame 1: the pass clears only (countdown 2 at the pass), the copy step counts down to 1.
  EXPECT_TRUE(Near(Frame(), 0, 0, 0));  // opaque black, read back
  EXPECT_EQ(manager_->GetFrozen(), 1);
  // Frame 2: countdown 1 at the pass, 0 after the copy.
  Frame();
  EXPECT_EQ(manager_->GetFrozen(), 1);
  EXPECT_EQ(manager_->GetCountdown(), 0);
  // Frame 3: the first pass that finds the countdown at 0 unfreezes.
  Frame();
  EXPECT_EQ(manager_->GetFrozen(), 0);
  EXPECT_TRUE(host_.passes.empty());
  manager_->RequestUpdate(1);
  EXPECT_TRUE(Near(Frame(), 0, 1, 0));
  EXPECT_EQ(host_.passes, std::vector<int32_t>{11});
}

TEST_F(OffscreenManagerTest, ThePassClearsItsOwnNodeBeforeTheModelsChildNodes) {
  host_.model_color = 0xFF0000FFu;
  Activate();
  manager_->RequestUpdate(1);
  gpu_.server->GetDevice()->ClearCallRecord();
  env_.BeginFrame();
  manager_->DrawPass(&env_, &host_);
  KtPassNode* node = manager_->GetPassNode();
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->name, "Offscreen");
  EXPECT_EQ(node->parent, env_.GetPassNode(kKtPassRender));
  EXPECT_EQ(node->sort_mode, kKtSortSmallerFirst);
  ASSERT_NE(node->first_child, nullptr);
  EXPECT_STREQ(node->first_child->name, "DrawOffscreen");
  ASSERT_EQ(env_.commands().count, 2);
  const KtDrawCommand* clear = env_.commands().first;
  EXPECT_EQ(clear->sort_key, FLT_MAX);
  EXPECT_EQ(clear->callback, &KtEngineClearColorDepthCallback);
  EXPECT_EQ(env_.state_depth(), 0);
  const KtDrawCommandList lists[1] = {env_.commands()};
  KtEnv::GatherCommands(env_.root(), lists, 1);
  KtDrawExecutor& executor = KtDrawGetExecutor();
  executor.Begin(gpu_.server->GetDevice(), gpu_.server->GetImmediateContext(), &packet_);
  KtEnv::ExecuteNodes(env_.root());
  executor.End();
  env_.EndFrame();
  std::vector<std::string> clears;
  for (const std::string& line : gpu_.server->GetDevice()->GetCallRecord())
    if (line.find("Clear") != std::string::npos) clears.push_back(line);
  // Colour and depth first (the pass), then the model's colour.
  ASSERT_GE(clears.size(), 3u);
  EXPECT_NE(clears[0].find("Offscreen Color"), std::string::npos) << clears[0];
  EXPECT_NE(clears[1].find("Offscreen Depth"), std::string::npos) << clears[1];
  EXPECT_NE(clears.back().find("Offscreen Color 1 0 0 1"), std::string::npos) << clears.back();
}

TEST_F(OffscreenManagerTest, AReadBackThatCannotBeUsedAnswersColourZero) {
  host_.model_color = 0xFFFFFFFFu;
  Activate();
  ASSERT_TRUE(Near(Frame(), 1, 1, 1));
  // Device objects gone (a device being replaced): the copy and the map fail.
  before_copy_ = [] { KtD3DDeviceChildServer::GetInstance()->ReleaseAll(); };
  manager_->RequestUpdate(1);
  EXPECT_TRUE(IsZero(Frame()));
  EXPECT_EQ(manager_->GetCopiedThisFrame(), 1);
  before_copy_ = nullptr;
  KtD3DDeviceChildServer::GetInstance()->RecreateAll();
  manager_->RequestUpdate(1);
  EXPECT_TRUE(Near(Frame(), 1, 1, 1));

  // A display change resizes the displayable targets: that frame has no copy,
  // the targets are set back to 256 x 256, and the next frame reads again.
  gpu_.server->SetDisplaySize(96, 48);  // from 64 x 64: the targets become 384 x 192
  EXPECT_NE(manager_->GetTarget(0)->GetWidth(), 256);
  manager_->RequestUpdate(1);
  EXPECT_TRUE(IsZero(Frame()));
  EXPECT_EQ(manager_->GetCopiedThisFrame(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(manager_->GetTarget(i)->GetWidth(), 256);
  manager_->RequestUpdate(1);
  EXPECT_TRUE(Near(Frame(), 1, 1, 1));
}

TEST(OffscreenManagerWithoutDevice, StaysInactiveWithALogLineAndNeverCrashes) {
  OffscreenManager* manager = nullptr;
  const std::string log =
      q7test::CaptureLog(KtLogLevel::kWarning, [&] { manager = new OffscreenManager(nullptr); });
  EXPECT_NE(log.find("OffscreenManager: the offscreen targets could not be made"), std::string::npos) << log;
  EXPECT_FALSE(manager->IsUsable());
  manager->SetActive(1);
  EXPECT_EQ(manager->GetRequested(), 0);
  EXPECT_EQ(manager->GetActive(), 0);
  KtDynamicPacketServer pool(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  manager->DrawPass(&env, nullptr);
  EXPECT_EQ(env.commands().count, 0);
  env.EndFrame();
  manager->RequestPick(100, 100);
  manager->CopyTarget();
  manager->ReadResult();
  float color[4] = {1, 1, 1, 1};
  EXPECT_TRUE(manager->GetPickResult(color, nullptr));
  EXPECT_EQ(color[0] + color[1] + color[2] + color[3], 0.0f);
  delete manager;
}

}  // namespace
