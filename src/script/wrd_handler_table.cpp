#include "script/wrd_handler_table.h"

namespace {

// In order, over the machine's own table: a later list's entry replaces an
// earlier one. A command file adds its list here (one line).
constexpr WrdHandlerList (*kWrdCommandFiles[])() = {
    WrdFlowCommandHandlers,
    WrdCharaCommandHandlers,
    WrdMessageCommandHandlers,
    WrdChoiceCommandHandlers,
    WrdSoundCommandHandlers,
    WrdMapCommandHandlers,
    WrdStageCommandHandlers,
    WrdModeCommandHandlers,
    WrdMovieCommandHandlers,
    WrdScreenCommandHandlers,
    WrdCameraCommandHandlers,
    WrdKinemaCommandHandlers,
};

}  // namespace

const WrdHandlerTable& WrdGameHandlerTable() {
  static const WrdHandlerTable table = [] {
    WrdHandlerTable t = WrdMachineHandlerTable();
    for (auto list_of : kWrdCommandFiles) t.Apply(list_of());
    t.ClearSkippedCommands();
    return t;
  }();
  return table;
}
