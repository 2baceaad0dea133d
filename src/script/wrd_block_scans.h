#pragma once
// The game's block scans over the machine's block walk
// (WrdInterpreter::WalkBlock): each walks from `position` one command at a
// time, reads only inside the code and the parameter table, and takes at
// most the interpreter's 200 entries, which it leaves in the interpreter's
// lists (choice_label_names and _positions, block_scan).
#include <cstdint>

class WrdInterpreter;
class WrdScriptManager;

// ---- The choice block (wrd_choice_labels.cpp)
// The markers (Chk and HUM) from `position` up to "ChkEnd" included,
// following a nested choice MOD to its sub-label; the scan stops at the 200
// entries, at the code's end or at a marker it cannot read. Returns the
// entries collected.
int32_t WrdScanChoiceLabels(WrdInterpreter& in, uint32_t position);
// The pick's jump: scans from *pc (which becomes the block end) with the code
// of the last run and moves *pc to the first entry that is the name, "ChkEls"
// or "ChkEnd" (4 bytes further for a name with "Choice"); no such entry
// leaves it. Returns *pc. (WrdScriptManager::JumpToChoiceLabel adds what the
// pick changes in the script state.)
uint16_t WrdJumpToChoiceLabel(WrdInterpreter& in, uint16_t* pc, const char* name);
// Exploration points at object n: the first MAP with "mapModePreload" in the
// branch labelled n + 100 (when it comes before "ChkEls" and "ChkEnd") names
// the stage to preload; null when none. The counter does not move.
const char* WrdPreloadChoiceMap(WrdInterpreter& in, int32_t object, uint16_t pc);

// ---- The trial modes' blocks (wrd_block_scans.cpp): both answer -1 when the
// block has no "ChkEnd" before the code's end or within the 200 entries.
// The climax inference: the markers numbered 1000-2999 that a LOC follows
// become entries (label and text; "ChkTimeOut" and "ChkHeartZero" and other
// markers are passed over); at "ChkEnd" both lists go to the trial
// controller. Returns the entries taken.
int32_t WrdScanClimaxEntries(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager);
// The statements: each marker starts an entry whose POS gives its names and
// position pair, VOI its voice cue and LOC its text (also written to the
// backlog of the story line under the current speaker, which a CHN in the
// block sets). Every entry of the lists is cleared first. Returns the entries.
int32_t WrdScanStatements(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager);

// ---- The escape game's block (wrd_escape_scan.cpp): from `position`, each
// marker's label, the text of the LOC and the voice of the VOI after it, up
// to "ChkEnd", which hands the three lists to the manager's exploration scene
// controller. Stops at the 200 entries and at the code's end. Returns the
// entries collected ("ChkEnd" included).
int32_t WrdScanEscapeEntries(WrdInterpreter& in, uint32_t position, WrdScriptManager* manager);

// The text of the LOC at `position` (the command after a marker), from the
// script's text table: null when no LOC is there or its line has no text.
const char16_t* WrdTextAfter(const WrdInterpreter& in, uint32_t position, const WrdScriptManager& manager);
