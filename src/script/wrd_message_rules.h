#pragma once
// The rules a line of the message window follows wherever it is shown: by
// LOC as the script runs and by the scene restore of a continued game.
#include <cstdint>

#include "script_vm/wrd_script_state.h"

namespace wrd_message {

inline constexpr int32_t kWorkMessageSpeed = 8;  // percent of 0.2; 0 the window's default
inline constexpr float kAdventureSpeed = 2.0f;
inline constexpr float kTrialSpeed = 0.2f;

// The display speed of a line: the speed word's, else the window's default.
inline float LineSpeed(const WrdScriptState& state, bool trial) {
  const int16_t word = state.GetWork(kWorkMessageSpeed);
  if (word != 0) return static_cast<float>(word) * 0.2f / 100.0f;
  return trial ? kTrialSpeed : kAdventureSpeed;
}

// The trial window's name plate of the saved speaker: the narrators' plates
// show as the speaker's own, and character 7 with its expression 25 shows
// plate 45 for both.
struct TrialPlate {
  int32_t speaker;
  int32_t plate;
};
inline TrialPlate ShownTrialPlate(const WrdScriptState& state) {
  TrialPlate shown{state.name_plate[WrdScriptState::kPlateSpeaker], state.name_plate[WrdScriptState::kPlateChara]};
  const int32_t speaker = shown.speaker;
  if (speaker == 33 || speaker == 58 || speaker == 31) shown.plate = speaker;
  if (state.name_plate[WrdScriptState::kPlateChara] == 7 && state.name_plate[WrdScriptState::kPlateAnim] == 25) {
    shown.speaker = shown.plate = 45;
  }
  return shown;
}

}  // namespace wrd_message
