// The facade's side of the program world's screens (kind 2): handed in by
// the story, stepped in the message window's place, the speaker set before
// the window opens for a line.
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"

void AdvUiManager::SetProgramWorldScreens(std::unique_ptr<AdvProgramWorldScreens> screens) {
  if (!_Serves(kKind2)) {
    KtLog(KtLogLevel::kWarning, "AdvUiManager: the program world's screens given to kind %d; not taken", kind_);
    return;
  }
  pworld_ = std::move(screens);
}

int32_t AdvUiManager::_SetProgramWorldSpeaker(int32_t speaker, int32_t plate, int32_t third) {
  if (!pworld_->IsReady()) return 1;
  // The name plate shows the speaker, the icon frame the character whose
  // plate it is (998: nobody, the name base hidden).
  const int32_t name = speaker == AdvNamePlate::kNobody ? -1 : speaker;
  if (pworld_->SetSpeaker(name, plate, third) != 0) return 1;
  const int32_t state = pworld_->GetWindowState();
  if (state == 1 || state == 5) return pworld_->PlayWindowLabel("fl_in") == 0 ? 1 : 0;
  return 0;
}
