#pragma once
// GameTextScrollItem: the text scroll box's item in the game: one of the font
// manager's 60 font items, set from the box's look each frame and printed by
// the screen composition. Without a font manager no item is free and the box
// draws nothing.
#include "trial_hud/text_scroll_box.h"

class GameTextScrollItem final : public TextScrollItem {
 public:
  int32_t Take() override;
  void Give(int32_t item) override;
  void Draw(int32_t item, const Look& look) override;
  float TextHeight(int32_t item) const override;
};
