#pragma once
// What the courtroom's ambience (the mascots' idle poses, the statement
// lighting, character 7's glide, the nico sub-event, the ring) reads of the
// story runtime and asks of it. The base has no characters present, no
// program, no lighting id, a stream that starts and stops at once and a ring
// that shows and hides at once; tests derive from it. The game's is the
// story's (script layer).
#include <cstdint>

struct TrialStatementData;

class TrialAmbienceStory {
 public:
  virtual ~TrialAmbienceStory() = default;
  // The scene-end mark or the script's wait mark is set.
  virtual bool IsSceneHeld() { return false; }
  virtual int32_t GetSplitCount() { return 0; }
  // The idle-pose program number ("MTA"; -1 none) and the idle-pose table's
  // row of a program: 5 blocks of 18 values (six faces, six motions, six
  // durations), one per character 21-25; null past the table.
  virtual int32_t GetIdleProgram() { return -1; }
  virtual const int16_t* GetIdlePoseRow(int32_t /*program*/) { return nullptr; }
  // The statement lighting id (-1 none) and the camera character of a view (0-2).
  virtual int32_t GetLightingId() { return -1; }
  virtual int32_t GetCameraCharacter(int32_t /*view*/) { return -1; }
  // A character's slot is present (in the scene, visible, its face not 99).
  virtual bool IsCharaPresent(int32_t /*chara*/) { return false; }
  virtual void RequestFace(int32_t /*chara*/, int32_t /*face*/) {}
  virtual void PlayMotion(int32_t /*chara*/, int32_t /*motion*/) {}
  virtual void ResetMotion(int32_t /*chara*/) {}
  // The lighting of one character (-1: every character in a slot).
  virtual void SetCharaLight(int32_t /*chara*/, int32_t /*highlight*/, const float (&/*rgba*/)[4], int32_t /*lane*/) {}
  // Character 7's model stands at the glide's position.
  virtual void SetGlidePosition(const float (&/*xyz*/)[3]) {}
  // Script-state ints (8800 the sub-event's number, 8801 and 8802 its first and last statement).
  virtual int32_t GetScriptInt(int32_t /*n*/) { return 0; }
  virtual void SetScriptInt(int32_t /*n*/, int32_t /*value*/) {}
  // The trial manager's statement stream over the nico statements.
  virtual void StartStatementStream() {}
  virtual void StopStatementStream() {}
  virtual bool IsStatementStreamStopped() { return true; }
  virtual void PresentStatement(int32_t /*index*/, const TrialStatementData& /*statement*/, int32_t /*recolour*/) {}
  // The courtroom's ring model: asked to show or hide; its state 0 hidden, 2 shown.
  virtual void ShowRing() {}
  virtual void HideRing() {}
  virtual bool IsRingShown() { return true; }
  virtual bool IsRingHidden() { return true; }
};
