#pragma once
// Handler tables: 76 entries indexed by the opcode's low byte, built from
// lists of entries applied in order (a later entry replaces an earlier one).
// The machine brings two lists of its own; the game adds one list per command
// file over them (script/wrd_handler_table.h) and hands the table to its
// interpreter.
#include <cstddef>
#include <cstdint>

#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"

struct WrdHandlerEntry {
  uint8_t op;  // opcode low byte
  WrdHandler handler;
};

struct WrdHandlerList {
  const WrdHandlerEntry* entries = nullptr;
  size_t count = 0;
};

// The handler of each command (null only for 0x43-0x45, which skip their
// words and end the run).
struct WrdHandlerTable {
  WrdHandler handlers[kWrdOpcodeCount] = {};

  // Sets the list's entries (an entry past the opcodes is ignored).
  void Apply(WrdHandlerList list);
  // 0x43-0x45 only skip their words: the interpreter runs them without a handler.
  void ClearSkippedCommands();
};

// Stand-ins for every command: consume the arguments and go on or end by the
// command table's run column; IFF and IFW skip their condition lists
// (wrd_pending_commands.cpp).
WrdHandlerList WrdPendingCommandHandlers();
// The markers the interpreter runs itself (CAS, CLR, RET, LAB, MSC, LOG, ENT,
// CED; wrd_interpreter.cpp).
WrdHandlerList WrdInterpreterCommandHandlers();

// The machine alone: the stand-ins, then the markers (built once). An
// interpreter made without a table runs this one.
const WrdHandlerTable& WrdMachineHandlerTable();
