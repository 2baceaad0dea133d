#pragma once
// Everything the picture dig works on besides the dig kit's parts: the pad's
// buttons, the save data's gauges and skills, the game's package files and
// texts, sounds, the phase record and the frame wait. The base does nothing:
// no package ever loads, gauges are 0, no skill is equipped and the frame
// wait returns at once. Tests derive from it; the game's is GameImaginationHost.
#include <cstddef>
#include <cstdint>

#include "trial_minigames/anagram_host.h"
#include "trial_minigames/dig_kit_host.h"

class FlashSlots;
class ImaginationPanelTexts;
class MinigameOverlayHost;
class PadInputManager;

class ImaginationHost : public DigKitHost {
 public:
  virtual FlashSlots& GetFlash();
  // What the phase-start cut-in works on (the mode's resident data, the
  // screen's freeze); the base's does nothing.
  virtual MinigameOverlayHost& GetOverlayHost();
  virtual const PadInputManager& GetPad();
  virtual bool IsDigTrigger() { return false; }
  virtual bool IsCancelTrigger() { return false; }
  virtual bool IsSubmitTrigger() { return false; }
  virtual bool IsConcentrationHeld() { return false; }
  virtual bool IsGuideTrigger() { return false; }
  virtual bool IsPauseTrigger() { return false; }
  virtual bool IsHelpTrigger() { return false; }

  virtual uint32_t GetVoice() { return 0; }
  virtual uint32_t GetVoiceMax() { return 0; }
  virtual void SetVoice(uint32_t /*value*/) {}
  virtual int32_t GetVoiceLevel() { return 0; }
  virtual int32_t GetConcentrationLevel() { return 0; }
  virtual uint32_t GetConcentration() { return 0; }
  virtual uint32_t GetConcentrationMax() { return 0; }
  virtual void SetConcentration(uint32_t /*value*/) {}
  virtual bool IsSkillEquipped(const char* /*label*/) { return false; }
  virtual int32_t GetSkillDelta(const char* /*label*/) { return 0; }
  virtual int32_t GetFirstDifficulty() { return 1; }
  virtual int32_t GetSecondDifficulty() { return 1; }
  virtual bool IsMinigameSkipOn() { return false; }
  // A cleared game's record for the trial's current phase (kind 4).
  virtual void WriteResult(const AnagramResult& /*result*/) {}

  // A file of a loaded package; null (size 0) when missing.
  virtual const void* GetPackageFile(const char* /*path*/, const char* /*name*/, size_t* size) {
    *size = 0;
    return nullptr;
  }
  virtual const char* GetLanguageWord() { return "US"; }
  // Line `line` of text table `table`; null when missing.
  virtual const char16_t* GetText(int32_t /*table*/, int32_t /*line*/) { return nullptr; }
  // The question panel's guide lines and button glyph.
  virtual ImaginationPanelTexts& GetPanelTexts();
  // The player character's label ("" when none) and a story flag, which
  // choose the solved cut-in and its voice.
  virtual const char* GetPlayerCharaLabel() { return ""; }
  virtual bool GetScriptFlag(int32_t /*flag*/) { return false; }
  virtual void PlaySe(const char* /*cue*/) {}
  virtual void StopSe(const char* /*cue*/) {}
  virtual void SetWorldPaused(bool /*paused*/) {}
  // The screen fades in at `speed` (the courtroom left it black).
  virtual void FadeIn(float /*speed*/) {}
  virtual void WaitNextFrame() {}
  // True once the program quits: the game ends at once.
  virtual bool IsQuitting() { return false; }
  // A line of the game's progress (play begins, a press's outcome, the end)
  // for the log and for scripted input to wait on.
  virtual void Report(const char* /*line*/) {}
};
