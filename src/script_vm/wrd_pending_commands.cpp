// Handlers of the commands whose work comes later: they take their decoded
// arguments and nothing else, and go on or end the run as the command does in
// every case where it does not wait (the command table's run column; "either"
// goes on). Each is replaced when its command file adds its entries.
#include <array>

#include "script_vm/wrd_machine_handlers.h"
#include "script_vm/wrd_opcodes.h"

namespace {

int32_t ByRunColumn(WrdInterpreter* interpreter) {
  return WrdGetOpcodeInfo(interpreter->GetOp())->run == WrdRun::kEnds ? 0 : 1;
}

// IFF and IFW: past the condition list as if it were false (the jump after the
// closing word then runs, normally to the else branch).
int32_t SkipConditionList(WrdInterpreter* interpreter) {
  uint32_t after = 0;
  if (!WrdFindConditionEnd(interpreter->GetCode(), interpreter->GetCodeLength(), interpreter->GetPc(), &after)) {
    interpreter->Fail(WrdFault::kUnclosedConditions, interpreter->GetCommandPosition(),
                      "%s: the condition list has no closing word before the code ends",
                      WrdGetOpcodeInfo(interpreter->GetOp())->mnemonic);
    return 0;
  }
  interpreter->SetPc(static_cast<uint16_t>(after));
  return 1;
}

std::array<WrdHandlerEntry, kWrdOpcodeCount> BuildEntries() {
  std::array<WrdHandlerEntry, kWrdOpcodeCount> entries{};
  for (int op = 0; op < kWrdOpcodeCount; ++op) {
    entries[op] = {static_cast<uint8_t>(op), ByRunColumn};
  }
  entries[kWrdIFF].handler = SkipConditionList;
  entries[kWrdIFW].handler = SkipConditionList;
  return entries;
}

}  // namespace

WrdHandlerList WrdPendingCommandHandlers() {
  static const std::array<WrdHandlerEntry, kWrdOpcodeCount> entries = BuildEntries();
  return {entries.data(), entries.size()};
}
