#pragma once
// WrdSpecialMenuHost: the chapter-6 menu's view of the story and the game:
// the story's hold on the menu, the sound manager, the game's random
// numbers, the text language, and the story's end when the menu cannot go on.
#include "adventure/adv_special_menu.h"

class Chapter6Menu;
class WrdScriptManager;

class WrdSpecialMenuHost final : public AdvSpecialMenuHost {
 public:
  explicit WrdSpecialMenuHost(WrdScriptManager& manager) : manager_(manager) {}

  bool IsScriptWaiting() const override;
  void PlaySe(const char* cue) override;
  int32_t RandomSignedInt(int32_t max) override;
  int32_t GetTextLanguage() const override;
  void FailStory(const char* text) override;

 private:
  WrdScriptManager& manager_;
};

// The menu the waiter makes: the full one when the flash manager exists,
// else the one whose picks tests set (null when out of memory).
Chapter6Menu* NewChapter6Menu(WrdSpecialMenuHost& host);
