// The kinema part of the adventure facade: what the story asks of the staged
// conversation's panels goes to the cut-in screen, and is kept for tests.
#include <cstring>

#include "adventure/adv_ui_manager.h"

namespace {

bool ValidPosition(int32_t position) { return position >= 0 && position < AdvUiManager::kKinemaPositions; }

}  // namespace

void AdvUiManager::SetKinemaMode(int32_t on, int32_t a, int32_t b) {
  if (!_Serves(kKinds0To1)) return;
  kinema_.on = on;
  kinema_.mode_values[0] = a;
  kinema_.mode_values[1] = b;
  cutin_.SetMode(on, a, b);
}

void AdvUiManager::SetKinemaBgColor(int32_t a, int32_t b) {
  if (!_Serves(kKinds0To1)) return;
  kinema_.bg_color[0] = a;
  kinema_.bg_color[1] = b;
  cutin_.SetLayout(a, b);
}

void AdvUiManager::SetKinemaChara(int32_t position, int32_t chara, int32_t flag) {
  if (!ValidPosition(position) || !_Serves(kKinds0To1)) return;
  kinema_.chara[position] = chara;
  kinema_.chara_flag[position] = flag;
  cutin_.SetPanelChara(position, chara, flag);
}

void AdvUiManager::SetKinemaLabel(int32_t position, const char* label) {
  if (!ValidPosition(position) || !_Serves(kKinds0To1)) return;
  char* out = kinema_.label[position];
  const size_t n = label != nullptr ? strnlen(label, sizeof(kinema_.label[0]) - 1) : 0;
  if (n > 0) std::memcpy(out, label, n);
  out[n] = '\0';
  cutin_.PlayPanel(position, label);
}

void AdvUiManager::SetKinemaFlash(int32_t a, int32_t b, int32_t c) {
  if (!_Serves(kKinds0To1)) return;
  kinema_.flash[0] = a;
  kinema_.flash[1] = b;
  kinema_.flash[2] = c;
  cutin_.SetPanelKinds(a, b, c);
}

void AdvUiManager::SetKinemaAngleMask(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (!_Serves(kKinds0To1)) return;
  const int32_t v[4] = {a, b, c, d};
  std::memcpy(kinema_.angle_mask, v, sizeof(v));
  cutin_.SetRotationA(a, b, c, d);
}

void AdvUiManager::SetKinemaAngleBg(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (!_Serves(kKinds0To1)) return;
  const int32_t v[4] = {a, b, c, d};
  std::memcpy(kinema_.angle_bg, v, sizeof(v));
  cutin_.SetRotationB(a, b, c, d);
}

void AdvUiManager::SetKinemaNotFreeze(int32_t a, int32_t b, int32_t c) {
  if (!_Serves(kKinds0To1)) return;
  kinema_.not_freeze[0] = a;
  kinema_.not_freeze[1] = b;
  kinema_.not_freeze[2] = c;
  cutin_.SetLiveViews(a, b, c);
}

void AdvUiManager::SetCutInCenter(float x, float y) {
  if (_Serves(kKinds0To1)) cutin_.SetCenter(x, y);
}

void AdvUiManager::GetCutInPanelPosition(int32_t panel, float* x, float* y) const {
  *x = *y = 0.0f;
  if (_Serves(kKinds0To1)) cutin_.GetPanelPosition(panel, x, y);
}

void AdvUiManager::SetCutInServices(AdvCutInScreenHost& host, AdvCutInStory& story) {
  cutin_.SetServices(host, story);
}
