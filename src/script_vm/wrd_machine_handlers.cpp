#include "script_vm/wrd_machine_handlers.h"

void WrdHandlerTable::Apply(WrdHandlerList list) {
  for (size_t i = 0; i < list.count; ++i) {
    if (list.entries[i].op < kWrdOpcodeCount) handlers[list.entries[i].op] = list.entries[i].handler;
  }
}

void WrdHandlerTable::ClearSkippedCommands() { handlers[kWrdX43] = handlers[kWrdX44] = handlers[kWrdX45] = nullptr; }

const WrdHandlerTable& WrdMachineHandlerTable() {
  static const WrdHandlerTable table = [] {
    WrdHandlerTable t;
    t.Apply(WrdPendingCommandHandlers());
    t.Apply(WrdInterpreterCommandHandlers());
    t.ClearSkippedCommands();
    return t;
  }();
  return table;
}
