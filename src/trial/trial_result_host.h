#pragma once
// What the trial result screen works on: its flash slots and background
// package, sounds, the fade, the button guide, the loading screen and the
// "Result" texts. The base does nothing: no flash slot is ever had (the
// screen runs without pictures), plays end at once, the fade and the guide
// are idle. GameTrialResultHost is the game's, over the flash and package
// managers, the sound manager, FadeScreenManager, CommonGuide and
// LoadingScreen. Tests derive from the base to record the calls.
#include <cstdint>

class TrialResultHost {
 public:
  enum LoadState : int32_t { kLoading = 0, kReady = 1, kFailed = 2 };

  virtual ~TrialResultHost() = default;

  // ---- Flash slots (-1: none had)
  virtual int32_t LoadFlash(const char* /*path*/) { return -1; }
  virtual int32_t GetFlashState(int32_t /*slot*/) { return kFailed; }
  // Sprite labels 100, layer -1, the priority, a text dictionary of 12.
  virtual void SetUpFlash(int32_t /*slot*/, int32_t /*priority*/) {}
  virtual void PlayLabel(int32_t /*slot*/, const char* /*label*/) {}
  virtual bool IsPlayEnd(int32_t /*slot*/) { return true; }
  virtual void SetPartVisible(int32_t /*slot*/, const char* /*part*/, bool /*visible*/) {}
  // Texture `index` of `source_slot`'s texture list on the part.
  virtual void SetPartTexture(int32_t /*slot*/, const char* /*part*/, int32_t /*source_slot*/, int32_t /*index*/) {}
  // The slot's texture of that name on the part.
  virtual void SetPartNamedTexture(int32_t /*slot*/, const char* /*part*/, const char* /*name*/) {}
  // Texture `index` of the package's "texture.srd" on the part.
  virtual void SetPartPackageTexture(int32_t /*slot*/, const char* /*part*/, const char* /*package*/,
                                     int32_t /*index*/) {}
  virtual void SetPartPosition(int32_t /*slot*/, const char* /*part*/, float /*x*/, float /*y*/) {}
  virtual void SetPartScale(int32_t /*slot*/, const char* /*part*/, float /*x*/, float /*y*/) {}
  // The text must stay valid until the next window frame has run.
  virtual void SetText(int32_t /*slot*/, const char* /*key*/, const char16_t* /*text*/) {}
  virtual void ReleaseFlash(int32_t /*slot*/) {}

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
  int32_t LoadFlash(const char* path) override;
  int32_t GetFlashState(int32_t slot) override;
  void SetUpFlash(int32_t slot, int32_t priority) override;
  void PlayLabel(int32_t slot, const char* label) override;
  bool IsPlayEnd(int32_t slot) override;
  void SetPartVisible(int32_t slot, const char* part, bool visible) override;
  void SetPartTexture(int32_t slot, const char* part, int32_t source_slot, int32_t index) override;
  void SetPartNamedTexture(int32_t slot, const char* part, const char* name) override;
  void SetPartPackageTexture(int32_t slot, const char* part, const char* package, int32_t index) override;
  void SetPartPosition(int32_t slot, const char* part, float x, float y) override;
  void SetPartScale(int32_t slot, const char* part, float x, float y) override;
  void SetText(int32_t slot, const char* key, const char16_t* text) override;
  void ReleaseFlash(int32_t slot) override;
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
