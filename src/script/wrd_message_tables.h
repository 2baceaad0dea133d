#pragma once
// The fixed tables of the message command: the lines that are shown and
// logged in no script (by script name part and line number), the lines the
// French keyboard's help shows instead of others, and the portrait codes of
// the speaker ids 100-136.
#include <cstdint>

// True when LOC shows and logs nothing for line n of the script whose name
// (the state's script file) contains one of the listed parts with that line.
bool WrdIsSkippedMessage(const char* script_name, uint16_t n);
// The line shown for line n under the French keyboard's help (pad help type
// 2): the first listed pair of script name part and line wins; n itself when
// none is listed.
uint16_t WrdSubstituteMessage(const char* script_name, uint16_t n);
// The backlog's portrait code of speaker id 100-136 (-1 outside).
int32_t WrdSpeakerPortraitCode(int32_t speaker);
