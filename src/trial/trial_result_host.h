#pragma once
// What the trial result screen works on besides its flash slots: the
// background package, sounds, the fade, the button guide, the loading screen
// and the "Result" texts. The base does nothing: the package fails (the
// screen runs without it), the fade and the guide are idle.
// GameTrialResultHost is the game's, over the package manager, the sound
// manager, FadeScreenManager, CommonGuide and LoadingScreen. Tests derive
// from the base to record the calls.
#include <cstdint>

class TrialResultHost {
 public:
  enum LoadState : int32_t { kLoading = 0, kReady = 1, kFailed = 2 };

  virtual ~TrialResultHost() = default;

  // ---- The background package
  virtual void RequestPackage(const char* /*path*/) {}
  virtual int32_t GetPackageState(const char* /*path*/) { return kFailed; }
  virtual void ReleasePackage(const char* /*path*/) {}

  // ---- Sounds, fade, guide, loading screen
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void StopAllSe() {}
  // Direction 0 in from black, 1 out to black, at the speed.
  virtual void StartFade(int32_t /*direction*/, float /*speed*/) {}
  virtual bool IsFading() { return false; }
  virtual void CreateGuide() {}
  virtual void DestroyGuide() {}
  virtual void UpdateGuide() {}
  virtual bool IsGuideReady() { return true; }
  virtual void LoadGuide() {}
  virtual void ShowGuide(int32_t /*type*/) {}
  virtual void SlideOutGuide() {}
  virtual bool IsGuideIdle() { return true; }
  virtual void ShowLoading() {}
  virtual void HideLoading() {}

  // ---- Texts and language
  // Line `line` of the "Result" text table; null when missing.
  virtual const char16_t* GetText(int32_t /*line*/) { return nullptr; }
  // The word of the text language ("US", ...).
  virtual const char* GetLanguageWord() { return "US"; }
  // What the player now sees, for scripted input to wait on.
  virtual void Report(const char* /*event*/) {}
};

// The game's host. Made by the runner's owner and kept while the screen runs.
class GameTrialResultHost final : public TrialResultHost {
 public:
  void RequestPackage(const char* path) override;
  int32_t GetPackageState(const char* path) override;
  void ReleasePackage(const char* path) override;
  void PlaySe(const char* cue) override;
  void StopAllSe() override;
  void StartFade(int32_t direction, float speed) override;
  bool IsFading() override;
  void CreateGuide() override;
  void DestroyGuide() override;
  void UpdateGuide() override;
  bool IsGuideReady() override;
  void LoadGuide() override;
  void ShowGuide(int32_t type) override;
  void SlideOutGuide() override;
  bool IsGuideIdle() override;
  void ShowLoading() override;
  void HideLoading() override;
  const char16_t* GetText(int32_t line) override;
  const char* GetLanguageWord() override;
  void Report(const char* event) override;
};
