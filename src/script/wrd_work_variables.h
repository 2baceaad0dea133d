#pragma once
// Work variables of the story: the resolver that WRK, IFW and SWI share. A
// name of "wak_label.dat" carries a kind text and a number; the kind decides
// where the 16-bit value lives. WAK (the script state's work variables), SPW
// (the runtime block's special works) and unknown kinds (special work 0) give
// real storage; the other kinds act on the save image inside the resolver and
// hand back one of the interpreter's two scratch values, so what a caller
// writes there has no lasting effect.
#include <cstdint>

class WrdInterpreter;
class WrdScriptManager;
struct WrdLabel;

// "No value" for the resolver (also what a WRK value that does not convert
// gives).
inline constexpr uint16_t kWrdNoValue = 65535;

enum class WrdOperator : uint8_t { kNone, kAssign, kAdd, kSubtract, kMultiply, kDivide };

// "=", "+=", "-=", "*=", "/="; anything else (null included) is kNone.
WrdOperator WrdParseOperator(const char* text);

// *target op= value. False, with *target unchanged, for a division by zero;
// kNone leaves it unchanged too.
bool WrdApplyOperator(WrdOperator op, int32_t* target, int32_t value);

// The 16-bit storage of the work variable of that row, with the kind's side
// effects for `value` (kWrdNoValue: none) and `op`. Needs a run (the manager's
// working and runtime state); never null: without a run it is a scratch value.
// A division by zero inside (LOV, SSB) is logged with the interpreter's
// command position and leaves the value as it was.
int16_t* WrdResolveWorkVariable(WrdScriptManager* manager, WrdInterpreter* interpreter, const WrdLabel& label,
                                uint16_t value, WrdOperator op);

// Logs a division by zero of the command at the interpreter's position; the
// variable keeps its value.
void WrdLogDivisionByZero(const WrdInterpreter* interpreter, const char* name);
