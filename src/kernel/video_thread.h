#pragma once
// The video thread: plays back one frame's recorded draw commands (gathers them
// into their pass nodes, sorts and executes the tree into the deferred context)
// while the window thread runs the next frame. The window thread hands a frame
// over in two stages and waits for the ready flag before touching the fields.
#include <cstdint>

#include "kernel/draw_command_list.h"
#include "kernel/thread.h"

class KtDynamicPacket;
struct KtEnv;
struct KtPassNode;

// Command lists of one frame: the main environment's, then the six workers'.
constexpr int32_t kKtVideoCommandListCount = 7;

class _ktGameServerVideoThread : public KtThread {
 public:
  // Named "kt_game_server_video_thread", hook type 2, its own wake event; ready from the start.
  _ktGameServerVideoThread();
  ~_ktGameServerVideoThread() override;

  // First stage (window thread, end of frame): the environment's pass-node root
  // and the current command lists of `main_env` and the workers, copied into
  // the window thread's frame memory. Without that memory the frame is dropped.
  void HandOver(KtEnv* main_env, KtEnv* const* worker_envs, int32_t worker_count, KtDynamicPacket* frame_memory);
  // Second stage: the handed frame becomes the current work and the thread is
  // woken. A thread that could not be started plays it back on the caller.
  void StartPlayback();
  // A frame discarded because a window change is pending.
  void DropCommandLists();

  KtPassNode* handed_root() const { return handed_root_; }
  const KtDrawCommandList* handed_lists() const { return handed_lists_; }

 protected:
  int32_t Run() override;

 private:
  // One playback: video begin, attribute packets, gather and execute, video end.
  void _PlayBack();

  KtPassNode* handed_root_ = nullptr;
  KtPassNode* current_root_ = nullptr;
  KtDrawCommandList* handed_lists_ = nullptr;
  KtDrawCommandList* current_lists_ = nullptr;
};
