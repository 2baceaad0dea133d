#pragma once
// What every story command needs before its own work: its run (manager and
// working state), a fault naming the command, a word looked up in the label
// tables, a word compared with a keyword or read as a number, frames at the
// story's speed, the pause, and whether the views render into their own
// targets.
#include <cstdint>
#include <optional>

#include "script/wrd_command_context.h"
#include "script_vm/wrd_interpreter.h"
#include "script/wrd_script_manager.h"

namespace wrd_command {

// Work variables with a fixed meaning for many commands: the hero's
// character id and the wait counter (the frames that pass without a run).
inline constexpr int32_t kWorkHero = 1;
inline constexpr int32_t kWorkWait = 5;

// The command's mnemonic ("LOC", "CHR", ...).
const char* Mnemonic(const WrdInterpreter* in);

// Records `fault` at the command as "<mnemonic>: <what>"; returns 0 (the
// handler's "the story ends" answer).
int32_t Fault(WrdInterpreter* in, WrdFault fault, const char* what);
// The same with printf-style text.
int32_t FaultFormat(WrdInterpreter* in, WrdFault fault, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The command context of the interpreter with its run; null (and a fault)
// without a context (an interpreter the story's manager did not set up) or
// without a story run.
WrdCommandContext* Context(WrdInterpreter* in);
// The manager of that context (the label tables and the run's fields); null
// (and a fault) as for Context.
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
// Whether a (possibly absent) word contains the part.
bool Contains(const char* word, const char* part);

// A word read as a decimal float or integer (0 when it is none).
float Float(const char* word);
int32_t Integer(const char* word);

// A frame count at the story's speed factor: count / factor (a factor of 0
// or less counts as 1), truncated, at least `least`. Counts where 0 means
// "at once" pass least = (count != 0 ? 1 : 0).
int32_t ScaledCount(int32_t count, float factor, int32_t least);

// Pause N: the wait counter := N frames, clamped to 0..32767 (it is a 16-bit
// work variable: a longer pause is cut to its largest value, not wrapped).
void Pause(WrdScriptState* state, int32_t frames);

// Whether the views render into their own targets (the game server's view
// targets; false without a game server).
bool ViewTargetsOn();

}  // namespace wrd_command
