#pragma once
// What spot selection reads of the game and asks of it besides its flash
// parts: the keys, the aim cursor's frame, sounds, the fade, the courtroom's
// look-around, the "Adventure" guide lines, the chapter and language, the
// picture packages and the mask's texels, and the progress line scripted
// input waits on. The base has no keys, a cursor that stays, no packages (a
// request never loads) and no texts; tests derive from it.
// GameSpotSelectWorld is the game's.
#include <cstdint>

class FadeScreenManager;
class GameSoundManager;
class PadInputManager;
class SaibanAimCursor;
class SaibanCameraDirector;

// The selection's keys this frame.
struct SpotSelectInput {
  int32_t hint = 0;    // X: the question's guide line open or closed
  int32_t decide = 0;  // Y (or mouse button 2): this place
};

class SpotSelectWorld {
 public:
  virtual ~SpotSelectWorld() = default;
  virtual SpotSelectInput ReadInput() { return {}; }
  // One frame of the enabled cursor under the player's cursor input.
  virtual void MoveCursor(SaibanAimCursor& /*cursor*/) {}
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void FadeIn(float /*speed*/) {}
  virtual void SetLookAround(int32_t /*on*/) {}
  virtual const char16_t* GetAdventureLine(int32_t /*line*/) { return nullptr; }
  virtual int32_t GetChapterSaveNumber() { return 0; }
  virtual const char* GetLanguageWord() { return "OTHER"; }
  // Packages by path: a request, its state, the first texture of its
  // "texture.srd" as RGBA texels (null when there is none), the release.
  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  virtual bool IsPackageFailed(const char* /*path*/) { return false; }
  virtual const uint8_t* GetTexels(const char* /*path*/, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    return nullptr;
  }
  virtual void ReleasePackage(const char* /*path*/) {}
  // A line of the selection's progress (the log and scripted input).
  virtual void Report(const char* /*line*/) {}
};

class GameSpotSelectWorld final : public SpotSelectWorld {
 public:
  // Any of the managers may be missing; its part then answers as the base does.
  GameSpotSelectWorld(const PadInputManager* input, GameSoundManager* sound, FadeScreenManager* fade,
                      SaibanCameraDirector* camera)
      : input_(input), sound_(sound), fade_(fade), camera_(camera) {}
  SpotSelectInput ReadInput() override;
  void MoveCursor(SaibanAimCursor& cursor) override;
  void PlaySe(const char* cue) override;
  void FadeIn(float speed) override;
  void SetLookAround(int32_t on) override;
  const char16_t* GetAdventureLine(int32_t line) override;
  int32_t GetChapterSaveNumber() override;
  const char* GetLanguageWord() override;
  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  bool IsPackageFailed(const char* path) override;
  const uint8_t* GetTexels(const char* path, uint32_t* width, uint32_t* height) override;
  void ReleasePackage(const char* path) override;
  void Report(const char* line) override;

 private:
  const PadInputManager* input_;
  GameSoundManager* sound_;
  FadeScreenManager* fade_;
  SaibanCameraDirector* camera_;
};
