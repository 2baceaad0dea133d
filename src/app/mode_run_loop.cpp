#include "app/mode_run_loop.h"

#include <atomic>

#include "kernel/task.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/render_command_queue.h"

namespace {

ModeRunnerEnvironment g_environment;

// The task of the running mode: written by the posted creation on the window
// thread, read by the logic thread only after a further frame.
struct ModeTaskSlot {
  std::atomic<KtTask*> task{nullptr};
  std::atomic<int32_t> serial{0};
  const char* name = nullptr;
  ModeTaskMaker make = nullptr;
};
ModeTaskSlot g_slot;

void CreateModeTask(void* payload) {
  auto* slot = static_cast<ModeTaskSlot*>(payload);
  KtTask* root = g_environment.task_root != nullptr ? g_environment.task_root() : nullptr;
  if (root == nullptr) return;
  KtTask* task = slot->make != nullptr ? slot->make(root, slot->name) : new KtTask(root, slot->name);
  if (task == nullptr) return;
  slot->serial.store(task->GetSerialId());
  slot->task.store(task);
}

void KillModeTask(void* payload) {
  auto* task = static_cast<KtTask*>(payload);
  if (task != nullptr) task->Kill();
}

// The key action of the decide button on the keyboard (return_button).
constexpr int32_t kActionDecide = 34;

}  // namespace

void SetModeEnvironment(const ModeRunnerEnvironment& environment) { g_environment = environment; }
const ModeRunnerEnvironment& ModeEnvironment() { return g_environment; }

bool ModeQuitting() { return g_environment.quitting != nullptr && g_environment.quitting(); }
int32_t ModeBootState() { return g_environment.boot_state != nullptr ? g_environment.boot_state() : 3; }

void BeginModeTask(int32_t mode, ModeTaskMaker make) {
  g_slot.task.store(nullptr);
  g_slot.serial.store(0);
  const char* name = ModeTaskName(mode);
  if (name == nullptr) return;
  g_slot.name = name;
  g_slot.make = make;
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
  if (KtTask* task = g_slot.task.exchange(nullptr)) RenderCommandQueue::Instance().Post(&KillModeTask, task, 0);
}

void EndModeTask() {
  PostModeTaskKill();
  if (g_environment.reset_frame_draw_list != nullptr) g_environment.reset_frame_draw_list();
}

bool IsDecidePressed() {
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return false;
  const KtPad* pad = input->pad();
  return (pad != nullptr && pad->IsDecideTrigger()) || input->IsKeyActionTrigger(kActionDecide) != 0;
}
