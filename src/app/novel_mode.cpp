// Mode 6: the novel test mode.
#include "app/novel_mode.h"

#include "app/mode_run_loop.h"
#include "kernel/task.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "shell/mode_dispatcher.h"

namespace {

// The mode's task draws nothing (its phase-3 hook is the test screen's place).
class NovelTask final : public KtTask {
 public:
  using KtTask::KtTask;
  using KtTask::PrePhase3;
  void PrePhase3() override {}
};

const ModeTaskOf<NovelTask> kNovelTask;

}  // namespace

bool IsNovelModeExit(const KtPad* pad) {
  return pad != nullptr &&
         (pad->IsDecideTrigger() || pad->IsCancelTrigger() || (pad->trigger() & kNovelModeExitButton) != 0);
}

void RunNovelMode() {
  RunMode(
      kGameModeNovel,
      [] {
        const PadInputManager* input = PadInputManager::GetInstance();
        if (!IsNovelModeExit(input != nullptr ? input->pad() : nullptr)) return false;
        SetGameMode(kGameModeDebugMain);
        return true;
      },
      kNovelTask);
}
