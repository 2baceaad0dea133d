#pragma once
// What a statement board needs of the courtroom around it: the views under
// the screen (the camera manager's), the speakers' text positions (their
// models), the equipped skills, the nonstop debate's shout report, the text
// language, the plate packages (the package manager's) and the trial HUD's
// weak-spot markers. The trial manager hands the board its own; the defaults
// stand for one full-screen view 0 and do nothing else.
#include <cstdint>

#include "trial/debate_statement_sprites.h"

class PackageIndex;

class DebateBoardHost {
 public:
  static constexpr float kScreenWidth = 1920.0f;
  static constexpr float kScreenHeight = 1080.0f;

  virtual ~DebateBoardHost() = default;
  // The view under a screen point, -1 for none.
  virtual int32_t GetViewAt(const float* point);
  // A screen point in the view of `camera`; false when that camera is missing.
  virtual bool ScreenToView(int32_t camera, const float* point, float* out);
  // Where the speaker's model holds its text; false when it has no model.
  virtual bool GetSpeakerText(int32_t /*speaker*/, DebateTextTransform* /*out*/) { return false; }
  virtual int32_t IsSkillEquipped(const char* /*label*/) { return 0; }
  // The manager's nonstop debate: a shout statement was broken by the skill.
  virtual void SetShoutBroken(int32_t /*flag*/) {}
  // The text language (0-6, 2 English, 3 French).
  virtual int32_t TextLanguage();
  // Plate packages.
  virtual bool RequestPackage(const char* /*name*/) { return false; }
  virtual bool IsPackageRequested(const char* /*name*/) { return false; }
  virtual bool IsPackageLoaded(const char* /*name*/) { return false; }
  virtual const PackageIndex* FindPackage(const char* /*name*/) { return nullptr; }
  virtual void ReleasePackage(const char* /*name*/) {}
  // The trial HUD's weak-spot marker `index`: 8 shows, 9 moves, 10 hides it at the position.
  virtual void PlayDebateEffect(int32_t /*type*/, const float* /*position*/, int32_t /*index*/) {}
};

// The shared default instance.
DebateBoardHost& DefaultDebateBoardHost();

inline bool IsOnVirtualScreen(float x, float y) {
  return x >= 0.0f && x <= DebateBoardHost::kScreenWidth && y >= 0.0f && y <= DebateBoardHost::kScreenHeight;
}
