#pragma once
// The argument battle's host in the game: the package manager's packages, the
// save's gauges, skills and difficulties, texts and the pad (as the anagram's
// host reaches them), the game server's text language, the global random
// numbers, the game's sound manager and the logic thread's frame wait. Logic
// thread only.
#include "flash/game_flash_manager.h"
#include "kernel/game_server.h"
#include "text/game_font_sprite_manager.h"
#include "trial_minigames/game_anagram_host.h"
#include "trial_minigames/game_theory_arming_flash.h"
#include "trial_minigames/game_theory_arming_sprites.h"
#include "trial_minigames/theory_arming_host.h"

class GameTheoryArmingHost final : public TheoryArmingHost {
 public:
  // A won battle's record goes to `results` (the trial's record of its
  // current phase; none by default); its frames pass through `wait`.
  explicit GameTheoryArmingHost(AnagramResultSink& results = NoAnagramResultSink(),
                                LogicFrameWait& wait = GameLogicFrameWait())
      : results_(results), packages_(nullptr, NoAnagramResultSink(), wait) {
    SeedRandomState(&random_, static_cast<uint32_t>(RandomRaw31()));
  }

  void RequestPackage(const char* path) override { packages_.RequestPackage(path); }
  bool IsPackageLoaded(const char* path) override { return packages_.IsPackageLoaded(path); }
  bool IsPackageFailed(const char* path) override { return packages_.IsPackageFailed(path); }
  void ReleasePackage(const char* path) override { packages_.ReleasePackage(path); }
  const void* GetPackageFile(const char* path, const char* name, size_t* size) override {
    return packages_.GetPackageFile(path, name, size);
  }
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override {
    return packages_.GetPackageResource(path, name);
  }
  int32_t GetSecondDifficulty() override { return packages_.GetSecondDifficulty(); }
  int32_t GetFirstDifficulty() override { return packages_.GetFirstDifficulty(); }
  int32_t GetTextLanguage() override;
  // From the game server's input settings: the pad help type as the glyph
  // style, the pad kind as the input kind.
  int32_t GetGlyphSet() override;
  const char* GetLanguageWord() override { return packages_.GetLanguageWord(); }
  // The battle's rules draw from a stream of their own, seeded from the
  // game's numbers when the battle begins: the window thread's draws
  // (shatters, particles) and the time display's jitter never reach it, so a
  // scripted run (whose game numbers start from a fixed seed) plays the same
  // charts, buttons and question arrangement every time.
  KtRandom& GetRandom() override { return random_; }
  KtRandom& GetDisplayRandom() override { return *GetRandomState(); }
  void WaitNextFrame() override { packages_.WaitNextFrame(); }
  bool IsQuitting() override { return packages_.IsQuitting(); }
  // The package manager steps once a window-thread frame.
  bool HaveLoadsRun() override {
    const int32_t frame = KtGetFrameCounter();
    const bool ran = frame != load_frame_;
    load_frame_ = frame;
    return ran;
  }

  int32_t GetVoice() override { return static_cast<int32_t>(packages_.GetVoice()); }
  int32_t GetVoiceMax() override { return static_cast<int32_t>(packages_.GetVoiceMax()); }
  int32_t GetConcentrationMax() override { return static_cast<int32_t>(packages_.GetConcentrationMax()); }
  // The save keeps 0 .. its maximum: a lost battle's voice below 0 is 0, a
  // fever's gain above the maximum is the maximum.
  void SetVoice(int32_t value) override;
  bool IsSkillEquipped(const char* label) override { return packages_.IsSkillEquipped(label); }
  int32_t GetSkillDelta(const char* label) override { return packages_.GetSkillDelta(label); }
  const char16_t* GetText(int32_t table, uint32_t id) override {
    return packages_.GetText(table, static_cast<int32_t>(id));
  }

  // The corridor, the opponent and the beat frame draw in view 0's first
  // pass (layer 10): a launch without a 3D view of its own (the debug title)
  // makes view 0's target for the battle and takes it down after. Its target
  // stays off the screen's view targets, so every layer of view 0 draws
  // straight into the frame.
  void PrepareScreen();
  void RestoreScreen();

  TheoryArmingPad GetPad() override;
  uint32_t PlaySe(const char* cue) override;
  void StopSe(uint32_t handle) override;
  void PlayBgm(const char* label) override;
  void StopBgm(int32_t fade_frames) override;
  void Report(const char* event) override;
  void PlayVoice(const char* label) override;
  void StopVoices() override;
  void PauseSounds(bool paused) override;
  TheoryArmingFlash& GetFlash() override { return flash_; }
  TheoryArmingSprites& GetSprites() override { return sprites_; }
  void WriteResult(const TheoryArmingResult& result) override;

 private:
  AnagramResultSink& results_;
  KtRandom random_{};
  int32_t load_frame_ = -1;  // the window thread's frame at the last HaveLoadsRun
  GameAnagramHost packages_;  // its packages, save data, texts and pad only: no tasks
  GameTheoryArmingFlash flash_{GameFlashManager::GetSlots()};
  GameTheoryArmingSprites sprites_{GameFontSpriteManager::GetInstance()};
};
