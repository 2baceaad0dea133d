#include "script/wrd_handler_table.h"

#include "script/wrd_opcodes.h"

namespace {

// In order: a later list's entry replaces an earlier one. A command file adds
// its list here (one line).
constexpr WrdHandlerList (*kWrdCommandFiles[])() = {
    WrdPendingCommandHandlers,
    WrdInterpreterCommandHandlers,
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

struct Table {
  WrdHandler handlers[kWrdOpcodeCount] = {};
  Table() {
    for (auto list_of : kWrdCommandFiles) {
      WrdHandlerList list = list_of();
      for (size_t i = 0; i < list.count; ++i) {
        if (list.entries[i].op < kWrdOpcodeCount) handlers[list.entries[i].op] = list.entries[i].handler;
      }
    }
    // These only skip their words: the interpreter runs them without a handler.
    handlers[kWrdX43] = handlers[kWrdX44] = handlers[kWrdX45] = nullptr;
  }
};

}  // namespace

WrdHandler WrdGetDefaultHandler(uint32_t op) {
  static const Table table;
  return op < kWrdOpcodeCount ? table.handlers[op] : nullptr;
}
