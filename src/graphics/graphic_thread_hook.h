#pragma once
// Which render environment and frame memory the calling thread draws with. The
// graphics thread hook binds them as each engine thread starts: the window
// thread to the main environment, the video thread to the video packet, and
// each draw worker to the next unused worker environment.
#include <cstdint>

class KtDynamicPacket;
struct KtEnv;

constexpr int32_t kKtGraphicWorkerCount = 6;

// The process-wide tables the hook hands out; filled by the game server when it
// makes the thread environments.
struct KtGraphicThreadTables {
  KtEnv* main_env = nullptr;
  KtDynamicPacket* main_packet = nullptr;
  KtDynamicPacket* video_packet = nullptr;
  KtEnv* worker_envs[kKtGraphicWorkerCount] = {};
  KtDynamicPacket* worker_packets[kKtGraphicWorkerCount] = {};
};

// Replaces the tables and starts handing out workers from the first one again.
void KtGraphicSetThreadTables(const KtGraphicThreadTables& tables);
const KtGraphicThreadTables& KtGraphicGetThreadTables();

// Thread hook (slot 0). Phase 0 binds the calling thread: type 1 the main
// environment, 2 the video packet alone, 4 the next unused worker environment
// (nothing once all are taken). Type 3 and phase 1 do nothing.
void KtGraphicThreadHook(int32_t hook_type, int32_t phase, void* data);

// Slot of the calling thread among the seven drawing threads: 0 the window
// thread, 1-6 the draw workers, -1 any other thread.
constexpr int32_t kKtGraphicNoSlot = -1;

void KtGraphicBindThread(KtEnv* env, KtDynamicPacket* packet, int32_t slot);
KtEnv* KtGraphicGetCurrentEnv();
KtDynamicPacket* KtGraphicGetCurrentPacket();
int32_t KtGraphicGetCurrentSlot();
