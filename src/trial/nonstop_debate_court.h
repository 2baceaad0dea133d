#pragma once
// What the nonstop debate moves in the courtroom around it: the stands, the
// courtroom cameras, the screen fade and shatter, the views' looks, the
// concentration view, vibration, achievements and the counters of the save,
// the controller's panic view, and the bullet shots it flies. The trial
// manager hands the debate the game's; this base does nothing, reports every
// effect finished, and makes no shot (a shot then ends where it was fired).
#include <cstdint>
#include <memory>

class BulletShot;

class NonstopDebateCourt {
 public:
  virtual ~NonstopDebateCourt() = default;

  // ---- stands and cameras
  virtual void MoveStand(int32_t /*chara*/, float /*radius*/, float /*height*/, float /*duration*/) {}
  virtual void ScheduleStandReturn(int32_t /*chara*/, float /*duration*/, float /*delay*/) {}
  virtual void StartStandPerformance(int32_t /*n*/) {}
  // Camera of view 0-2 on a character with a pattern, blended over the frames.
  virtual void StartCamera(int32_t /*view*/, int32_t /*chara*/, int32_t /*pattern*/, int32_t /*blend*/) {}
  // The debate's play speed for the stands and the cameras.
  virtual void SetSpeed(float /*factor*/) {}
  // The first loaded character (-1 none): the kokovekto intro's target.
  virtual int32_t GetFirstCharacterId() { return -1; }

  // ---- screen
  // direction 0 in, 1 out to black.
  virtual void StartFade(int32_t /*direction*/, float /*speed*/) {}
  virtual int32_t IsFadeBusy() { return 0; }
  virtual void ClearCrash() {}
  virtual int32_t IsCrashReady() { return 1; }
  virtual void StartCrash(int32_t /*pattern*/, float /*x*/, float /*y*/) {}
  // A view's look by block name (type 2 play, 4 fast); null clears it.
  virtual void SetViewLook(int32_t /*view*/, int32_t /*type*/, const char* /*block*/) {}
  virtual void SetStageVisible(int32_t /*visible*/) {}
  virtual void SetShade(float /*a*/, float /*b*/, float /*c*/, float /*d*/) {}
  virtual void EnterConcentration() {}
  virtual void LeaveConcentration() {}

  // ---- pad, save, story
  virtual void Vibrate(const char* /*name*/) {}
  virtual void Achieve(int32_t /*id*/) {}
  // The story's shatter pattern for the mass panic's end (1-6; else 1).
  virtual int32_t GetPanicShatterPattern() { return 1; }
  // The controller's current panic view, -1 none.
  virtual int32_t GetPanicView() { return -1; }

  // A new bullet shot, or null when none can fly.
  virtual std::unique_ptr<BulletShot> MakeBulletShot();
};

// The shared do-nothing court.
NonstopDebateCourt& NoNonstopDebateCourt();
