#include "casino/prize_machine_game.h"

#include <cstdio>

#include "kernel/log.h"
#include "media/pad_input_manager.h"
#include "menus/extra_common_list.h"
#include "menus/menu_text_panel.h"
#include "save/save_data.h"
#include "shell/logic_frame_pacer.h"
#include "shell/mode_dispatcher.h"

namespace {

int32_t g_changed = 0;

}  // namespace

int32_t IsPrizeMachineChanged() { return g_changed; }
void ResetPrizeMachineChanged() { g_changed = 0; }

PrizeMachine::PrizeMachine() : panel_(new MenuTextPanel("PrizeMachine")) {
  panel_->SetHeadingAscii("Prize machine");
  panel_->SetTop(300.0f);
  panel_->SetFooterAscii("Decide: turn (1 medal)    Cancel: back");
  panel_->SetVisible(true);
  Show("");
}

PrizeMachine::~PrizeMachine() { delete panel_; }

void PrizeMachine::Show(const char* line) {
  char medals[48];
  std::snprintf(medals, sizeof(medals), "Medals: %u", static_cast<unsigned>(SaveData::GetMedals()));
  panel_->ClearRows();
  panel_->AddRowAscii(medals);
  if (line[0] != '\0') panel_->AddRowAscii(line);
  panel_->Post();
}

bool PrizeMachine::Step(const MenuPadInput& input) {
  if (input.cancel) return true;
  if (!input.decide) return false;
  last_prize_ = "";
  if (SaveData::GetMedals() < kTurnCost) {
    Show("No medals left");
    return false;
  }
  int32_t kind = 0;
  const char* prize = ExtraCommonList::UnlockFirstLocked(&kind);
  if (prize == nullptr) {
    Show("Every prize is won");
    return false;
  }
  SaveData::SpendMedals(kTurnCost);
  ++turns_;
  last_prize_ = prize;
  g_changed = 1;
  KtLog(KtLogLevel::kInfo, "prize machine: won %s (gallery %d)", prize, kind);
  char line[96];
  std::snprintf(line, sizeof(line), "Won: %s", prize);
  Show(line);
  return false;
}

void PrizeMachineGame() {
  PrizeMachine machine;
  IModeDispatcherService& modes = GetModeDispatcherService();
  for (;;) {
    WaitNextFrame();
    if (modes.Stopping()) return;
    if (machine.Step(ReadMenuPadInput(PadInputManager::GetInstance()))) return;
  }
}
