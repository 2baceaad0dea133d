#include "kernel/video_thread.h"

#include "kernel/dynamic_packet.h"
#include "kernel/draw_command_list.h"
#include "kernel/engine_servers.h"
#include "kernel/engine_services.h"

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
  KtIRenderService& render = KtGetRenderService();
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic != nullptr) graphic->VideoBegin();
  render.ResetAttributePackets();
  if (current_root_ != nullptr) {
    render.GatherCommands(current_root_, current_lists_, kKtVideoCommandListCount);
    current_lists_ = nullptr;
    render.ExecuteNodes(current_root_);
    current_root_ = nullptr;
  }
  if (graphic != nullptr) graphic->VideoEnd();
}

void _ktGameServerVideoThread::HandOver(KtEnv* main_env, KtEnv* const* worker_envs, int32_t worker_count,
                                        KtDynamicPacket* frame_memory) {
  KtIRenderService& render = KtGetRenderService();
  handed_root_ = nullptr;
  handed_lists_ = nullptr;
  if (main_env == nullptr || frame_memory == nullptr) return;
  auto* lists =
      static_cast<KtDrawCommandList*>(frame_memory->Alloc(sizeof(KtDrawCommandList) * kKtVideoCommandListCount));
  if (lists == nullptr) return;  // no frame memory left: nothing of this frame is drawn
  for (int32_t i = 0; i < kKtVideoCommandListCount; ++i) lists[i] = KtDrawCommandList{};
  render.EnvCommands(main_env, &lists[0]);
  for (int32_t i = 0; i < worker_count && i + 1 < kKtVideoCommandListCount; ++i) {
    if (worker_envs[i] != nullptr) render.EnvCommands(worker_envs[i], &lists[i + 1]);
  }
  handed_root_ = render.EnvRoot(main_env);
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
