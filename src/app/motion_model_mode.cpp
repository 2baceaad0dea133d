// Mode 14: the motion viewer. The runner requests the mascot's package, aims
// camera 0 at the model, posts the model's load once the package is there,
// then steps through the motions with the pad (bit 2 on, bit 1 back, with a
// blend of 20 frames) until decide, cancel or the menu button leaves for the
// debug main menu.
#include <atomic>
#include <new>

#include "app/mode_run_loop.h"
#include "app/motion_model_task.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "world/camera_manager.h"

namespace {

constexpr int32_t kMotionViewerPackageCategory = 14;
constexpr float kBlendFrames = 20.0f;
constexpr uint32_t kButtonNext = 0x4;
constexpr uint32_t kButtonPrevious = 0x2;
constexpr uint32_t kButtonLeave = 0x400000;

// Written by the posted creation on the window thread; read by the other
// posted commands there and by the runner, which only tests it.
std::atomic<MotionModelTask*> g_task{nullptr};

struct PlayPayload {
  int32_t index;
  float blend;
};

void CreateTask(void*) {
  KtTask* root = ModeEnvironment().task_root != nullptr ? ModeEnvironment().task_root() : nullptr;
  if (root != nullptr) g_task.store(new (std::nothrow) MotionModelTask(root));
}

void LoadModelCommand(void* payload) {
  if (MotionModelTask* task = g_task.load()) task->LoadModel(*static_cast<const int32_t*>(payload));
}

void PlayCommand(void* payload) {
  const auto* play = static_cast<const PlayPayload*>(payload);
  if (MotionModelTask* task = g_task.load()) task->Play(play->index, play->blend);
}

void AdvanceCommand(void*) {
  if (MotionModelTask* task = g_task.load()) task->AddTimeAdvance(1.0f);
}

void ReleaseCommand(void*) {
  if (MotionModelTask* task = g_task.exchange(nullptr)) {
    task->ReleaseModel();
    task->Kill();
  }
}

// Camera 0 six units in front of the model, turned to face it (yaw 180).
void AimCamera() {
  CameraManager* cameras = CameraManager::GetInstance();
  GameCamera* camera = cameras != nullptr ? cameras->GetCamera(0) : nullptr;
  if (camera == nullptr) return;
  camera->GetLookAt()->SetEye(0.0f, 0.0f, 6.0f);
  camera->GetLookAt()->SetTarget(0.0f, 0.0f, 5.0f);
}

}  // namespace

void RunMotionModelMode() {
  g_task.store(nullptr);
  RenderCommandQueue& queue = RenderCommandQueue::Instance();
  queue.Post(&CreateTask, nullptr, 0);
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr) packages->Request(kMotionViewerPackage, kMotionViewerPackageCategory);
  AimCamera();

  int32_t index = 0;
  bool loaded = false;
  for (;;) {
    WaitNextFrame();
    if (ModeQuitting()) break;
    if (!loaded) {
      if (packages == nullptr || packages->IsFailed(kMotionViewerPackage)) {
        KtLog(KtLogLevel::kError, "motion viewer: the package %s cannot be loaded", kMotionViewerPackage);
        break;
      }
      if (!packages->IsLoaded(kMotionViewerPackage) || g_task.load() == nullptr) continue;
      queue.Post(&LoadModelCommand, &index, sizeof(index));
      loaded = true;
      continue;
    }
    const PadInputManager* input = PadInputManager::GetInstance();
    const KtPad* pad = input != nullptr ? input->pad() : nullptr;
    if (pad != nullptr) {
      if (pad->IsDecideTrigger() || pad->IsCancelTrigger() || (pad->trigger() & kButtonLeave) != 0) break;
      int32_t delta = 0;
      if ((pad->trigger() & kButtonNext) != 0) {
        delta = 1;
      } else if ((pad->trigger() & kButtonPrevious) != 0) {
        delta = -1;
      }
      if (delta != 0) {
        index = MotionListWrap(index, delta);
        const PlayPayload play{index, kBlendFrames};
        queue.Post(&PlayCommand, &play, sizeof(play));
      }
    }
    queue.Post(&AdvanceCommand, nullptr, 0);
  }

  if (packages != nullptr) packages->Release(kMotionViewerPackage);
  queue.Post(&ReleaseCommand, nullptr, 0);
  if (ModeEnvironment().reset_frame_draw_list != nullptr) ModeEnvironment().reset_frame_draw_list();
  SetGameMode(kGameModeDebugMain);
}
