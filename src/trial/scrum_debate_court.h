#pragma once
// What the scrum debate moves in the courtroom around it: the cameras and
// the stands, the screen's fades and shatter, the views' postprocess and the
// characters' shading, the concentration view, vibration and the random
// draws of the climax. The base does nothing (a fade is never running, the
// shatter always ready, a draw takes the low end), so tests record what they
// need by deriving from it; GameScrumDebateCourt is the game's.
#include <cstdint>

class SaibanManager;

class ScrumDebateCourt {
 public:
  virtual ~ScrumDebateCourt() = default;
  // A view's courtroom camera on a pattern aimed at a character (speed 1,
  // lead-in over `blend` frames), and its shake.
  virtual void StartCamera(int32_t /*view*/, int32_t /*pattern*/, int32_t /*character*/, int32_t /*blend*/) {}
  virtual void ShakeCamera(int32_t /*view*/, int32_t /*frames*/, float /*amplitude*/) {}
  // The debate's speed factor to the cameras and the stands.
  virtual void SetSpeed(float /*factor*/) {}
  virtual void StartStandPerformance(int32_t /*n*/) {}
  // The full-screen fade: in, out to black, and whether one still runs.
  virtual void FadeIn(float /*speed*/) {}
  virtual void FadeOut(float /*speed*/) {}
  virtual int32_t IsFading() { return 0; }
  // A short flash of colour over the screen (a cross-fade from its still).
  virtual void FlashColor(float /*r*/, float /*g*/, float /*b*/, float /*a*/) {}
  // The screen shatter: cleared, ready again, started from a point.
  virtual void ClearCrash() {}
  virtual int32_t IsCrashReady() { return 1; }
  virtual void StartCrash(int32_t /*pattern*/, float /*x*/, float /*y*/) {}
  // The resident block `name` as the view's postprocess of `type` (null clears it).
  virtual void SetViewLook(int32_t /*view*/, int32_t /*type*/, const char* /*block*/) {}
  virtual void SetCharacterShading(float /*a*/, float /*b*/, float /*c*/, float /*d*/) {}
  virtual void EnterConcentrationView() {}
  virtual void LeaveConcentrationView() {}
  virtual void PlayVibration(const char* /*name*/) {}
  // Between low and high, both included; in [low, high) for the float.
  virtual int32_t RandomInt(int32_t low, int32_t /*high*/) { return low; }
  virtual float RandomFloat(float low, float /*high*/) { return low; }
};

// The game's: the trial manager's cameras and stands, the fade and shatter
// services, the game server's views and the vibration service. The world
// has no concentration view or character shading to change yet, so those
// two do nothing.
class GameScrumDebateCourt final : public ScrumDebateCourt {
 public:
  explicit GameScrumDebateCourt(SaibanManager& manager) : manager_(manager) {}
  void StartCamera(int32_t view, int32_t pattern, int32_t character, int32_t blend) override;
  void ShakeCamera(int32_t view, int32_t frames, float amplitude) override;
  void SetSpeed(float factor) override;
  void StartStandPerformance(int32_t n) override;
  void FadeIn(float speed) override;
  void FadeOut(float speed) override;
  int32_t IsFading() override;
  void FlashColor(float r, float g, float b, float a) override;
  void ClearCrash() override;
  int32_t IsCrashReady() override;
  void StartCrash(int32_t pattern, float x, float y) override;
  void SetViewLook(int32_t view, int32_t type, const char* block) override;
  void PlayVibration(const char* name) override;
  int32_t RandomInt(int32_t low, int32_t high) override;
  float RandomFloat(float low, float high) override;

 private:
  SaibanManager& manager_;
};
