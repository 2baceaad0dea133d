// Mode 14: the motion viewer. The runner requests the mascot's package, aims
// camera 0 at the model, posts the model's load once the package is there,
// then steps through the motions with the pad (bit 2 on, bit 1 back, with a
// blend of 20 frames) until decide, cancel or the menu button leaves for the
// debug main menu.
#include <new>

#include "app/mode_run_loop.h"
#include "app/motion_model_task.h"
#include "app/novel_mode.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "world/characters/camera_manager.h"

namespace {

constexpr int32_t kMotionViewerPackageCategory = 14;
constexpr float kBlendFrames = 20.0f;
constexpr uint32_t kButtonNext = 0x4;
constexpr uint32_t kButtonPrevious = 0x2;

// The commands carry the mode's task (made by kMotionModelTask, alive until
// its kill, which is posted after them).
struct LoadPayload {
  KtTask* task;
  int32_t index;
};
struct PlayPayload {
  KtTask* task;
  int32_t index;
  float blend;
};

void LoadModelCommand(void* payload) {
  const auto* load = static_cast<const LoadPayload*>(payload);
  if (load->task != nullptr) static_cast<MotionModelTask*>(load->task)->LoadModel(load->index);
}

void PlayCommand(void* payload) {
  const auto* play = static_cast<const PlayPayload*>(payload);
  if (play->task != nullptr) static_cast<MotionModelTask*>(play->task)->Play(play->index, play->blend);
}

void AdvanceCommand(void* payload) {
  if (payload != nullptr) static_cast<MotionModelTask*>(payload)->AddTimeAdvance(1.0f);
}

// The mode's task is the viewer; its model goes right before the task's kill.
class MotionModelTaskKind final : public ModeTaskKind {
 public:
  KtTask* Make(KtTask* parent, const char*) const override { return new (std::nothrow) MotionModelTask(parent); }
  void Release(KtTask* task) const override { static_cast<MotionModelTask*>(task)->ReleaseModel(); }
};
const MotionModelTaskKind kMotionModelTask;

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
  RenderCommandQueue& queue = RenderCommandQueue::Instance();
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr) packages->Request(kMotionViewerPackage, kMotionViewerPackageCategory);
  AimCamera();

  int32_t index = 0;
  bool loaded = false;
  RunMode(
      kGameModeMotionModel,
      [&] {
        KtTask* task = CurrentModeTask();
        if (!loaded) {
          if (packages == nullptr || packages->IsFailed(kMotionViewerPackage)) {
            KtLog(KtLogLevel::kError, "motion viewer: the package %s cannot be loaded", kMotionViewerPackage);
            return true;
          }
          if (!packages->IsLoaded(kMotionViewerPackage) || task == nullptr) return false;
          const LoadPayload load{task, index};
          queue.Post(&LoadModelCommand, &load, sizeof(load));
          loaded = true;
          return false;
        }
        const PadInputManager* input = PadInputManager::GetInstance();
        const KtPad* pad = input != nullptr ? input->pad() : nullptr;
        if (IsNovelModeExit(pad)) return true;
        if (pad != nullptr) {
          int32_t delta = 0;
          if ((pad->trigger() & kButtonNext) != 0) {
            delta = 1;
          } else if ((pad->trigger() & kButtonPrevious) != 0) {
            delta = -1;
          }
          if (delta != 0) {
            index = MotionListWrap(index, delta);
            const PlayPayload play{task, index, kBlendFrames};
            queue.Post(&PlayCommand, &play, sizeof(play));
          }
        }
        queue.Post(&AdvanceCommand, task, 0);
        return false;
      },
      kMotionModelTask);

  if (packages != nullptr) packages->Release(kMotionViewerPackage);
  SetGameMode(kGameModeDebugMain);
}
