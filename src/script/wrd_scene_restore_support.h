#pragma once
// What the scene restore's files share: the saved words that the state keeps
// in byte blocks (read by offset, never through a cast), the model of a
// character slot, the name of a map and the re-seat of the interpreter at the
// saved position.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/wrd_script_state.h"

class CharaModel;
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

// The saved words the restore reads by their save-format offsets.
static_assert(offsetof(WrdScriptState, kinema_mode_values) + 4 == 6308);
static_assert(offsetof(WrdScriptState, time_limit_words) == 35032);
static_assert(offsetof(WrdScriptState, chapter6_menu_open) == 35168);
static_assert(offsetof(WrdScriptState, statement_loop) == 35200);
static_assert(offsetof(WrdScriptState, mode_record) + 2 == 33232);
static_assert(offsetof(WrdScriptState, pworld_value_36760) == 36760);
static_assert(offsetof(WrdScriptState, kinema_anim) == 36776);
static_assert(offsetof(WrdScriptState, screen_effect_id) == 31260);

// The display speed of a restored line: the speed word's (work 8, percent),
// else the window's default (2.0 the adventure window, 0.2 the trial's).
inline float LineSpeed(const WrdScriptState& st, bool trial) {
  const int16_t word = st.GetWork(8);
  if (word != 0) return static_cast<float>(word) * 0.2f / 100.0f;
  return trial ? 0.2f : 2.0f;
}

// True when the field holds a terminator within its size.
inline bool Terminated(const char* field, size_t size) { return strnlen(field, size) < size; }

// The trial message window's three layout bytes and its open state (WIN).
inline uint8_t* TrialWindowBytes(WrdScriptState* st) { return reinterpret_cast<uint8_t*>(&st->mode_record[4]); }

// The program world's camera words this file reads besides those the
// character commands name (byte offsets in pworld_camera).
enum : int32_t { kCameraTargetKind = 0, kCameraTargetId = 4, kCameraTargetKept = 8, kCameraPointSet = 32, kCameraMoveOn = 36 };

// The model of character slot s: its active model, else the one loading; null when none.
CharaModel* SlotModel(WrdScriptManager& manager, int32_t slot);
// The name of the map (a row of the map label table; the check has made sure it is one).
const char* MapName(const WrdScriptManager& manager, int32_t map);
// The interpreter set on the current depth's script at its saved program
// counter; false (with the reason) when a depth's counter lies outside its code.
bool ReseatInterpreter(WrdScriptManager& manager, char* why, size_t size);
// The saved label of an event flash with every "in" made "wait", left to
// right ("fl_in" -> "fl_wait"); false when the result does not fit `out`.
bool ResumeLabel(const char* label, char* out, size_t size);

}  // namespace wrd_restore
