#pragma once
// Frames as the render tests record and run them. RecordedFrame: frame
// memory and an environment bound to the calling thread (the thread's own
// binding comes back with the frame's end); Open builds the frame's tree, Run
// gathers the commands into the nodes and runs them and the deferred
// context. OffscreenFrame adds a colour target of the picture's size (and a
// depth target beside it when one is named): Begin opens the frame on the
// render pass node with a first command that clears the targets (the largest
// key: it leads); Finish runs it and reads the colour target back. The
// targets last as long as the frame.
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

class RecordedFrame {
 public:
  // `name` names the environment and its frame memory (not copied); each of
  // the frame memory's three pools holds `pool_size` bytes.
  explicit RecordedFrame(const char* name, int32_t pool_size = 1 << 24)
      : pool_(pool_size),
        packet_(name, 1 << 21),
        env_(name, &packet_),
        previous_env_(KtGraphicGetCurrentEnv()),
        previous_packet_(KtGraphicGetCurrentPacket()),
        previous_slot_(KtGraphicGetCurrentSlot()) {
    KtGraphicBindThread(&env_, &packet_, 0);
  }
  ~RecordedFrame() {
    if (open_) env_.EndFrame();
    KtGraphicBindThread(previous_env_, previous_packet_, previous_slot_);
  }
  RecordedFrame(const RecordedFrame&) = delete;
  RecordedFrame& operator=(const RecordedFrame&) = delete;

  void Open() {
    env_.BeginFrame();
    open_ = true;
  }
  // Gathers what the frame recorded into its nodes, runs them and the
  // deferred context's command list, and ends the frame.
  void Run(KtGraphicServer* server) {
    const KtDrawCommandList lists[1] = {env_.commands()};
    KtEnv::GatherCommands(env_.root(), lists, 1);
    KtEnv::ExecuteNodes(env_.root());
    EXPECT_TRUE(server->FinishAndExecuteCommandList(true));
    env_.EndFrame();
    open_ = false;
  }

  KtEnv& env() { return env_; }

 private:
  KtDynamicPacketServer pool_;
  KtDynamicPacket packet_;
  KtEnv env_;
  KtEnv* const previous_env_;
  KtDynamicPacket* const previous_packet_;
  const int32_t previous_slot_;
  bool open_ = false;
};

class OffscreenFrame : public RecordedFrame {
 public:
  // `name` and `depth_name` (null: no depth target) are not copied.
  OffscreenFrame(const char* name, int32_t width, int32_t height, const char* depth_name = nullptr)
      : RecordedFrame("main"), width_(width), height_(height) {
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
    if (depth_ != nullptr) KtReleaseRenderTarget(depth_);
    KtReleaseRenderTarget(target_);
  }
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  // The frame's tree, the render pass node current with the targets set, and
  // the clear to `packed_colour` (and to depth 1 with a depth target).
  KtPassNode* Begin(uint32_t packed_colour) {
    Open();
    KtEnv& e = env();
    node_ = e.GetPassNode(kKtPassRender);
    e.SetPassNode(node_);
    e.SetRenderTarget(0, target_);
    if (depth_ != nullptr) e.SetRenderTarget(kKtRenderTargetDepth, depth_);
    e.SetClearColor(packed_colour);
    e.SetDrawCallback(depth_ != nullptr ? &KtEngineClearColorDepthCallback : &KtEngineClearColorCallback);
    EXPECT_NE(e.AddDrawCommand(node_, FLT_MAX, 0), nullptr);
    e.SetDefaultDrawCallback();
    return node_;
  }

  // Runs what the frame recorded and returns the colour target's RGBA rows
  // (zeros when it cannot be read at the picture's size).
  std::vector<uint8_t> Finish(KtGraphicServer* server) {
    Run(server);
    std::vector<uint8_t> rgba;
    int32_t width = 0, height = 0;
    EXPECT_TRUE(server->ReadBackTarget(target_, &rgba, &width, &height));
    if (width != width_ || height != height_) return std::vector<uint8_t>(size_t(width_) * size_t(height_) * 4);
    return rgba;
  }

  KtPassNode* node() const { return node_; }
  KtRenderTarget* target() const { return target_; }
  KtRenderTarget* depth() const { return depth_; }

 private:
  const int32_t width_, height_;
  KtRenderTarget* target_ = nullptr;
  KtRenderTarget* depth_ = nullptr;
  KtPassNode* node_ = nullptr;
};

}  // namespace q7test
