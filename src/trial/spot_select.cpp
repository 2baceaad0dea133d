#include "trial/spot_select.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kernel/log.h"
#include "trial/spot_select_world.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"

namespace {

TrialHudLink g_no_hud;
TrialCutinLink g_no_cutins;

constexpr const char* kPictureFormat = "minigame/spot_select/bgd_%03d.KTC";
constexpr const char* kMaskFormat = "minigame/spot_select/spot_%03d_sel.KTC";
constexpr const char* kHintSe = "Q7_SE_005";
constexpr const char* kDecideSe = "Q7_SE_001";
constexpr float kFadeInSpeed = 60.0f;

// The spot colours in the texel's byte order; index = spot.
constexpr uint8_t kSpotColours[spot_mask::kSpots][3] = {
    {0, 0, 0},     {0, 0, 255},     {0, 255, 0},     {255, 0, 0},     {0, 255, 255},   {255, 255, 0},
    {255, 0, 255}, {255, 255, 255}, {200, 200, 200}, {0, 150, 255},   {200, 0, 200}};

}  // namespace

// ===== The mask

int32_t spot_mask::SpotOfTexel(const uint8_t* texel) {
  for (int32_t spot = 0; spot < kSpots; ++spot) {
    bool match = true;
    // Compared as byte / 255 within 0.03125: 7 apart passes, 8 does not.
    for (int32_t c = 0; c < 3 && match; ++c) {
      const float d = std::abs(static_cast<float>(texel[c]) / 255.0f - static_cast<float>(kSpotColours[spot][c]) / 255.0f);
      match = d < 0.03125f;
    }
    if (match) return spot;
  }
  return 0;
}

int32_t spot_mask::SpotAt(const uint8_t* texels, uint32_t width, uint32_t height, float px, float py) {
  // The lookup indexes a 480 x 272 mask; another size would be read out of bounds.
  if (texels == nullptr || width != kWidth || height != kHeight) return 0;
  const int32_t column = std::clamp(static_cast<int32_t>(px * kWidth / 1920.0f), 0, static_cast<int32_t>(kWidth) - 1);
  const int32_t row = std::clamp(static_cast<int32_t>(py * kHeight / 1080.0f), 0, static_cast<int32_t>(kHeight) - 1);
  return SpotOfTexel(texels + (static_cast<size_t>(row) * width + static_cast<size_t>(column)) * 4);
}

int32_t spot_mask::SpotAtScreen(const uint8_t* texels, uint32_t width, uint32_t height, float x, float y) {
  if (!(x >= kLeft && x < kRight && y >= kTop && y < kBottom)) return 0;
  return SpotAt(texels, width, height, (x - kLeft) * kScaleX, (y - kTop) * kScaleY);
}

// ===== SpotPictureLoader

void SpotPictureLoader::Start(int32_t spot_set) {
  Release();
  spot_set_ = spot_set;
  std::snprintf(path_, sizeof(path_), format_, spot_set);
  state_ = kLoading;
  step_ = 1;
  failed_ = false;
}

void SpotPictureLoader::Update() {
  if (state_ != kLoading) return;
  if (step_ == 1) {
    if (!requested_) world_.RequestPackage(path_);
    requested_ = true;
    step_ = 2;
  } else if (step_ == 2) {
    if (world_.IsPackageLoaded(path_)) {
      state_ = kLoaded;
    } else if (world_.IsPackageFailed(path_)) {
      // A package that can never load would hold the opening for ever: the
      // selection goes on without its picture (every place is spot 0).
      KtLog(KtLogLevel::kError, "spot select: \"%s\" cannot be loaded", path_);
      failed_ = true;
      state_ = kLoaded;
    }
  }
}

void SpotPictureLoader::Release() {
  if (requested_) world_.ReleasePackage(path_);
  requested_ = false;
  state_ = kIdle;
  step_ = 0;
}

const uint8_t* SpotPictureLoader::GetTexels(uint32_t* width, uint32_t* height) const {
  *width = *height = 0;
  if (!HasPicture()) return nullptr;
  return world_.GetTexels(path_, width, height);
}

// ===== SpotSelectController

SpotSelectController::SpotSelectController(FlashSlots& flash, SpotSelectWorld& world)
    : flash_(flash), world_(world), hud_(&g_no_hud), cutins_(&g_no_cutins) {}

SpotSelectController::~SpotSelectController() { _ReleaseParts(); }

void SpotSelectController::_BuildParts() {
  hud_part_ = std::make_unique<SpotSelectHud>(flash_, world_, *hud_, question_);
  // The cursor drives no HUD reticle: the selection draws its own.
  if (!cursor_) cursor_ = std::make_unique<SaibanAimCursor>(*hud_, 0);
  if (!mask_) mask_ = std::make_unique<SpotPictureLoader>(world_, kMaskFormat);
  if (!picture_) picture_ = std::make_unique<SpotPictureLoader>(world_, kPictureFormat);
}

void SpotSelectController::ReleaseLinks(const TrialHudLink& hud) {
  if (hud_ != &hud) return;
  if (active_ != 0) world_.SetLookAround(1);
  _ReleaseParts();
  state_ = kIdle;
  step_ = 0;
  active_ = 0;
  hud_ = &g_no_hud;
  cutins_ = &g_no_cutins;
}

void SpotSelectController::Begin(int32_t spot_set, int32_t frames, const char16_t* question) {
  state_ = kOpening;
  step_ = 1;
  stored_x_ = SaibanAimCursor::kCentreX;
  stored_y_ = SaibanAimCursor::kCentreY;
  spot_set_ = spot_set;
  question_ = question;
  selected_spot_ = 0;
  limit_ = remaining_ = static_cast<float>(frames);
  time_step_ = 1.0f;
  mask_size_reported_ = false;
  _BuildParts();
  active_ = 1;
}

void SpotSelectController::Retry() {
  state_ = kOpening;
  step_ = 1;
  remaining_ = limit_;
  selected_spot_ = 0;
  _BuildParts();
  active_ = 1;
}

void SpotSelectController::Update() {
  if (state_ == kIdle) return;
  if (cursor_ && cursor_->active != 0) world_.MoveCursor(*cursor_);
  if (mask_) mask_->Update();
  if (picture_) picture_->Update();
  switch (state_) {
    case kOpening:
      _Open();
      break;
    case kSelecting:
      _Select();
      break;
    case kConfirmed:
      _Confirm();
      break;
    case kTimingOut:
      _TimeOut();
      break;
    default:
      break;
  }
  if (hud_part_) hud_part_->Update();
}

void SpotSelectController::_Open() {
  switch (step_) {
    case 1:
      world_.SetLookAround(0);
      cursor_->ResetPosition();
      mask_->Start(spot_set_);
      picture_->Start(spot_set_);
      step_ = 2;
      break;
    case 2:
      if (picture_->GetState() == SpotPictureLoader::kLoading || mask_->GetState() != SpotPictureLoader::kLoaded) break;
      hud_part_->SetState(SpotSelectHud::kOpen);
      // The time display opens with the whole time, not the last run's rest.
      hud_part_->remaining_time = remaining_;
      hud_part_->SetBackground(picture_->HasPicture() ? picture_->GetPath() : nullptr);
      step_ = 3;
      break;
    case 3:
      if (hud_part_->IsDone() == 0) break;
      hud_part_->SetState(SpotSelectHud::kShow);
      world_.FadeIn(kFadeInSpeed);
      step_ = 4;
      break;
    case 4: {
      if (hud_part_->IsDone() == 0) break;
      cursor_->aimX = cursor_->shownX = stored_x_;
      cursor_->aimY = cursor_->shownY = stored_y_;
      cursor_->limitsOn = 1;
      cursor_->minX = spot_mask::kLeft;
      cursor_->maxX = spot_mask::kRight;
      cursor_->minY = spot_mask::kTop;
      cursor_->maxY = spot_mask::kBottom;
      cursor_->SetActive(1);
      hud_part_->cursor_x = stored_x_;
      hud_part_->cursor_y = stored_y_;
      hud_part_->SetState(SpotSelectHud::kActive);
      state_ = kSelecting;
      step_ = 0;
      char line[64];
      std::snprintf(line, sizeof(line), "spot select: set %d, choosing", spot_set_);
      world_.Report(line);
      break;
    }
    default:
      break;
  }
}

int32_t SpotSelectController::_SpotAt(float x, float y) {
  uint32_t width = 0, height = 0;
  const uint8_t* texels = mask_->GetTexels(&width, &height);
  if (texels != nullptr && (width != spot_mask::kWidth || height != spot_mask::kHeight) && !mask_size_reported_) {
    KtLog(KtLogLevel::kError, "spot select: the mask \"%s\" is %u x %u, not 480 x 272; every place is spot 0",
          mask_->GetPath(), width, height);
    mask_size_reported_ = true;
  }
  return spot_mask::SpotAtScreen(texels, width, height, x, y);
}

void SpotSelectController::_Select() {
  remaining_ = std::max(remaining_ - time_step_, 0.0f);
  hud_part_->remaining_time = remaining_;
  if (remaining_ == 0.0f) {
    state_ = kTimingOut;
    step_ = 8;
    return;
  }
  const SpotSelectInput keys = world_.ReadInput();
  if (keys.hint != 0) {
    world_.PlaySe(kHintSe);
    hud_part_->ToggleHint();
    return;
  }
  const float x = cursor_->aimX, y = cursor_->aimY;
  int32_t spot = 0;
  if (x >= spot_mask::kLeft && x < spot_mask::kRight && y >= spot_mask::kTop && y < spot_mask::kBottom) {
    stored_x_ = x;
    stored_y_ = y;
    spot = _SpotAt(x, y);
  }
  if (spot != selected_spot_) {
    char line[64];
    std::snprintf(line, sizeof(line), "spot select: cursor on spot %d", spot);
    world_.Report(line);
  }
  selected_spot_ = spot;
  hud_part_->cursor_x = x;
  hud_part_->cursor_y = y;
  hud_part_->on_spot = spot != 0 ? 1 : 0;
  if (keys.decide != 0) {
    world_.PlaySe(kDecideSe);
    state_ = kConfirmed;
    step_ = 5;
  }
}

void SpotSelectController::_Confirm() {
  if (step_ == 5) {
    cursor_->SetActive(0);
    hud_part_->ForceDone();
    hud_part_->SetState(SpotSelectHud::kClose);
    step_ = 7;
  } else if (step_ == 7 && hud_part_->IsDone() != 0) {
    _ReleaseParts();
    world_.SetLookAround(1);
    state_ = kSelected;
    step_ = 0;
    active_ = 0;
    char line[64];
    std::snprintf(line, sizeof(line), "spot select: spot %d chosen", selected_spot_);
    world_.Report(line);
  }
}

void SpotSelectController::_TimeOut() {
  const int32_t load = kTimeUpCutin * 3;
  if (step_ == 8) {
    hud_part_->ForceDone();
    hud_part_->SetState(SpotSelectHud::kClose);
    cursor_->SetActive(0);
    cutins_->StartCutinCommand(load);
    step_ = 9;
  } else if (step_ == 9) {
    if (hud_part_->IsDone() == 0) return;
    // A cut-in that can never load plays as ended.
    if (cutins_->IsStartCutinState(0) == 0 && cutins_->IsCutinFailed() == 0) return;
    cutins_->StartCutinCommand(load + 1);
    step_ = 10;
  } else if (step_ == 10) {
    if (cutins_->IsStartCutinState(1) == 0 && cutins_->IsCutinFailed() == 0) return;
    cutins_->StartCutinCommand(load + 2);
    _ReleaseParts();
    world_.SetLookAround(1);
    state_ = kTimedOut;
    step_ = 0;
    active_ = 0;
    world_.Report("spot select: time up");
  }
}

void SpotSelectController::_ReleaseParts() {
  cursor_.reset();
  mask_.reset();
  picture_.reset();
  hud_part_.reset();
}

// ===== SpotSelectHud

const SpotSelectHud::PartFile SpotSelectHud::kPartFiles[kParts] = {
    {"t_sub_spot_bg", false, 100},
    {"t_sub_spot_cursor", false, 110},
    {"t_sub_mondai", false, 150},
    {"t_sub_title", true, 140},
};
