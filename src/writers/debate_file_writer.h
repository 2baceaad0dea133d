#pragma once
// The debate files (formats/debate_layout.h) from and to a text form
// (q7tool debate build / dump); build and dump round-trip byte for byte,
// floats to the same bits. One statement a line, '#' starts a comment:
//
//   kind nonstop            # nonstop panic rebuttal kokovekto scrum nico type
//   header                  # a record's word starts the record ...
//     time_limit 90         # ... its fields follow by name; a field not given is 0
//   statement
//     position 0
//     effect_slot -1
//     seconds 1.5 0 0 0 0 0 0 0   # a row field takes its values in order
//   cutins
//     names "cutin_%s" "" "" "" "" ""
//
// Records stand in the order of the file: a header, the statements, then by
// kind the cut-ins, the rebuttal's sections (one a statement), the scrum's
// five pushes and ten steps, the type file's 32 slots and its colours. The
// header's statement count follows from the statement records. Names are
// "quoted" (no blanks, '#' or '"' inside) or hex:BYTES of the whole field;
// floats that no decimal gives back to the bit are bits:XXXXXXXX. The file
// is checked by the game's reader, so what it refuses is refused here.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/debate_file.h"

bool DebateBuildFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);
// The text form of a checked file, ending with the reader's derived values
// as comments: "# speakers N", "# right_bullet INDEX ID", "# section I FIRST
// COUNT BREAK" and "# pair J SLOT".
std::string DebateFileToText(const uint8_t* bytes, size_t size, const DebateFileInfo& info);
