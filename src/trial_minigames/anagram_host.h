#pragma once
// Everything the anagram works on besides its own parts: the gauges and
// skills of the save data, the pad, texts, letter sprites, the stage
// packages, sounds and vibration, and the frame wait. The base does nothing:
// no package ever loads (a game on it ends by the broken-data rule), gauges
// are 0, no skill is equipped, and the frame wait returns at once. The game's
// host (GameAnagramHost) is the real one; tests derive from the base.
#include <cstddef>
#include <cstdint>

#include "trial_minigames/catch_kit_host.h"

class FlashSlots;
class Kt2ResourceFile;
class MinigameOverlayHost;
class PadInputManager;

// The 24-byte phase result of a won or skipped game.
struct AnagramResult {
  uint8_t kind = 3;
  uint32_t tenths = 0;        // ceiling of the time left in tenths of a second
  uint32_t initial_time = 0;  // frames
  uint32_t time_left = 0;     // frames, truncated
  uint8_t first_difficulty = 0;
  uint8_t second_difficulty = 0;
};

// Where a won or skipped game's record goes: the trial's record of its current
// phase (the trial controller answers; the debug title keeps none).
class AnagramResultSink {
 public:
  virtual ~AnagramResultSink() = default;
  virtual void WriteResult(const AnagramResult& /*result*/) {}
};
AnagramResultSink& NoAnagramResultSink();

class AnagramHost : public CatchKitHost {
 public:
  // ---- Flash players of the game's screens, and what the start and end
  // overlays work on.
  virtual FlashSlots& GetFlash();
  virtual MinigameOverlayHost& GetOverlayHost();
  // ---- The pad: the cursor moves with it; the game asks the buttons below.
  virtual const PadInputManager& GetPad();
  virtual bool IsDecideHeld() { return false; }
  virtual bool IsConcentrationHeld() { return false; }
  virtual bool IsCancelHeld() { return false; }
  virtual bool IsCatchTrigger() { return false; }
  virtual bool IsGuideTrigger() { return false; }
  virtual bool IsPauseTrigger() { return false; }
  virtual bool IsHelpTrigger() { return false; }
  virtual void Vibrate(const char* /*pattern*/) {}

  // ---- Save data: gauges, skills, levels and difficulties.
  virtual uint32_t GetVoice() { return 0; }
  virtual uint32_t GetVoiceMax() { return 0; }
  virtual void SetVoice(uint32_t /*value*/) {}
  virtual uint32_t GetConcentration() { return 0; }
  virtual uint32_t GetConcentrationMax() { return 0; }
  virtual void SetConcentration(uint32_t /*value*/) {}
  virtual bool IsSkillEquipped(const char* /*label*/) { return false; }
  virtual int32_t GetSkillDelta(const char* /*label*/) { return 0; }
  virtual int32_t GetVoiceLevel() { return 0; }
  virtual int32_t GetConcentrationLevel() { return 0; }
  virtual int32_t GetFirstDifficulty() { return 1; }
  virtual int32_t GetSecondDifficulty() { return 1; }
  // "char000" and the like; null when none.
  virtual const char* GetPlayerCharaLabel() { return nullptr; }
  virtual bool GetScriptFlag(int32_t /*flag*/) { return false; }
  // Set by the debug menu or --minigame-skip.
  virtual bool IsMinigameSkipOn() { return false; }
  // A step of the game that scripted input can wait on ("anagram: playing").
  virtual void Report(const char* /*event*/) {}
  // A won or skipped game's record for the trial's current phase; nothing
  // outside a trial.
  virtual void WriteResult(const AnagramResult& /*result*/) {}

  // ---- Texts: line `line` of text table `table`, null when missing.
  virtual const char16_t* GetText(int32_t /*table*/, int32_t /*line*/) { return nullptr; }
  // The language code of file names ("US", "JP", ...).
  virtual const char* GetLanguageWord() { return "US"; }
  // A revealed answer letter at a screen position; its handle, -1 when none.
  virtual int32_t ShowLetter(const char16_t* /*text*/, int32_t /*font*/, float /*x*/, float /*y*/,
                             bool /*accented*/) {
    return -1;
  }
  virtual void ReleaseLetter(int32_t /*handle*/) {}
  // The stage font: installed from its package (true once it is ready).
  virtual bool InstallFont(const char* /*package*/) { return false; }
  virtual void ReleaseFont() {}

  // ---- Packages: requested by path; their files by name once loaded.
  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  // A package that failed, or a file it lacks: the game cannot go on.
  virtual bool IsPackageFailed(const char* /*path*/) { return false; }
  virtual void ReleasePackage(const char* /*path*/) {}
  // A file of a loaded package; null (size 0) when missing.
  virtual const void* GetPackageFile(const char* /*path*/, const char* /*name*/, size_t* size) {
    *size = 0;
    return nullptr;
  }
  // A resource container (".srd") of a loaded package; null when missing.
  virtual Kt2ResourceFile* GetPackageResource(const char* /*path*/, const char* /*name*/) { return nullptr; }
  // Texture 0 of a container as RGBA texels kept on the CPU; null when none.
  virtual const uint8_t* GetMaskTexels(Kt2ResourceFile* /*file*/, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    return nullptr;
  }

  // ---- The screen and the frame.
  // The game's screen set-up (cameras off, view 0's target) and its undoing.
  virtual void PrepareScreen() {}
  // The screen fades back in at the speed (a fade takes 60 / speed frames).
  virtual void FadeIn(float /*speed*/) {}
  virtual void SetWorldPaused(bool /*paused*/) {}
  virtual void WaitNextFrame() {}
  // True once the program quits: the game ends at once.
  virtual bool IsQuitting() { return false; }
};
