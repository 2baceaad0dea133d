#pragma once
// The application object of this build: it starts the engine (modules, game
// server, task root) and runs the engine's frame. The game's own modes join it
// as the application shell grows.
#include <memory>

#include "kernel/game.h"
#include "platform/gpu/gpu.h"

class KtGameServer;
class KtTaskRoot;
namespace platform {
class InstanceLock;
}

struct PartitionDescriptor;

struct EngineGameOptions {
  platform::GpuBackendKind gpu = platform::GpuBackendKind::kVulkan;
  int32_t sync_mode = 1;  // present pacing handed to EndFrame
  // Archives to bind instead of the game's partition table (tools and tests).
  const PartitionDescriptor* partitions = nullptr;
  int32_t partition_count = 0;
};

class EngineGame : public KtGame {
 public:
  explicit EngineGame(const EngineGameOptions& options);
  ~EngineGame() override;

  void StartUp(const KtGameStartUpRecord& record) override;
  void Start() override {}
  void Frame() override;
  void ShutDown() override;
  int32_t IsFinished() override;

  KtGameServer* server() const { return server_; }
  // False when the start-up ended the game (another instance runs, no window).
  bool started() const { return server_ != nullptr; }

 private:
  EngineGameOptions options_;
  std::unique_ptr<platform::InstanceLock> lock_;
  KtGameServer* server_ = nullptr;
  KtTaskRoot* task_root_ = nullptr;
  bool finished_ = false;
};
