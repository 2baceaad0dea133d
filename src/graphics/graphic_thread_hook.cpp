#include "graphics/graphic_thread_hook.h"

#include "kernel/thread.h"

namespace {

struct RenderBinding {
  KtEnv* env = nullptr;
  KtDynamicPacket* packet = nullptr;
  int32_t slot = kKtGraphicNoSlot;
};

thread_local RenderBinding t_binding;

KtGraphicThreadTables g_tables;
int32_t g_next_worker = 0;  // guarded by the global lock

}  // namespace

void KtGraphicSetThreadTables(const KtGraphicThreadTables& tables) {
  KtGlobalLock();
  g_tables = tables;
  g_next_worker = 0;
  KtGlobalUnlock();
}

const KtGraphicThreadTables& KtGraphicGetThreadTables() { return g_tables; }

void KtGraphicThreadHook(int32_t hook_type, int32_t phase, void* /*data*/) {
  if (phase != 0) return;
  switch (hook_type) {
    case kKtThreadHookWindow:
      KtGraphicBindThread(g_tables.main_env, g_tables.main_packet, 0);
      break;
    case kKtThreadHookVideo:
      KtGraphicBindThread(nullptr, g_tables.video_packet, kKtGraphicNoSlot);
      break;
    case kKtThreadHookDraw: {
      KtGlobalLock();
      const int32_t index = g_next_worker < kKtGraphicWorkerCount ? g_next_worker++ : -1;
      KtGlobalUnlock();
      if (index >= 0) {
        KtGraphicBindThread(g_tables.worker_envs[index], g_tables.worker_packets[index], index + 1);
      } else {
        KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
      }
      break;
    }
    default:
      break;
  }
}

void KtGraphicBindThread(KtEnv* env, KtDynamicPacket* packet, int32_t slot) {
  t_binding.env = env;
  t_binding.packet = packet;
  t_binding.slot = slot;
}

KtEnv* KtGraphicGetCurrentEnv() { return t_binding.env; }
KtDynamicPacket* KtGraphicGetCurrentPacket() { return t_binding.packet; }
int32_t KtGraphicGetCurrentSlot() { return t_binding.slot; }
