#include "trial/rebuttal_combo_display.h"

#include "trial/trial_hud_link.h"

void ComboDisplay::Show(int32_t n) {
  combo = n;
  if (n < 2 || n > 9) return;
  hud_.ShowCombo(n - 2);
  active = 1;
  timer = 0.0f;
  limit = kShownFrames;
}

void ComboDisplay::Update() {
  if (active == 0) return;
  timer += 1.0f;
  if (timer >= limit) Hide();
}

void ComboDisplay::Hide() {
  if (active == 0) return;
  if (combo >= 2 && combo <= 9) hud_.ShowCombo(combo + 6);
  active = 0;
}
