#include "trial_minigames/game_imagination_host.h"

#include "media/pad_input_manager.h"

bool GameImaginationHost::IsDigTrigger() { return GetPad().IsDecideButtonTrigger() != 0; }
bool GameImaginationHost::IsCancelTrigger() { return GetPad().IsCancelButtonTrigger() != 0; }
bool GameImaginationHost::IsSubmitTrigger() { return GetPad().IsButtonYTrigger() != 0; }
