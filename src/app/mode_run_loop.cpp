#include "app/mode_run_loop.h"

#include <atomic>

#include "kernel/task.h"
#include "kernel/task_server.h"
#include "shell/render_command_queue.h"

namespace {

const ModeRunnerEnvironment g_default_environment;
const ModeRunnerEnvironment* g_environment = &g_default_environment;

// The task of the running mode: written by the posted creation on the window
// thread, read by the logic thread only after a further frame.
struct ModeTaskSlot {
  std::atomic<KtTask*> task{nullptr};
  std::atomic<int32_t> serial{0};
  const char* name = nullptr;
  const ModeTaskKind* kind = &MarkerModeTask();
};
ModeTaskSlot g_slot;

void CreateModeTask(void* payload) {
  auto* slot = static_cast<ModeTaskSlot*>(payload);
  KtTask* root = g_environment->TaskRoot();
  if (root == nullptr) return;
  KtTask* task = slot->kind->Make(root, slot->name);
  if (task == nullptr) return;
  slot->serial.store(task->GetSerialId());
  slot->task.store(task);
}

// The kill carries its own release: the next mode may have begun before it runs.
struct ModeTaskKill {
  KtTask* task;
  const ModeTaskKind* kind;
};

void KillModeTask(void* payload) {
  const auto* kill = static_cast<const ModeTaskKill*>(payload);
  if (kill->task == nullptr) return;
  kill->kind->Release(kill->task);
  kill->task->Kill();
}

// The task lookup's answer: the last serial id found gone from the tree.
std::atomic<int32_t> g_gone_serial{0};

void LookUpModeTask(void* payload) {
  const int32_t serial = *static_cast<const int32_t*>(payload);
  if (KtTaskFindBySerial(serial, nullptr) == nullptr) g_gone_serial.store(serial);
}

}  // namespace

void SetModeEnvironment(const ModeRunnerEnvironment* environment) {
  g_environment = environment != nullptr ? environment : &g_default_environment;
}
const ModeRunnerEnvironment& ModeEnvironment() { return *g_environment; }
KtTask* ModeTaskRoot() { return g_environment->TaskRoot(); }

bool ModeQuitting() { return g_environment->Quitting(); }
int32_t ModeBootState() { return g_environment->BootState(); }

KtTask* ModeTaskKind::Make(KtTask* parent, const char* name) const { return new KtTask(parent, name); }

const ModeTaskKind& MarkerModeTask() {
  class Marker final : public ModeTaskKind {};
  static const Marker marker;
  return marker;
}

void BeginModeTask(int32_t mode, const ModeTaskKind& kind) {
  g_slot.task.store(nullptr);
  g_slot.serial.store(0);
  const char* name = ModeTaskName(mode);
  if (name == nullptr) return;
  g_slot.name = name;
  g_slot.kind = &kind;
  RenderCommandQueue::Instance().Post(&CreateModeTask, &g_slot, 0);
}

bool WaitForStartUpEnd() {
  while (ModeBootState() < 3) {
    WaitNextFrame();
    if (ModeQuitting()) return false;
  }
  return true;
}

KtTask* CurrentModeTask() { return g_slot.task.load(); }
int32_t CurrentModeTaskSerial() { return g_slot.serial.load(); }

void PostModeTaskKill() {
  if (KtTask* task = g_slot.task.exchange(nullptr)) {
    const ModeTaskKill kill{task, g_slot.kind};
    RenderCommandQueue::Instance().Post(&KillModeTask, &kill, sizeof kill);
  }
}

bool ModeTaskExists(int32_t serial) {
  if (serial == 0 || g_gone_serial.load() == serial) return false;
  RenderCommandQueue::Instance().Post(&LookUpModeTask, &serial, sizeof serial);
  return true;
}

void EndModeTask() {
  PostModeTaskKill();
  g_environment->ResetFrameDrawList();
}
