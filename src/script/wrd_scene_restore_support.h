#pragma once
// What the scene restore's files share: the saved words that the state keeps
// in byte blocks (read by offset, never through a cast), the rule of a shown
// line, the program world's camera move and readiness, and the re-seat of
// the interpreter at the saved position.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script_vm/wrd_script_state.h"

class CameraManager;
class ProgWorldManager;
class WrdScriptManager;

namespace wrd_restore {

constexpr int32_t kObjectCount = 100;
constexpr int32_t kStageObjectCount = 20;
constexpr int32_t kTimeLimitPresent = 0;     // time_limit_words
constexpr int32_t kTimeLimitMode6 = 1;
constexpr int32_t kTimeLimitMode8 = 3;
constexpr int32_t kTimeLimitRemaining = 4;
constexpr int32_t kCameraMoveLook = 14;      // the look value that moves the program world's camera
constexpr int32_t kShowFadeOut = -3;         // a slot's animation type while it fades out
constexpr int32_t kRefusedLoadLimit = 300;   // frames a shown slot's model may be refused (every model slot taken)

// The saved words the restore reads by their save-format offsets.
static_assert(offsetof(WrdScriptState, kinema_mode_values) + 4 == 6308);
static_assert(offsetof(WrdScriptState, time_limit_words) == 35032);
static_assert(offsetof(WrdScriptState, chapter6_menu_open) == 35168);
static_assert(offsetof(WrdScriptState, statement_loop) == 35200);
static_assert(offsetof(WrdScriptState, mode_record) + 2 == 33232);
static_assert(offsetof(WrdScriptState, pworld_value_36760) == 36760);
static_assert(offsetof(WrdScriptState, kinema_anim) == 36776);
static_assert(offsetof(WrdScriptState, screen_effect_id) == 31260);

// True when the field holds a terminator within its size.
inline bool Terminated(const char* field, size_t size) { return strnlen(field, size) < size; }

// The trial message window's three layout bytes and its open state (WIN).
inline uint8_t* TrialWindowBytes(WrdScriptState* st) { return reinterpret_cast<uint8_t*>(&st->mode_record[4]); }

// A line of the message window is shown again: the window was marked shown
// (flag 129) or the line waits on the button. The second half is this
// system's own rule: scripts that never mark the window still show their
// line in a continued game. Every part of the restore that shows the line,
// its plate, its kinema or its camera asks this.
bool LineShown(const WrdScriptState& st);
// The first (state 2) and the second (state 5) program-world pass over a
// character: a character looking the camera-move way starts the camera
// move with its saved limits.
void RestoreCameraMove(ProgWorldManager* world, WrdScriptState& st, int32_t slot);
// Whether the program world's maps and objects have loaded (no world: yes).
bool ProgramWorldLoaded();
// The cut-in's camera records of the saved state put back: each view whose
// record names the cut-in's camera c (0-2) is rendered by camera c again.
// A cut-in screen that settles while the scene is restored leaves the
// records as saved and binds no camera itself (its opening took cameras 1
// and 2 off their views), so the restore does it from the records.
void RestoreCutInCameras(const WrdScriptState& st, CameraManager* cameras);
// The interpreter set on the current depth's script at its saved program
// counter; false (with the reason) when a depth's counter lies outside its code.
bool ReseatInterpreter(WrdScriptManager& manager, char* why, size_t size);
// The saved label of an event flash with every "in" made "wait", left to
// right ("fl_in" -> "fl_wait"); false when the result does not fit `out`.
bool ResumeLabel(const char* label, char* out, size_t size);

}  // namespace wrd_restore
