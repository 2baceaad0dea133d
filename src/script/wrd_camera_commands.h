#pragma once
// What the camera commands (CAM CSM CDV CFP LIG, wrd_camera_commands.cpp)
// and the kinema commands (KNM KNS KWM KTD BUL, wrd_kinema_commands.cpp)
// share: the three kinema views' words, the distance offset of the character
// a view shows, frames from a word at the story's speed, and the
// program-world camera words. (The current animation of each view's
// character is WrdScriptState::kinema_anim.)
#include <cstdint>
#include <optional>

#include "script/wrd_chara_commands.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_script_state.h"

namespace wrd_camera {

inline constexpr int32_t kViews = 3;
inline constexpr int32_t kWorkKinemaMove = 11;
using wrd_command::kWorkHero;

// The distance added for the character a view shows with its current
// animation (some characters stand taller or shorter in the frame).
float CharaOffset(int32_t chara, int32_t anim);
// The frames of a word: its number in "param_label.dat" (else the decimal
// it is) at the story's speed, at least 1. An absent word or one that is
// neither counts as 1 frame (logged): the camera still gets where it goes.
int32_t WordFrames(WrdInterpreter* in, const WrdScriptManager* manager, const char* word);

// The number of a word in the first table that holds it, else the decimal
// it is; `absent` for no word; a fault naming `what` (nothing) otherwise.
std::optional<int32_t> AnyNumber(WrdInterpreter* in, const WrdScriptManager* manager, const char* word,
                                 const char* what, int32_t absent);
// A word read as a decimal float or integer (0 for none).
using wrd_command::Float;
using wrd_command::Integer;

// A view number 0-2, else a fault of the script.
bool ViewInRange(WrdInterpreter* in, int32_t view);

// The program-world camera words (byte offsets inside the 48-byte block at
// 33248; wrd_chara.h has the limits and the target point).
enum : int32_t { kPwTargetKind = 0, kPwTarget = 4, kPwFollowing = 8, kPwPad = 36 };

}  // namespace wrd_camera
