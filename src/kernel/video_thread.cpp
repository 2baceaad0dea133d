#include "kernel/video_thread.h"

#include "kernel/dynamic_packet.h"
#include "kernel/engine_bridge.h"
#include "kernel/engine_servers.h"

_ktGameServerVideoThread::_ktGameServerVideoThread()
    : KtThread("kt_game_server_video_thread", kKtThreadHookVideo, nullptr) {}

// Run is this class's: the thread must be gone before this part is.
_ktGameServerVideoThread::~_ktGameServerVideoThread() { Stop(); }

int32_t _ktGameServerVideoThread::Run() {
  while (!stop_requested()) {
    WaitWake(0);
    if (stop_requested()) break;
    _PlayBack();
    SetReady();
  }
  return 0;
}

void _ktGameServerVideoThread::_PlayBack() {
  const KtEngineBridge& bridge = KtGetEngineBridge();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic != nullptr) graphic->VideoBegin();
  if (bridge.reset_attribute_packets != nullptr) bridge.reset_attribute_packets();
  if (current_root_ != nullptr) {
    if (bridge.gather_commands != nullptr)
      bridge.gather_commands(current_root_, current_lists_, kKtVideoCommandListCount);
    current_lists_ = nullptr;
    if (bridge.execute_nodes != nullptr) bridge.execute_nodes(current_root_);
    current_root_ = nullptr;
  }
  if (graphic != nullptr) graphic->VideoEnd();
}

void _ktGameServerVideoThread::HandOver(KtEnv* main_env, KtEnv* const* worker_envs, int32_t worker_count,
                                        KtDynamicPacket* frame_memory) {
  const KtEngineBridge& bridge = KtGetEngineBridge();
  handed_root_ = nullptr;
  handed_lists_ = nullptr;
  if (main_env == nullptr || bridge.env_root == nullptr || frame_memory == nullptr) return;
  auto* lists =
      static_cast<KtDrawCommandList*>(frame_memory->Alloc(sizeof(KtDrawCommandList) * kKtVideoCommandListCount));
  if (lists == nullptr) return;  // no frame memory left: nothing of this frame is drawn
  for (int32_t i = 0; i < kKtVideoCommandListCount; ++i) lists[i] = KtDrawCommandList{};
  if (bridge.env_commands != nullptr) {
    bridge.env_commands(main_env, &lists[0]);
    for (int32_t i = 0; i < worker_count && i + 1 < kKtVideoCommandListCount; ++i) {
      if (worker_envs[i] != nullptr) bridge.env_commands(worker_envs[i], &lists[i + 1]);
    }
  }
  handed_root_ = bridge.env_root(main_env);
  handed_lists_ = lists;
}

void _ktGameServerVideoThread::StartPlayback() {
  current_root_ = handed_root_;
  current_lists_ = handed_lists_;
  handed_root_ = nullptr;
  handed_lists_ = nullptr;
  if (!started() || finished()) {
    // Nobody would ever set the ready flag: play the frame here instead.
    _PlayBack();
    return;
  }
  ClearReady();
  Wake();
}

void _ktGameServerVideoThread::DropCommandLists() {
  handed_root_ = nullptr;
  handed_lists_ = nullptr;
}
