// The cut-in screen's panels frame by frame: where they stand (shake and the
// centre offset), which frame and speech lines each player shows, the turns
// of their masks and backgrounds, the shake slots, the freezing of their
// views and which character each view shows.
#include <algorithm>

#include "adventure/adv_cutin_screen.h"
#include "flash/flash_slots.h"

namespace {

// Per panel: its mask, frame and background children, and its two speech lines.
struct PanelChildren {
  const char* mask;
  const char* frame;
  const char* background;
  const char* lines[2];
};
constexpr PanelChildren kChildren[AdvCutInScreen::kPanels] = {
    {"i_mask_001", "i_waku_001", "p_bg_001", {"p_line_002", "p_line_003"}},
    {"i_mask", "i_waku", "p_bg_000", {"p_line_000", "p_line_001"}},
    {"i_mask_002", "i_waku_002", "p_bg_002", {"p_line_004", "p_line_005"}},
};
constexpr float kPanelScaleY = 135.0f / 136.0f;
constexpr int32_t kFreezeAfter = 15;

}  // namespace

bool AdvCutInScreen::GetPanelPosition(int32_t panel, float* x, float* y) const {
  *x = *y = 0.0f;
  if (!IsPanel(panel)) return false;
  for (int32_t q = panel; q >= 0; --q) {
    if (!_InUse(q)) continue;
    FlashChildState child;
    if (!_Drawn(q) || !flash_->GetChildState(slot_[q], kChildren[panel].background, &child)) return false;
    *x = child.position[0];
    *y = child.position[1];
    return true;
  }
  return false;
}

void AdvCutInScreen::_PlacePanels() {
  const bool children = shown_speaker_ != speaker_;
  for (int32_t p = 0; p < kPanels; ++p) {
    if (!_InUse(p) || !_Drawn(p)) continue;
    const int32_t slot = slot_[p];
    const Shake& panel_shake = shakes_[3 + p];
    const Shake& background_shake = shakes_[p];
    flash_->SetPosition(slot, panel_shake.x + center_[0], panel_shake.y + center_[1]);
    flash_->SetScale(slot, 1.0f, kPanelScaleY);
    flash_->SetChildPosition(slot, kChildren[p].background, background_shake.x - center_[0],
                             background_shake.y - center_[1]);
    if (!children) continue;
    // Every player holds the three panels' children: it shows its own, and its
    // speech lines while its panel speaks.
    for (int32_t q = 0; q < kPanels; ++q) {
      const int32_t own = q == p ? 1 : 0;
      flash_->SetChildVisible(slot, kChildren[q].mask, own);
      flash_->SetChildVisible(slot, kChildren[q].frame, own);
      flash_->SetChildVisible(slot, kChildren[q].background, own);
      for (const char* line : kChildren[q].lines) flash_->SetChildVisible(slot, line, own != 0 && speaker_ == p);
    }
  }
  if (children) shown_speaker_ = speaker_;
}

void AdvCutInScreen::_AdvanceRotations() {
  bool moved = rotations_dirty_;
  for (Panel& p : panels_) {
    moved = moved || p.rotation_a.frames > 0 || p.rotation_b.frames > 0;
    p.rotation_a.Advance();
    p.rotation_b.Advance();
  }
  if (!moved) return;
  rotations_dirty_ = false;
  for (int32_t q = 0; q < kPanels; ++q) {
    if (!_Drawn(q)) continue;
    for (int32_t p = 0; p < kPanels; ++p) {
      if (!_InUse(p)) continue;
      flash_->SetChildRotation(slot_[q], kChildren[p].mask, panels_[p].rotation_a.angle);
      flash_->SetChildRotation(slot_[q], kChildren[p].frame, panels_[p].rotation_a.angle);
      flash_->SetChildRotation(slot_[q], kChildren[p].background, panels_[p].rotation_b.angle);
    }
  }
}

void AdvCutInScreen::_UpdateShakes() {
  for (Shake& s : shakes_) {
    if (s.strength == 0 || s.timer == 0) {
      s = Shake{};
      continue;
    }
    // From 0 up to 8 x strength: the offsets are not centred on 0.
    const float reach = 8.0f * float(s.strength);
    s.x = story_->RandomFloat(reach);
    s.y = story_->RandomFloat(reach);
    if (s.timer > 0) --s.timer;
  }
}

void AdvCutInScreen::_UpdateViewFreeze() {
  for (int32_t v = 0; v < kPanels; ++v) {
    Panel& p = panels_[v];
    if (p.refresh_countdown > 0) {
      if (p.refresh_countdown == 1) {
        // A refresh: the view runs live again until its next capture.
        if (p.freeze != 0) host_->HideViewTarget(v);
        p.freeze = 0;
        p.refresh_counter = 1;
      }
      --p.refresh_countdown;
    }
    if (p.refresh_counter > 0) {
      ++p.refresh_counter;
      if (p.refresh_counter > kFreezeAfter && p.freeze == 0 && story_->AreCharaModelsReady()) {
        host_->CaptureView(v);
        p.freeze = 1;
      }
      if (p.freeze == 1 && host_->HasViewCapture(v)) {
        host_->ShowViewCapture(v);
        p.freeze = 2;
      }
    } else if (p.freeze != 0) {
      host_->HideViewTarget(v);
      p.freeze = 0;
    }
  }
}

void AdvCutInScreen::_UpdateCharaMasks() {
  for (int32_t v = 0; v < kPanels; ++v) {
    Panel& p = panels_[v];
    if (p.mask_countdown <= 0) continue;
    if (p.mask_countdown == 1) story_->ShowOnlyChara(v, p.chara);
    --p.mask_countdown;
  }
}
