#pragma once
// The debate parser: a debate's script section (its statements between the
// MOD that starts it and "ChkEnd") turned into the trial controller's
// statement records with each character's colour, font slot and size, and
// the loaded debate entries bound to the statements' indexes.
#include <cstdint>

class WrdInterpreter;
class WrdScriptManager;

// Parses the section from code `position` into the statement table of debate
// `kind` (0-6; kind 1 has one table per debate set `index`). False, with a
// fault recorded at the running command, when there is no trial controller or
// table, the section does not close with "ChkEnd" before the code's end, it
// holds more statements than a table, or a debate entry's key has no statement.
bool WrdParseDebateStatements(WrdInterpreter* in, WrdScriptManager* manager, int32_t kind, int32_t index,
                              uint32_t position);
