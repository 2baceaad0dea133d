#pragma once
// VodezaTitleHost: what the date mode's title screen and its confirmation
// window ask of the game (the saved date, menu texts, music, fade, loading
// screen, sounds). The base answers for a game without any of it: no saved
// date, no texts, a fade finished at once, silence. The mode loop hands the
// game's answers in (app/vodeza_mode_run.cpp).
#include <cstdint>

#include "menus/vodeza_input.h"

class VodezaTitleHost {
 public:
  virtual ~VodezaTitleHost() = default;

  // Story-script state 1 holds a date ("*.wrd").
  virtual bool HasDateStory() const { return false; }
  // The saved date was written by a newer game than this one.
  virtual bool IsDateStoryTooNew() const { return false; }
  // Line `line` of the text table "Menu" (null none).
  virtual const char16_t* GetMenuText(int32_t /*line*/) const { return nullptr; }
  virtual int32_t GetTextLanguage() const { return 2; }

  virtual void PlaySe(const char* /*cue*/) {}
  virtual void PlayBgm(const char* /*cue*/) {}
  virtual void StopBgm(int32_t /*frames*/) {}
  // Fade in (1) or out (0) from / to black at a speed.
  virtual void StartFade(int32_t /*in*/, float /*speed*/) {}
  virtual bool IsFadeDone() const { return true; }
  virtual void ShowLoadingScreen() {}
  virtual void HideLoadingScreen() {}
  // What the player now sees, for scripted input to wait on.
  virtual void Report(const char* /*event*/) {}

  // The language word that fills the "%s" of a package name.
  const char* GetLanguageWord() const;
};
