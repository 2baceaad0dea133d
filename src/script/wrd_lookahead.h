#pragma once
// The forward scans of the commands that stop the story for a while (VOI
// while its voice plays, BTN while the window waits, KNS): they read the
// commands that come next on the straight way and make ready what those will
// need, so that the next line does not wait on a load. A scan gives up at the
// first command after which the flow may go elsewhere, and at the code's end
// or a command it cannot decode; it never runs a command. The scans walk
// with WrdInterpreter::WalkBlock, over the code of the interpreter's script only.
#include <cstdint>

class WrdInterpreter;
class WrdScriptManager;

// The commands at which a forward scan gives up.
bool WrdEndsLookahead(uint32_t op);

// The position of the first command on the straight way from `position`
// (that command included) whose opcode is `wanted`; -1 when a command of the
// stop list or of `also_stops` (kWrdOpcodeCount: none) comes first, or the
// way ends.
int64_t WrdFindAhead(const WrdInterpreter* in, uint32_t position, uint32_t wanted,
                     uint32_t also_stops);

// The first command of either opcode, in one walk (stops as WrdFindAhead).
int64_t WrdFindFirstAhead(const WrdInterpreter* in, uint32_t position, uint32_t wanted, uint32_t also_wanted,
                          uint32_t also_stops);

// The parameter text of argument word `index` of the command at `position`
// (null when it lies past the code or its index past the table).
const char* WrdArgumentAhead(const WrdInterpreter* in, uint32_t position, int32_t index);

// BTN's event-flash lookahead: the first FLS ahead whose label contains
// "_in" has its flash prepared stopped ("fl_stop"), so it shows at once.
void WrdPrepareEventFlashAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position);

// The animation lookahead (BTN, KNS "KnmFlashSet"): the first KNM or CHR
// ahead and every KNM or CHR right after it name a character's next
// animation; a character whose slot holds a ready model gets it as its
// requested animation, held until the command itself switches to it. The
// scan stops at the first character that is not ready, and at MAP too.
void WrdPreloadAnimationsAhead(const WrdInterpreter* in, WrdScriptManager* manager, uint32_t position);
