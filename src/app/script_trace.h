#pragma once
// "--trace-script": one line per executed story command on standard output,
// the script reference, the code position in four hex digits and the
// interpreter's line (mnemonic and decoded arguments), e.g.
//   chap0/prologue_top 0012 WRK wkCount += 1
// Each line is flushed at once, so a test that reads the output of a game it
// kills still sees every command run so far. A command that waits (runs
// again until it can go on) is one line however many runs it waits.
#include <cstddef>
#include <cstdint>

class WrdScriptManager;

// The sink goes onto the manager's interpreter (a second call changes only
// `print`): each line goes to standard output when `print` is set, and to
// the input device (scripted input keyed on the story's commands).
void InstallScriptTrace(WrdScriptManager* manager, bool print);

// One trace line without its newline; the length written (cut to `size`).
size_t FormatScriptTraceLine(const char* reference, uint16_t position, const char* line, char* out, size_t size);
