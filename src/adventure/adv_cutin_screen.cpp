#include "adventure/adv_cutin_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/log.h"

namespace {

constexpr const char* kPanelPackage = "flash/adv/adv_kinemax_3.ktc";
constexpr const char* kPanelInstance = "KINEMAX3_0_COPY";
constexpr const char* kDotsPackage = "flash/adv/adv_dot_filter.ktc";
constexpr const char* kBackgroundPackage = "flash/common/common_bg.ktc";
constexpr int32_t kPriority[AdvCutInScreen::kResources] = {310, 300, 310, 60, 50};
// The panels' view textures: panel p's texture kViewTexture[p] shows view p.
constexpr int32_t kViewTexture[AdvCutInScreen::kPanels] = {5, 4, 6};
// By the message window's look (0-2): the frame texture of panel 0's list the panels take as texture 1.
constexpr int32_t kLookTexture[3] = {1, 0, 2};
constexpr int32_t kSpriteLabels = 17;
constexpr int32_t kOpenFrames = 18;
constexpr int32_t kShrinkFrames = 16;
constexpr int32_t kRemapView = 1, kRemapScreenCapture = 4;
// The adventure screens' load group.
constexpr int32_t kLoadGroup = 5;

constexpr float kLayoutColor[AdvCutInScreen::kLayouts][4] = {
    {0.8f, 0.8f, 0.8f, 1}, {0.8f, 0, 0, 1},    {0, 0.8f, 0, 1}, {0, 0, 1, 1}, {0.8f, 0.8f, 0, 1},
    {0.8f, 0, 0.8f, 1},    {0, 0.8f, 0.8f, 1}, {0, 0, 0, 1},    {1, 1, 1, 1},
};

bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

// Slot work; each ignores slot -1.
int32_t AdvCutInScreen::_Load(const char* path) { return flash_->Load(path, kLoadGroup, -1); }

int32_t AdvCutInScreen::_CreateInstance(int32_t source, const char* name) {
  return source >= 0 ? flash_->CreateInstance(source, name, -1) : -1;
}

bool AdvCutInScreen::_IsLoaded(int32_t slot) const { return slot >= 0 && flash_->IsLoaded(slot); }
bool AdvCutInScreen::_IsFailed(int32_t slot) const { return slot < 0 || flash_->IsFailed(slot); }

void AdvCutInScreen::_Release(int32_t slot) {
  if (slot >= 0) flash_->Release(slot);
}

void AdvCutInScreen::_Goto(int32_t slot, const char* label, int32_t play) {
  if (label != nullptr) flash_->GotoLabelName(slot, label, play);
}

// Texture `from` of the slot's list put in place of texture `to` of another (the window looks).
void AdvCutInScreen::_CopyTexture(int32_t slot, int32_t from, int32_t to_slot, int32_t to) {
  if (slot >= 0) flash_->SetTextureFrom(to_slot, to, slot, from);
}

// ------------------------------------------------------------------ rotations

void AdvCutInRotation::Set(int32_t value, int32_t count) {
  if (value == 400) return;
  frames = std::max(count, 1);
  if (value == 360 || value == 361) {
    target = angle;
    step = (value == 360 ? -360.0f : 360.0f) / float(frames);
    return;
  }
  target = float(value);
  step = 0.0f;
}

void AdvCutInRotation::Advance() {
  if (frames <= 0) return;
  if (step != 0.0f) {
    angle += step;
    while (angle >= 360.0f) angle -= 360.0f;
    while (angle < 0.0f) angle += 360.0f;
    if (frames == 1) {
      angle = target;
      step = 0.0f;
    }
  } else {
    // Both shifted by half a turn, so a turn through 0 goes the short way.
    float t = target + 180.0f, a = angle + 180.0f;
    if (t >= 360.0f) t -= 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    angle += (t - a) / float(frames);
    if (angle < 0.0f) angle += 360.0f;
  }
  --frames;
}

// ------------------------------------------------------------------ the calls

void AdvCutInScreen::_SetBusy(int32_t on) {
  busy_ = on;
  story_->SetCutInBusy(on);
}

void AdvCutInScreen::SetMode(int32_t mode, int32_t layout, int32_t type) {
  if (mode < 0 || mode > 2) {
    KtLog(KtLogLevel::kWarning, "cut-in screen: mode %d is none of 0-2; ignored", mode);
    return;
  }
  if (mode == 0 && (state_ == 0 || state_ >= 12)) return;  // nothing open to close
  if (mode == 0 && state_ == 2) {
    // Closed before the opening began (its packages still loading): nothing to undo.
    mode_ = 0;
    state_ = 0;
    label_pending_mask_ = 0;
    return;
  }
  mode_ = mode;
  if (mode != 0 && type >= 0 && type < kTypes) type_ = type;
  if (mode != 0) {
    if (layout >= 0 && layout < kLayouts) layout_ = layout;
    if (state_ == 0) {
      state_ = 2;
      state_frames_ = 0;
      opened_ = 1;
    }
  } else {
    story_->ClearCharaEffects();
    for (int32_t p = 0; p < kPanels; ++p) {
      // A panel fading out ends its fade first; closing waits for it.
      if (!_InUse(p) || !_Drawn(p) || res_state_[p] == kResFadeOut || res_state_[p] == kResFadeOutEnd) continue;
      if (res_state_[p] == kResPlaying) {
        std::snprintf(labels_[p], kLabelCapacity, "fl_fadeoutModeEnd");
        _Goto(slot_[p], labels_[p], 1);
        panels_[p].alpha = 1.0f;
        res_state_[p] = kResFadeOutEnd;
      } else {
        _Goto(slot_[p], "fl_stop", 1);
        res_state_[p] = kResStopped;
      }
    }
    label_pending_mask_ = 0;
    state_ = 12;
  }
  blurred_ = type_ < 3 ? 1 : 0;
  if (type_ == 3) panels_[0].live = 1;
}

void AdvCutInScreen::_ApplyLayoutColor() {
  const float* c = kLayoutColor[layout_];
  flash_->SetColor(slot_[kResourceBackground], c[0], c[1], c[2], c[3]);
}

void AdvCutInScreen::SetLayout(int32_t layout, int32_t type) {
  if (layout < 0 || layout >= kLayouts || type < 0 || type >= kTypes) {
    KtLog(KtLogLevel::kWarning, "cut-in screen: layout %d or type %d out of range; ignored", layout, type);
    return;
  }
  layout_ = layout;
  _ApplyLayoutColor();
  const int32_t from = type_ % 3, to = type % 3;
  const char* label = nullptr;
  if (from == 0 && to == 1) label = "fl_in";
  if (from == 1 && to == 2) label = "fl_nomal_grimbaul";
  if (from == 2 && to == 1) label = "fl_grimbaul_nomal";
  if (from == 0 && to == 2) label = "fl_grimbaul_in";
  if (label != nullptr && _Drawn(kResourceDots)) {
    flash_->SetActive(slot_[kResourceDots], 1);
    _Goto(slot_[kResourceDots], label, 1);
  }
  type_ = type;
}

void AdvCutInScreen::_PlayNow(int32_t panel, const char* label) {
  if (label != labels_[panel]) std::snprintf(labels_[panel], kLabelCapacity, "%s", label);
  story_->StorePanelLabel(panel, labels_[panel]);
  flash_->SetPlaySpeed(slot_[panel], story_->GetSpeedFactor());
  _Goto(slot_[panel], labels_[panel], 1);
  flash_->SetActive(slot_[panel], 1);
  res_state_[panel] = kResPlaying;
}

void AdvCutInScreen::PlayPanel(int32_t panel, const char* label) {
  if (!IsPanel(panel) || !_InUse(panel) || label == nullptr) return;
  std::snprintf(labels_[panel], kLabelCapacity, "%s", label);
  if (res_state_[panel] == kResFailed) {
    story_->StorePanelLabel(panel, labels_[panel]);  // nothing to draw: the label only counts
    return;
  }
  if (!_Drawn(panel) || state_ < 8) {
    // Played once the panel has loaded and the screen stands open.
    label_pending_mask_ |= 1u << panel;
    return;
  }
  flash_->SetActive(slot_[panel], 1);
  if (state_ == 8) {
    res_state_[panel] = kResPending;
    state_ = 9;
    return;
  }
  _SetBusy(1);
  if (Is(label, "fl_fadeoutModeEnd") || Is(label, "fl_fadeout")) {
    panels_[panel].alpha = 1.0f;
    res_state_[panel] = Is(label, "fl_fadeout") ? kResFadeOut : kResFadeOutEnd;
    _Goto(slot_[panel], label, 1);
    return;
  }
  story_->StorePanelLabel(panel, labels_[panel]);
  const float speed = story_->IsCancelHeld() && !story_->IsUiWait() ? 16.0f : 1.0f;
  flash_->SetPlaySpeed(slot_[panel], speed);
  _Goto(slot_[panel], labels_[panel], 1);
  res_state_[panel] = kResPlaying;
  state_ = 11;
}

void AdvCutInScreen::SetPanelKinds(int32_t a, int32_t b, int32_t c) {
  const int32_t kinds[kPanels] = {a, b, c};
  for (int32_t p = 0; p < kPanels; ++p) panels_[p].kind = kinds[p];
}

void AdvCutInScreen::SetLiveViews(int32_t a, int32_t b, int32_t c) {
  const int32_t live[kPanels] = {a, b, c};
  for (int32_t p = 0; p < kPanels; ++p) panels_[p].live = live[p];
}

void AdvCutInScreen::SetPanelChara(int32_t panel, int32_t chara, int32_t frames) {
  if (!IsPanel(panel) || chara > 997) return;
  Panel& p = panels_[panel];
  if (chara == p.chara) return;
  p.mask_countdown = std::max(frames / 2, 1);
  if (p.chara == -1 && chara >= 0) p.first_chara = 1;
  p.chara = chara < 0 ? -1 : chara;
}

void AdvCutInScreen::RequestViewRefresh(int32_t panel, int32_t flag, int32_t delay) {
  if (!IsPanel(panel)) return;
  Panel& p = panels_[panel];
  p.refresh_countdown = flag == 0 || p.live != 0 ? 0 : std::max(p.refresh_countdown, delay);
  p.refresh_counter = 0;
}

void AdvCutInScreen::SetRotationA(int32_t a, int32_t b, int32_t c, int32_t frames) {
  const int32_t v[kPanels] = {a, b, c};
  for (int32_t p = 0; p < kPanels; ++p) panels_[p].rotation_a.Set(v[p], frames);
  rotations_dirty_ = true;
}

void AdvCutInScreen::SetRotationB(int32_t a, int32_t b, int32_t c, int32_t frames) {
  const int32_t v[kPanels] = {a, b, c};
  for (int32_t p = 0; p < kPanels; ++p) panels_[p].rotation_b.Set(v[p], frames);
  rotations_dirty_ = true;
}

void AdvCutInScreen::SetSpeakerPanel(int32_t panel) {
  if (IsPanel(panel)) speaker_ = panel;
}

void AdvCutInScreen::SetCenter(float x, float y) {
  center_[0] = mode_ == 1 ? 0.0f : x - 960.0f;
  center_[1] = mode_ == 1 ? 0.0f : y - 540.0f;
}

void AdvCutInScreen::SetShake(int32_t slot, int32_t strength, int32_t frames) {
  if (slot < 0 || slot >= kShakeSlots) return;
  Shake& s = shakes_[slot];
  if (strength == 0) {
    s = Shake{};
    return;
  }
  s.strength = strength;
  s.timer = frames == 0 ? -1 : std::max(frames, 0);
}

int32_t AdvCutInScreen::GetViewFlashSlot(int32_t view) const {
  if (state_ == 0 || !IsPanel(view) || !_InUse(view) || !_Drawn(view)) return -1;
  return slot_[view];
}

bool AdvCutInScreen::IsLoaded() const {
  for (int32_t state : res_state_)
    if (state < kResIdle) return false;
  return true;
}

// ------------------------------------------------------------------ resources

void AdvCutInScreen::_UpdateResource(int32_t i) {
  int32_t& state = res_state_[i];
  const bool panel = i < kPanels;
  auto fail = [&](const char* what) {
    KtLog(KtLogLevel::kWarning, "cut-in screen: %s %d cannot load; it is left out", what, i);
    _Release(slot_[i]);
    slot_[i] = -1;
    state = kResFailed;
  };
  switch (state) {
    case kResNone:
      if (i == 1 || i == 2) {
        state = kResWaitSource;
        break;
      }
      slot_[i] = _Load(i == kResourceDots         ? kDotsPackage
                       : i == kResourceBackground ? kBackgroundPackage
                                                  : kPanelPackage);
      if (slot_[i] < 0) {
        fail("resource");
        break;
      }
      state = kResLoading;
      break;
    case kResWaitSource:
      if (res_state_[0] == kResFailed) {
        fail("panel");
      } else if (_Drawn(0)) {
        slot_[i] = _CreateInstance(slot_[0], kPanelInstance);
        if (slot_[i] < 0) {
          fail("panel");
        } else {
          state = kResInstanceLoading;
        }
      }
      break;
    case kResLoading:
    case kResInstanceLoading:
      if (_IsFailed(slot_[i])) {
        fail(panel ? "panel" : "resource");
        break;
      }
      if (!_IsLoaded(slot_[i])) break;
      if (panel) flash_->ReserveSpriteLabels(slot_[i], kSpriteLabels);
      if (i == kResourceBackground) flash_->SetPosition(slot_[i], 0.0f, -4.0f);
      flash_->SetPriority(slot_[i], kPriority[i]);
      state = kResIdle;
      break;
    case kResPending:
      _PlayNow(i, labels_[i]);
      shrink_counter_ = kShrinkFrames;
      shrink_active_ = 1;
      break;
    case kResStopped:
    case kResPlaying:
      flash_->SetPlaySpeed(slot_[i], story_->GetSpeedFactor());
      break;
    case kResFadeOut:
    case kResFadeOutEnd: {
      Panel& p = panels_[i];
      p.alpha -= 0.1f * story_->GetSpeedFactor();
      if (p.alpha > 1e-4f) {  // ten steps of 0.1 leave a rounding error above 0
        flash_->SetAlpha(slot_[i], p.alpha);
        break;
      }
      _Goto(slot_[i], "fl_stop", 1);
      p.alpha = 1.0f;
      flash_->SetAlpha(slot_[i], 1.0f);
      if (state == kResFadeOut) _SetBusy(0);
      state = kResStopped;
      break;
    }
    default:
      break;
  }
}

void AdvCutInScreen::_UpdateResources() {
  for (int32_t i = 0; i < kResources; ++i) _UpdateResource(i);
  // Labels asked for while a panel loaded or the screen opened.
  for (int32_t p = 0; p < kPanels; ++p) {
    if ((label_pending_mask_ & (1u << p)) == 0 || state_ < 8 || state_ >= 12) continue;
    if (res_state_[p] == kResFailed || !_InUse(p)) {
      label_pending_mask_ &= ~(1u << p);
    } else if (_Drawn(p)) {
      label_pending_mask_ &= ~(1u << p);
      char label[kLabelCapacity];
      std::snprintf(label, sizeof(label), "%s", labels_[p]);
      PlayPanel(p, label);
    }
  }
}

bool AdvCutInScreen::_PanelsIdle() const {
  for (int32_t p = 0; p < kPanels; ++p) {
    if (!_InUse(p) || !_Drawn(p)) continue;  // a panel that never loaded counts as idle
    const int32_t s = res_state_[p];
    if (!(s < kResFailed || s == kResStopped || flash_->IsPlayEnd(slot_[p]))) return false;
  }
  return true;
}

// ------------------------------------------------------------------ the frame

void AdvCutInScreen::Update() {
  _UpdateResources();
  _UpdateState();
  _UpdateShakes();
  _UpdateViewFreeze();
  _UpdateCharaMasks();
  // A character effect still playing in a panel's view: that view again in 3 frames.
  const uint32_t effects = story_->GetPlayingCharaEffectViews();
  for (int32_t p = 0; p < kPanels; ++p)
    if ((effects & (1u << p)) != 0) RequestViewRefresh(p, 1, 3);
}

void AdvCutInScreen::_Open() {
  host_->EnableViewTargets();
  for (int32_t v = 0; v < kPanels; ++v) host_->CreateViewTarget(v);
  story_->SetCameraView(0, 0);
  story_->SetCameraView(1, -1);
  story_->SetCameraView(2, -1);
  story_->PlacePlayer(1);
  story_->PlacePlayer(2);
  _SetBusy(1);
  if (mode_ == 2 && _InUse(1) && _Drawn(1)) _PlayNow(1, "fl_in_1");
  for (int32_t p = 0; p < kPanels; ++p) flash_->SetTextureRemap(slot_[p], kViewTexture[p], kRemapView, p);
  const int32_t bg = slot_[kResourceBackground];
  if (blurred_ != 0) {
    host_->SetPostEffect("gaussblur_in.ppp", 12.0f);
  } else {
    flash_->SetTextureRemap(bg, 0, kRemapView, 0);
    flash_->SetPriority(bg, 0);
    flash_->SetActive(bg, 1);
    _Goto(bg, "fl_wait", 1);
  }
  const int32_t look = story_->GetWindowLook();
  const int32_t frame_texture = kLookTexture[look >= 0 && look < 3 ? look : 0];
  for (int32_t p = 0; p < kPanels; ++p) _CopyTexture(slot_[0], frame_texture, slot_[p], 1);
  speaker_ = 1;
  shown_speaker_ = -2;
  rotations_dirty_ = true;
  KtLog(KtLogLevel::kInfo, "cut-in screen: opening (mode %d, layout %d, type %d)", mode_, layout_, type_);
}

void AdvCutInScreen::_CaptureDone() {
  const int32_t bg = slot_[kResourceBackground];
  if (blurred_ != 0) {
    flash_->SetTextureRemap(bg, 0, kRemapScreenCapture, -1);
    flash_->SetPriority(bg, 0);
    flash_->SetActive(bg, 1);
    _Goto(bg, "fl_wait", 1);
    host_->SetPostEffect(nullptr, 1.0f);
  }
  _ApplyLayoutColor();
  if (mode_ == 1) center_[0] = center_[1] = 0.0f;
}

void AdvCutInScreen::_OpenSettled() {
  _SetBusy(0);
  state_ = mode_ == 1 ? 10 : 8;
  if (!story_->IsRestoringScene()) story_->SetCutInCameras(1, blurred_);
  if (blurred_ != 0) {
    host_->CaptureView(0);
    host_->CaptureView(2);
  }
  story_->SetCameraView(0, -1);
}

void AdvCutInScreen::_StartClose() {
  story_->ClearHeroCutInValue();
  state_ = 13;
  host_->CreateViewTarget(0);  // view 0 keeps its target
  Panel& p0 = panels_[0];
  p0.kind = 0;
  if (!_Drawn(0)) return;
  p0.alpha = 1.0f;
  flash_->SetAlpha(slot_[0], 1.0f);
  res_state_[0] = kResPlaying;
  flash_->SetActive(slot_[0], 1);
  if (type_ == 3) {
    _Goto(slot_[0], "fl_stop", 1);
    return;
  }
  flash_->SetPlaySpeed(slot_[0], story_->GetSpeedFactor());
  _Goto(slot_[0], "fl_out_2", 1);
  flash_->SetTextureRemap(slot_[0], kViewTexture[0], kRemapView, 0);
  flash_->SetPosition(slot_[0], 0.0f, 4.0f);
  flash_->SetScale(slot_[0], 1.0f, 1.0f);
}

void AdvCutInScreen::_Closed() {
  _SetBusy(0);
  _Reset();
  for (int32_t p = 0; p < kPanels; ++p) {
    if (!_Drawn(p)) continue;
    flash_->SetActive(slot_[p], 0);
    res_state_[p] = p == 0 ? kResStopped : kResIdle;
  }
  for (int32_t i : {kResourceDots, kResourceBackground})
    if (_Drawn(i)) _Goto(slot_[i], "fl_stop", 1);
  layout_ = 8;
  _ApplyLayoutColor();
  type_ = 3;
  host_->DisableViewTargets();
  host_->DestroyViewTarget(1);
  host_->DestroyViewTarget(2);
  for (int32_t k = 0; k < kPanels; ++k) story_->SetCameraView(k, k);
  mode_ = 0;
  state_ = 0;
  KtLog(KtLogLevel::kInfo, "cut-in screen: closed");
}

void AdvCutInScreen::_Reset() {
  // A view still showing its capture keeps its freeze state: with its counter
  // cleared, the next freeze step hides the capture and the view runs live
  // again (else the closed screen's frozen picture covers view 0's layers).
  for (Panel& p : panels_) {
    const int32_t freeze = p.freeze;
    p = Panel{};
    p.freeze = freeze;
  }
  center_[0] = center_[1] = 0.0f;
  shrink_counter_ = shrink_active_ = 0;
  label_pending_mask_ = 0;
}

void AdvCutInScreen::_UpdateState() {
  switch (state_) {
    case 0:
      for (Panel& p : panels_) p.refresh_counter = 0;
      return;
    case 2:
      // The panels' textures are bound once every package has loaded (or never will).
      if (!IsLoaded()) break;
      _Open();
      state_ = 3;
      state_frames_ = 0;
      break;
    case 3:
      ++state_frames_;
      if (state_frames_ == 2) {
        for (int32_t p = 1; p < kPanels; ++p) {
          host_->CaptureView(p);
          panels_[p].freeze = panels_[p].refresh_counter = 1;
        }
      }
      if (state_frames_ >= 4) {
        const int32_t type = type_;
        type_ = 3;
        SetLayout(layout_, type);
        state_ = 5;
      }
      break;
    case 5:
      host_->RequestScreenCapture();
      if (blurred_ != 0) host_->CaptureView(0);
      state_ = 6;
      break;
    case 6:
      if (!host_->IsScreenCaptureDone()) break;
      _CaptureDone();
      state_ = 7;
      state_frames_ = 0;
      break;
    case 7:
      for (Panel& p : panels_)
        if (p.live == 0) p.refresh_countdown = 1;
      if (++state_frames_ >= kOpenFrames) _OpenSettled();
      break;
    case 9:
      if (shrink_active_ != 0 && shrink_counter_ > 0) {
        center_[0] -= center_[0] / float(shrink_counter_);
        center_[1] -= center_[1] / float(shrink_counter_);
        if (--shrink_counter_ == 0) shrink_active_ = 0;
      }
      if (shrink_active_ == 0 || (center_[0] == 0.0f && center_[1] == 0.0f)) state_ = 10;
      _AdvanceRotations();
      break;
    case 10:
      center_[0] = center_[1] = 0.0f;
      _AdvanceRotations();
      break;
    case 11:
      if (story_->IsSkipping() || _PanelsIdle()) {
        _SetBusy(0);
        state_ = 10;
      }
      _AdvanceRotations();
      break;
    case 12: {
      bool settled = true;
      for (int32_t p = 0; p < kPanels; ++p) {
        const int32_t s = res_state_[p];
        if (_InUse(p) && _Drawn(p) && s != kResStopped && s != kResIdle) settled = false;
      }
      if (settled) _StartClose();
      break;
    }
    case 13:
      story_->PlacePlayer(0);
      story_->SetCutInCameras(0, 0);
      story_->ClearCharaViews();
      for (Panel& p : panels_) p.chara = -1;
      _ApplyLayoutColor();
      type_ = 0;
      state_ = 14;
      break;
    case 14:
      _AdvanceRotations();
      if (!_Drawn(0) || flash_->IsPlayEnd(slot_[0])) _Closed();
      break;
    default:
      break;
  }
  if ((state_ >= 2 && state_ <= 10 && state_ != 4) && opened_ != 0) _PlacePanels();
}

void AdvCutInScreen::Release() {
  host_->SetPostEffect(nullptr, 1.0f);
  // The instances go before the player whose data they share.
  for (int32_t i : {1, 2, 0, kResourceDots, kResourceBackground}) {
    _Release(slot_[i]);
    slot_[i] = -1;
    res_state_[i] = kResNone;
  }
  if (opened_ != 0) {
    for (int32_t v = 0; v < kPanels; ++v) host_->HideViewTarget(v);
    host_->CreateViewTarget(0);
    host_->DestroyViewTarget(1);
    host_->DestroyViewTarget(2);
    host_->DisableViewTargets();
    opened_ = 0;
  }
}
