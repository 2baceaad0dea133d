#include "app/debug_main_menu_runner.h"

#include "app/debug_title_runner.h"
#include "app/game_debug_mode_resident.h"
#include "app/mode_run_loop.h"
#include "debug_menus/debug_main_menu.h"
#include "debug_menus/debug_main_menu_panels.h"
#include "kernel/log.h"
#include "kernel/task.h"
#include "media/pad_input_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/frame_draw_lists.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "tables/chapter_tables.h"
#include "tables/handbook_tables.h"

namespace {

constexpr int32_t kPanelCount = static_cast<int32_t>(DebugMainPanel::kCount);

KtTask* (*g_task_root)() = nullptr;
// Window thread only: written by the posted creation, read by the posted updates.
DebugMainPanelTask* g_panels[kPanelCount] = {};

void CreatePanelTasks(void*) {
  KtTask* root = g_task_root != nullptr ? g_task_root() : nullptr;
  if (root == nullptr) return;
  for (int32_t i = 0; i < kPanelCount; ++i) g_panels[i] = new DebugMainPanelTask(root, static_cast<DebugMainPanel>(i));
}

void ApplyPanelUpdate(void* payload) {
  const auto* update = static_cast<const DebugMainPanelUpdate*>(payload);
  const int32_t i = static_cast<int32_t>(update->panel);
  if (i >= 0 && i < kPanelCount && g_panels[i] != nullptr) g_panels[i]->Apply(*update);
}

void KillPanelTasks(void*) {
  for (DebugMainPanelTask*& panel : g_panels) {
    if (panel != nullptr) panel->Kill();
    panel = nullptr;
  }
}

const char* NonEmpty(const DataTableRow& row, const char* (*get)(const DataTableRow&), bool has) {
  return has ? get(row) : nullptr;
}

class GameDebugMainMenuServices : public GameDebugModeResident<DebugMainMenuServices> {
 public:
  void RequestModeResident(int32_t set) override { RequestResidentSet(set); }
  void StartMenuBgm() override { StartDebugMenuBgm(); }
  void ResetFrameDrawList() override { ::ResetFrameDrawList(); }

  void CreatePanels() override { RenderCommandQueue::Instance().Post(&CreatePanelTasks, nullptr, 0); }
  void PostPanel(const DebugMainPanelUpdate& update) override {
    RenderCommandQueue::Instance().Post(&ApplyPanelUpdate, &update, sizeof(update));
  }
  void KillPanels() override { RenderCommandQueue::Instance().Post(&KillPanelTasks, nullptr, 0); }

  int32_t ReadChapters(DebugChapter* chapters, int32_t max) override {
    int32_t count = 0;
    for (DataTableRow row = ChapterTable::FirstRow(); row && count < max; row.Next()) {
      DebugChapter& chapter = chapters[count++];
      chapter.label = ChapterTable::GetLabel(row);
      chapter.name = ChapterTable::GetDisplayName(row);
      chapter.scripts[kDebugChapterStart] = ChapterTable::GetStartScript(row);
      chapter.scripts[kDebugChapterAbnormal] =
          NonEmpty(row, &ChapterTable::GetAbnormalDaysScript, ChapterTable::HasAbnormalDaysScript(row));
      chapter.scripts[kDebugChapterTrial] =
          NonEmpty(row, &ChapterTable::GetClassTrialScript, ChapterTable::HasClassTrialScript(row));
      chapter.has_score = ChapterTable::HasScoreScreen(row);
    }
    return count;
  }
  DebugOptionNote OptionNote(const char* key) override {
    const DataTableRow row = TechouTable::FindRow(key);
    if (!row) return {};
    return {TechouTable::GetHelpText(row), float(TechouTable::GetPositionX(row)),
            float(TechouTable::GetPositionY(row))};
  }

  // The prize machine comes with the casino; until then it returns at once.
  void RunPrizeMachine() override {
    KtLog(KtLogLevel::kWarning, "debug main menu: the prize machine is not in this build");
  }
  bool StartCasinoScript() override {
    WrdScriptManager* scripts = WrdScriptManager::GetInstance();
    return scripts != nullptr && scripts->StartTemporaryRun(kDebugCasinoScript, kDebugCasinoScriptLabel);
  }
  bool StepCasinoScript() override {
    WrdScriptManager* scripts = WrdScriptManager::GetInstance();
    return scripts != nullptr && scripts->Step() != 0;
  }
  void StopCasinoScript() override {
    if (WrdScriptManager* scripts = WrdScriptManager::GetInstance()) scripts->StopRun();
  }
};

}  // namespace

void RunDebugMainMenuMode(KtTask* (*task_root)()) {
  g_task_root = task_root;
  GameDebugMainMenuServices services;
  DebugMainMenu menu(services);
  CheckerPad repeat;
  if (!WaitForStartUpEnd()) return;
  menu.Start();
  RunMode(kGameModeDebugMain, [&] {
    // The menu reads the pad and the keyboard through the input manager.
    const PadInputManager* input = PadInputManager::GetInstance();
    if (input == nullptr) return false;
    return menu.Step(ReadDebugMenuInput(input, &repeat));
  });
  // Quitting: the panels go with the mode.
  if (menu.state() != DebugMainMenu::State::kDone) services.KillPanels();
}
