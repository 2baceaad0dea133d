#pragma once
// VodezaHost: what the date-mode screens ask of the game around them (the
// story's date state, texts, the screen capture, the loading screen, the
// save's figures). The base answers for a game without any of it: day look,
// walker 0, English, no texts, a capture done at once, nothing saved. The
// script layer installs the game's answers when it makes the date-mode UI.
#include <cstdint>

#include "menus/vodeza_input.h"

// One card of the diagnosis: a character's counter of list 1 and its points.
struct VodezaCharaFigures {
  int32_t counter = 0;
  uint32_t points = 0;
};

class VodezaHost {
 public:
  static constexpr int32_t kDiagnosisCards = 15;

  virtual ~VodezaHost() = default;

  // ---- The story's date state
  // The night flag of the date calendar (0 day, 1 night).
  virtual int32_t GetNightFlag() const { return 0; }
  // The partner walking in the destination view.
  virtual int32_t GetWalker() const { return 0; }
  // The game's text language (0-6).
  virtual int32_t GetTextLanguage() const { return 2; }
  // The music title's line of the "Bgm" table (-1 none).
  virtual int32_t GetMusicTitle() const { return -1; }
  // The story holds at a choice's branch list; a menu (backlog, handbook)
  // is over the story; the player has hidden the message window.
  virtual bool IsChoiceWaiting() const { return true; }
  virtual bool IsMenuOpen() const { return false; }
  virtual bool IsWindowHidden() const { return false; }

  // ---- Texts: line `line` of the text table "Vodeza" or "Button" (null none).
  virtual const char16_t* GetVodezaText(int32_t /*line*/) const { return nullptr; }
  virtual const char16_t* GetButtonText(int32_t /*line*/) const { return nullptr; }
  // Line `line` of "Bgm" and "Adventure" (null none).
  virtual const char16_t* GetBgmText(int32_t /*line*/) const { return nullptr; }
  virtual const char16_t* GetAdventureText(int32_t /*line*/) const { return nullptr; }
  // The colour-tag column the text renderer reads (the three-way answers take 1).
  virtual void SetColorTagColumn(int32_t /*column*/) {}

  // ---- The screen behind the full-screen lists
  virtual void RequestScreenCapture() {}
  virtual bool IsCaptureDone() const { return true; }
  virtual void FreezeScreen() {}
  virtual void UnfreezeScreen() {}
  virtual void ShowLoadingScreen() {}
  virtual void HideLoadingScreen() {}

  // ---- The save: the fifteen characters of the diagnosis, in card order.
  virtual void GetCharaFigures(VodezaCharaFigures (&out)[kDiagnosisCards]) const {
    for (VodezaCharaFigures& f : out) f = VodezaCharaFigures{};
  }

  // The items held ("item141" date tickets, "item142" drinks) and the casino coins.
  virtual int32_t GetItemCount(const char* /*label*/) const { return 0; }
  virtual int64_t GetCasinoCoins() const { return 0; }

  // What the player sees change: logged, and told to scripted input, which
  // may wait for it.
  virtual void Report(const char* event);

  // A fault that would hold the story for ever: the story ends with this
  // line (the base logs it).
  virtual void FailStory(const char* text);

  // The language word that fills the "%s" of a package name.
  const char* GetLanguageWord() const;
};
