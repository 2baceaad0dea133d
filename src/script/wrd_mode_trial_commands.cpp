// The class trial's modes of MOD.
#include "script/wrd_mode_commands.h"

bool WrdRunTrialMode(WrdInterpreter* /*in*/, WrdScriptManager* /*manager*/, const WrdModeArgs& /*args*/,
                     int32_t* /*result*/) {
  return false;
}
