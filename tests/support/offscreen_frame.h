#pragma once
// One offscreen frame as the render tests record and run it: frame memory and
// a "main" environment bound to the calling thread, a colour target of the
// picture's size (and a depth target beside it when one is named). Begin
// opens the frame on the render pass node with a first command that clears
// the targets (the largest key: it leads); Finish gathers the commands into
// the nodes, runs them and the deferred context, reads the colour target back
// and lets the thread go. The targets live until the frame does.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "graphics/env.h"
#include "graphics/graphic_server.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_target.h"
#include "kernel/dynamic_packet.h"

namespace q7test {

class OffscreenFrame {
 public:
  // `name` and `depth_name` (null: no depth target) are not copied.
  OffscreenFrame(const char* name, int32_t width, int32_t height, const char* depth_name = nullptr)
      : width_(width), height_(height) {
    KtGraphicBindThread(&env_, &packet_, 0);
    KtRenderTargetRecord record;
    record.name = name;
    record.kind = kKtRenderTargetKindColor;
    record.width = record.pitch = width;
    record.height = height;
    record.image_size = uint64_t{4} * uint32_t(width) * uint32_t(height);
    target_ = new KtRenderTarget(record);
    if (depth_name != nullptr) {
      record.name = depth_name;
      record.kind = kKtRenderTargetKindDepth;
      record.format = platform::GpuFormat::kUnknown;
      depth_ = new KtRenderTarget(record);
    }
  }
  ~OffscreenFrame() {
    if (begun_) env_.EndFrame();
    if (depth_ != nullptr) KtReleaseRenderTarget(depth_);
    KtReleaseRenderTarget(target_);
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
  }
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  // The frame's tree, the render pass node current with the targets set, and
  // the clear to `packed_colour` (and to depth 1 with a depth target).
  KtPassNode* Begin(uint32_t packed_colour) {
    env_.BeginFrame();
    begun_ = true;
    node_ = env_.GetPassNode(kKtPassRender);
    env_.SetPassNode(node_);
    env_.SetRenderTarget(0, target_);
    if (depth_ != nullptr) env_.SetRenderTarget(kKtRenderTargetDepth, depth_);
    env_.SetClearColor(packed_colour);
    env_.SetDrawCallback(depth_ != nullptr ? &KtEngineClearColorDepthCallback : &KtEngineClearColorCallback);
    EXPECT_NE(env_.AddDrawCommand(node_, FLT_MAX, 0), nullptr);
    env_.SetDefaultDrawCallback();
    return node_;
  }

  // Runs what the frame recorded and returns the colour target's RGBA rows
  // (zeros when it cannot be read at the picture's size).
  std::vector<uint8_t> Finish(KtGraphicServer* server) {
    const KtDrawCommandList lists[1] = {env_.commands()};
    KtEnv::GatherCommands(env_.root(), lists, 1);
    KtEnv::ExecuteNodes(env_.root());
    EXPECT_TRUE(server->FinishAndExecuteCommandList(true));
    env_.EndFrame();
    begun_ = false;
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(server->ReadBackTarget(target_, &rgba, &width, &height));
    if (width != width_ || height != height_) return std::vector<uint8_t>(size_t(width_) * size_t(height_) * 4);
    return rgba;
  }

  KtEnv& env() { return env_; }
  KtPassNode* node() const { return node_; }
  KtRenderTarget* target() const { return target_; }
  KtRenderTarget* depth() const { return depth_; }

 private:
  const int32_t width_, height_;
  KtDynamicPacketServer pool_{1 << 24};
  KtDynamicPacket packet_{"main", 1 << 21};
  KtEnv env_{"main", &packet_};
  KtRenderTarget* target_ = nullptr;
  KtRenderTarget* depth_ = nullptr;
  KtPassNode* node_ = nullptr;
  bool begun_ = false;
};

}  // namespace q7test
