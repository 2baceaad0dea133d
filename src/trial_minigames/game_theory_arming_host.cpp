#include "trial_minigames/game_theory_arming_host.h"

#include "shell/game_server.h"
#include "shell/language_selection.h"

int32_t GameTheoryArmingHost::GetTextLanguage() {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetTextLanguage() : kTextLanguageUs;
}
