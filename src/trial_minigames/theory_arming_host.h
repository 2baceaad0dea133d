#pragma once
// What the argument battle works on: its packages, the save's gauges, skills
// and difficulties, the text language and texts, the random numbers, the pad
// of this frame, sounds and vibration, the trial's phase record and the logic
// thread's frame wait. The base has no package (a battle on it ends by the
// broken-data rule), difficulty 0, Japanese, its own seeded numbers, no
// presses, silent sounds, and frames that pass at once. GameTheoryArmingHost
// is the game's; tests derive.
#include <cstddef>
#include <cstdint>

#include "kernel/random.h"
#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_sprites.h"

class Kt2ResourceFile;

// The face buttons as bits: 0 B (circle), 1 A (cross), 2 X (square), 3 Y (triangle).
struct TheoryArmingPad {
  uint32_t pressed = 0;   // face buttons that went down this frame
  uint32_t released = 0;  // face buttons that went up this frame
  bool fever = false;     // RB (pad bit 0x200) or its key went down this frame
  bool pause = false;     // the pause trigger
};

// The phase result of a won battle.
struct TheoryArmingResult {
  uint8_t kind = 5;
  uint32_t time = 0;  // (time left / 60) x 10
  uint32_t time_limit = 0;
  uint32_t time_left = 0;
  uint8_t first_difficulty = 0;
  uint8_t second_difficulty = 0;
  uint8_t flag = 0;
};

class TheoryArmingHost {
 public:
  TheoryArmingHost() { SeedRandomState(&random_, 1); }
  virtual ~TheoryArmingHost() = default;

  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  virtual bool IsPackageFailed(const char* /*path*/) { return true; }
  virtual void ReleasePackage(const char* /*path*/) {}
  // A file of a loaded package; null (size 0) when absent.
  virtual const void* GetPackageFile(const char* /*path*/, const char* /*name*/, size_t* size) {
    *size = 0;
    return nullptr;
  }
  // A resource container of a loaded package (its textures made); null when absent.
  virtual Kt2ResourceFile* GetPackageResource(const char* /*path*/, const char* /*name*/) { return nullptr; }
  // 0 easiest, 1 normal, 2 hard.
  virtual int32_t GetSecondDifficulty() { return 0; }
  virtual int32_t GetFirstDifficulty() { return 0; }
  // 1 Japanese, 2 English, ... 6 Korean.
  virtual int32_t GetTextLanguage() { return 1; }
  // The language word of file names ("JP", "US", ...).
  virtual const char* GetLanguageWord() { return "JP"; }
  virtual KtRandom& GetRandom() { return random_; }
  // The numbers of what is only shown (the time display's jitter): apart from
  // the rules' in the game, so how many frames a screen waits on its
  // animations never shifts the draws of the notes and the question.
  virtual KtRandom& GetDisplayRandom() { return GetRandom(); }
  virtual void WaitNextFrame() {}
  // True when the loads could have moved on since the last call: the window
  // thread, which steps the package manager, has finished a frame since (the
  // base: always). The load limits count only such frames, so a slow or
  // loaded machine is not taken for a package that never loads.
  virtual bool HaveLoadsRun() { return true; }
  virtual bool IsQuitting() { return false; }

  // ---- Save data.
  virtual int32_t GetVoice() { return 0; }
  virtual int32_t GetVoiceMax() { return 0; }
  virtual int32_t GetConcentrationMax() { return 0; }
  // The battle's voice at its end, whatever its range (the save clamps).
  virtual void SetVoice(int32_t /*value*/) {}
  virtual bool IsSkillEquipped(const char* /*label*/) { return false; }
  virtual int32_t GetSkillDelta(const char* /*label*/) { return 0; }
  // A won battle's record for the trial's current phase; nothing outside a trial.
  virtual void WriteResult(const TheoryArmingResult& /*result*/) {}

  // ---- Texts: id `id` of text table `table`, null when missing.
  virtual const char16_t* GetText(int32_t /*table*/, uint32_t /*id*/) { return nullptr; }

  // ---- The pad of this frame.
  virtual TheoryArmingPad GetPad() { return {}; }
  virtual void Vibrate(const char* /*pattern*/) {}
  // A line of the battle's progress (its notes spawned and judged) for the log
  // and for scripted input to wait on.
  virtual void Report(const char* /*event*/) {}

  // ---- Sounds. A sound effect's play handle (0 when none).
  virtual uint32_t PlaySe(const char* /*cue*/) { return 0; }
  virtual void StopSe(uint32_t /*handle*/) {}
  virtual void PlayBgm(const char* /*label*/) {}
  virtual void StopBgm(int32_t /*fade_frames*/) {}
  virtual void PlayVoice(const char* /*label*/) {}
  virtual void StopVoices() {}
  // The help pauses the voices and the BGM and resumes them when it closes.
  virtual void PauseSounds(bool /*paused*/) {}

  // ---- Fonts and the loading screen.
  // Font slot `slot` takes the pair `name` (".stx", ".srdv") of a loaded package.
  virtual void InstallFont(int32_t /*slot*/, const char* /*package*/, const char* /*name*/) {}
  virtual void ShowLoading(bool /*shown*/) {}
  // The flash player the screen objects draw with (the base's loads and ends at once).
  virtual TheoryArmingFlash& GetFlash() { return flash_; }
  // The text sprites of the words, the question and the sentence (the base's makes none).
  virtual TheoryArmingSprites& GetSprites() { return sprites_; }

  // ---- The screen's shatter effect (the argument break): cleared, started
  // at a screen point, done; the base's is done at once.
  virtual void ClearShatter() {}
  virtual bool IsShatterReady() { return true; }
  virtual void StartShatter(float /*x*/, float /*y*/) {}
  virtual bool IsShatterDone() { return true; }

  // The button glyphs shown: 1 and 2 the two fixed glyph styles, 3 the pad
  // of input kind 2, 4 any other (the game has none of those settings yet).
  virtual int32_t GetGlyphSet() { return 4; }

 private:
  KtRandom random_{};
  TheoryArmingFlash flash_;
  TheoryArmingSprites sprites_;
};
