#pragma once
// What every story command needs before its own work: its run (manager and
// working state), a fault naming the command, a word looked up in the label
// tables, and a word compared with a keyword.
#include <cstdint>
#include <optional>

#include "script/wrd_interpreter.h"
#include "script/wrd_script_manager.h"

namespace wrd_command {

// The command's mnemonic ("LOC", "CHR", ...).
const char* Mnemonic(const WrdInterpreter* in);

// Records `fault` at the command as "<mnemonic>: <what>"; returns 0 (the
// handler's "the story ends" answer).
int32_t Fault(WrdInterpreter* in, WrdFault fault, const char* what);

// The manager with its run; null (and a fault) without a manager, a working
// state or a runtime block.
WrdScriptManager* Run(WrdInterpreter* in);

// The row of `name` in table `kind` (any table when kind < 0); a fault
// naming `what` and the table when there is none.
std::optional<WrdLabel> Need(WrdInterpreter* in, const WrdScriptManager* manager, int32_t kind, const char* name,
                             const char* what);

// The number of `word` in table `kind` (the first table that holds it when
// kind < 0), else its value when it is a whole decimal number in
// -32768..65535; nothing for an absent or empty word and for any other word.
std::optional<uint16_t> LabelOrNumber(const WrdScriptManager* manager, int32_t kind, const char* word);

// Whether a (possibly absent) word is the keyword.
bool Equal(const char* word, const char* keyword);

// A word read as a decimal float (0 when it is none).
float Float(const char* word);

// A frame count at the story's speed factor: 0 stays 0, any other count
// shrinks with the factor (truncated) but stays at least one frame.
int32_t ScaledCount(int32_t count, float factor);

}  // namespace wrd_command
