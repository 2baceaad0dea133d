#pragma once
// TheoryArmingScreen: what the argument battle's rules ask of its screen
// objects (the gauges, the opponent, the cut-ins, the frames, the corridor,
// the attack message and cover and the help; the final question is
// TheoryArmingLq's).
// The base shows nothing and every animation has ended at once, so the rules
// run (and are tested) without flash files; the flash-backed objects derive.
#include <cstdint>

class TheoryArmingParam;

class TheoryArmingScreen {
 public:
  enum Cutin : int32_t { kCutinFinishing = 0, kCutinFinal = 1, kCutinBreak = 2, kCutinTimeUp = 3, kCutinGameOver = 4 };

  virtual ~TheoryArmingScreen() = default;

  // ---- Loading and the start.
  virtual void StartLoad() {}
  // The battle's tables, once they are loaded (the opponent's moves).
  virtual void SetParam(const TheoryArmingParam& /*param*/) {}
  virtual bool IsReady() { return true; }
  virtual void ShowPlay() {}
  virtual void Update() {}
  // While the battle ends lost, only the cut-ins run.
  virtual void UpdateCutin() {}
  virtual void Release() {}
  // The phase-start flash: loaded at the start, in, out, released.
  virtual void StartPhase() {}
  virtual bool IsPhaseInEnded() { return true; }
  virtual void PhaseOut() {}
  virtual bool IsPhaseEnded() { return true; }
  virtual void ReleasePhase() {}

  // ---- Gauges.
  virtual void FlashOpponentGauge() {}
  virtual void FeverIn() {}
  virtual void FeverOut() {}
  // An opponent attack or a failed answer: the voice bar runs from `from` to `to`.
  virtual void ShowDamage(int32_t /*from*/, int32_t /*to*/) {}
  virtual bool IsDamageRunning() { return false; }
  // The gauge frame and the rhythm frame.
  virtual void FramesIn() {}
  virtual void FramesOut() {}
  // The gauges and the time display at the finishing blow.
  virtual void GaugesOut() {}

  // ---- The beat: the rhythm frame and the corridor pulse.
  virtual void Pulse() {}
  virtual void AdvanceBackground() {}

  // ---- The opponent.
  virtual void OpponentHit() {}
  virtual void OpponentMove(int32_t /*move*/) {}
  virtual void OpponentBreak() {}
  virtual void OpponentFinish() {}
  virtual void OpponentLast() {}
  virtual bool IsOpponentIdle() { return true; }

  // ---- Attacks.
  virtual void ShowAttackMessage(const char16_t* /*message*/) {}
  virtual void HideCover() {}

  // ---- Cut-ins.
  virtual void PlayCutin(int32_t /*cutin*/) {}
  virtual bool IsCutinFinished() { return true; }

  // ---- The help.
  virtual void OpenHelp() {}
  virtual bool IsHelpClosed() { return true; }
};
