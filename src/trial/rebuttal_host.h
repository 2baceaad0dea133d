#pragma once
// What the rebuttal showdown and its instruments need of the game around
// them: the player's input, achievements and the phase record, sound and
// vibration, the courtroom cameras, the fade, the views' looks, the shatter
// effect and the story's error line. (The gauges and skills are the save's,
// read where they are used, as the shared speed modes do.) The trial manager
// hands the showdown the game's; the base answers "no input" and does
// nothing else, so tests derive from it to script and record.
#include <cstdint>

struct TrialPhaseRecord;

class RebuttalHost {
 public:
  virtual ~RebuttalHost() = default;

  // ---- Input of this logic frame
  virtual int32_t IsDecideButtonTrigger() { return 0; }
  virtual int32_t IsThrustTrigger() { return 0; }
  virtual int32_t IsPrevRepeat() { return 0; }
  virtual int32_t IsNextRepeat() { return 0; }
  virtual int32_t IsBladeListHeld() { return 0; }
  virtual int32_t IsBladeListPrevRepeat() { return 0; }
  virtual int32_t IsBladeListNextRepeat() { return 0; }
  virtual int32_t IsFastHeld() { return 0; }
  virtual int32_t IsConcentrationHeld() { return 0; }
  // The stick's (or the mouse's) direction in degrees from the current
  // angle; -1 when neither moves.
  virtual float GetStickAngle(float /*angle*/) { return -1.0f; }

  // ---- Achievements and the phase record
  virtual void UnlockAchievement(int32_t /*id*/) {}
  // The trial controller's current phase (which record is written).
  virtual int32_t GetPhase() { return 0; }
  // The difficulty bytes in force (0 first, 1 second).
  virtual uint8_t GetDifficulty(int32_t /*which*/) { return 0; }
  // Writes phase record `phase` (0-49, checked by the caller).
  virtual void WritePhaseRecord(int32_t /*phase*/, const TrialPhaseRecord& /*record*/) {}

  // ---- Sound and vibration
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void StopSe(const char* /*cue*/) {}
  virtual void StopAllSe() {}
  virtual void Vibrate(const char* /*name*/) {}

  // ---- Courtroom views 0 (the player's side) and 1 (the opponent's)
  virtual void StartCamera(int32_t /*view*/, int32_t /*pattern*/, int32_t /*chara*/, int32_t /*blend*/) {}
  virtual void ShakeCamera(int32_t /*view*/, int32_t /*frames*/, float /*amplitude*/) {}
  // The speed factor reaches the cameras through this.
  virtual void SetCameraTimeScale(float /*scale*/) {}
  // A view's postprocess block of `type` (2 play, 4 fast); null clears it.
  virtual void SetViewPostprocess(int32_t /*view*/, int32_t /*type*/, const char* /*block*/) {}
  virtual void SetCharacterShading(const float* /*rgba*/) {}
  virtual void EnterConcentration() {}
  virtual void LeaveConcentration() {}

  // ---- Screen effects
  virtual void FadeIn(float /*speed*/) {}
  virtual void FadeOut(float /*speed*/) {}
  virtual int32_t IsFadeBusy() { return 0; }
  virtual void ClearCrash() {}
  virtual void StartCrash(int32_t /*pattern*/, float /*x*/, float /*y*/) {}
  virtual int32_t IsCrashReady() { return 1; }

  // ---- The story: a wait that can never end ends it with this line.
  virtual void FailStory(const char* /*text*/) {}
};
