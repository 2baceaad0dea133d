#include "adventure/adv_special_menu.h"

#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "media/media_install.h"
#include "tables/game_resident_manager.h"

namespace {

constexpr const char* kPackagePaths[AdvSpecialMenuFlashes::kPackages] = {
    "flash/adv/adv_6_m_main_bg.ktc",      "flash/adv/adv_6_m_main_ef.ktc",        "flash/adv/adv_6_m_main_00_%s.ktc",
    "flash/adv/adv_6_m_main_01_%s.ktc",   "flash/adv/adv_6_m_main_01_scroll.ktc", "flash/adv/adv_6_m_main_02_%s.ktc",
    "flash/adv/adv_6_m_main_03_%s.ktc",   "flash/adv/adv_6_m_main_04_%s.ktc",     "flash/adv/adv_6_m_main_05_%s.ktc",
    "flash/adv/adv_6_m_main_load_%s.ktc", "flash/adv/adv_6_m_sub_bg.ktc",         "flash/adv/adv_6_m_sub_ef.ktc",
    "flash/adv/adv_6_m_sub_anime_%s.ktc", "flash/adv/adv_6_m_sub_load_%s.ktc"};
// The sub packages (kinds 10-13) in the panel's order: background, animation, loading, effect.
constexpr int32_t kSubKinds[4] = {10, 12, 13, 11};
// The ten main slots by fetch kind.
constexpr int32_t kMainKinds[AdvSpecialMenuController::kMainCount] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 1};

constexpr float kInitialTransforms[AdvSpecialMenuController::kTransforms][3][3] = {
    {{0.0f, 1.8848f, -9.772f}, {0.0f, 180.0f, 0.0f}, {0.4313f, 0.4313f, 1.0f}},
    {{2.37f, 2.6942f, -8.85f}, {-19.9685f, -220.479f, -0.6355f}, {0.3577f, 0.3577f, 1.0f}},
    {{2.402f, 1.1854f, -8.884f}, {20.4155f, -219.73f, -0.6356f}, {0.3577f, 0.3577f, 1.0f}},
    {{-2.262f, 2.696f, -8.824f}, {-18.6695f, 219.9465f, -0.206f}, {0.3577f, 0.3577f, 1.0f}},
    {{-2.24f, 1.17f, -8.804f}, {20.116f, 219.767f, -0.6355f}, {0.3577f, 0.3577f, 1.0f}}};

}  // namespace

void AdvSpecialMenuHost::FailStory(const char* text) { KtLog(KtLogLevel::kError, "chapter-6 menu: %s", text); }

void AdvSpecialMenuHost::Report(const char* event) {
  KtMediaReport(event);
}

// ---- AdvSpecialMenuFlashes

void AdvSpecialMenuFlashes::Reload() {
  ReleaseAll();
  state_ = 1;
}

int32_t AdvSpecialMenuFlashes::GetSlot(int32_t kind) const {
  if (kind >= 0 && kind < 10) return packages_[kind];
  if (kind >= 10 && kind < 10 + kInstances) return instances_[kind - 10];
  return -1;
}

bool AdvSpecialMenuFlashes::_Check(int32_t slot, const char* what) {
  if (!flash_.IsFailed(slot)) return true;
  char text[160];
  std::snprintf(text, sizeof(text), "%s cannot load; the menu would wait for ever", what);
  host_.FailStory(text);
  state_ = 6;
  return false;
}

void AdvSpecialMenuFlashes::Update() {
  if (state_ == 1) {
    for (int32_t& s : package_states_) s = 1;
    state_ = 2;
  }
  if (state_ == 2) {
    const char* word = GameResidentManager::GetLanguageCode(host_.GetTextLanguage());
    bool all = true;
    for (int32_t i = 0; i < kPackages; ++i) {
      if (package_states_[i] == 1) {
        char path[128];
        std::snprintf(path, sizeof(path), kPackagePaths[i], word != nullptr ? word : "OTHER");
        packages_[i] = flash_.Load(path, kLoadGroup, -1);
        package_states_[i] = 2;
      }
      if (package_states_[i] == 2) {
        if (!_Check(packages_[i], kPackagePaths[i])) return;
        if (flash_.IsLoaded(packages_[i])) {
          flash_.SetDraw3D(packages_[i], 1);
          flash_.ReserveSpriteLabels(packages_[i], kSpriteLabels);
          package_states_[i] = 3;
        }
      }
      all = all && package_states_[i] == 3;
    }
    if (!all) return;
    for (int32_t& s : instance_states_) s = 1;
    state_ = 3;
  }
  if (state_ == 3) {
    bool all = true;
    for (int32_t i = 0; i < kInstances; ++i) {
      if (instance_states_[i] == 1) {
        instances_[i] = flash_.CreateInstance(packages_[kSubKinds[i % 4]], nullptr, -1);
        instance_states_[i] = 2;
      }
      if (instance_states_[i] == 2) {
        if (!_Check(instances_[i], "a sub panel")) return;
        if (flash_.IsLoaded(instances_[i])) {
          flash_.SetDraw3D(instances_[i], 1);
          flash_.ReserveSpriteLabels(instances_[i], kSpriteLabels);
          flash_.SetNo3DRotation(instances_[i], 0);
          instance_states_[i] = 3;
        }
      }
      all = all && instance_states_[i] == 3;
    }
    if (all) state_ = 4;
  }
}

void AdvSpecialMenuFlashes::ReleaseAll() {
  // The instances go before the packages they play.
  for (int32_t i = 0; i < kInstances; ++i) {
    if (instances_[i] >= 0) flash_.Release(instances_[i]);
    instances_[i] = -1;
    instance_states_[i] = 0;
  }
  for (int32_t i = 0; i < kPackages; ++i) {
    if (packages_[i] >= 0) flash_.Release(packages_[i]);
    packages_[i] = -1;
    package_states_[i] = 0;
  }
  state_ = 0;
}

// ---- AdvSpecialMenuController: set-up and transforms (the pages: adv_special_menu_pages.cpp)

AdvSpecialMenuController::AdvSpecialMenuController(FlashSlots& flash, AdvSpecialMenuHost& host,
                                                   const AdvSpecialMenuFlashes& flashes)
    : flash_(flash), host_(host), flashes_(flashes) {
  for (int32_t t = 0; t < kTransforms; ++t)
    for (int32_t k = 0; k < 3; ++k) {
      std::memcpy(transforms_[t][k], kInitialTransforms[t][k], sizeof(kInitialTransforms[t][k]));
      transforms_[t][k][3] = 1.0f;
    }
  for (int32_t& slot : main_) slot = -1;
  for (auto& panel : panels_)
    for (int32_t& slot : panel) slot = -1;
}

bool AdvSpecialMenuController::SetLayer(int32_t transform, int32_t layer) {
  if (transform < 0 || transform >= kTransforms) {
    KtLog(KtLogLevel::kError, "chapter-6 menu: transform %d is none of 0-%d; ignored", transform, kTransforms - 1);
    return false;
  }
  layers_[transform] = layer;
  ApplyTransforms();
  return true;
}

void AdvSpecialMenuController::ApplyTransforms() {
  auto apply = [this](int32_t slot, int32_t t, int32_t priority) {
    if (slot < 0) return;
    // The transform marked as set: without it the player stands at the origin
    // unscaled and unturned, not where the menu places it.
    flash_.SetUse3DTransform(slot, 1);
    flash_.Set3DPosition(slot, transforms_[t][0]);
    flash_.Set3DAngles(slot, transforms_[t][1]);
    flash_.Set3DScale(slot, transforms_[t][2]);
    flash_.SetLayer(slot, layers_[t]);
    flash_.SetPriority(slot, priority);
  };
  for (int32_t i = 0; i < kMainCount; ++i) apply(main_[i], 0, priority_bases_[0] + i);
  for (int32_t p = 0; p < 4; ++p)
    for (int32_t j = 0; j < 4; ++j) apply(panels_[p][j], p + 1, priority_bases_[p + 1] + j);
}

void AdvSpecialMenuController::_SetUp() {
  for (int32_t i = 0; i < kMainCount; ++i) main_[i] = flashes_.GetSlot(kMainKinds[i]);
  for (int32_t p = 0; p < 4; ++p)
    for (int32_t j = 0; j < 4; ++j) panels_[p][j] = flashes_.GetSlot(10 + 4 * p + j);
  ApplyTransforms();
  if (opened_ == 0) {
    _Play(main_[kBg], "fl_in");
    _Play(main_[kEffect], "fl_in");
    _PlayPanels(kPanelBg, "fl_in");
    _PlayPanels(kPanelEffect, "fl_in");
    opened_ = 1;
  }
  step_ = 1;
}

bool AdvSpecialMenuController::IsPage(int32_t page) const {
  if (page >= 0 && page <= kLastPage) return true;
  // The story would wait for ever for an answer such a page never gives.
  char text[96];
  std::snprintf(text, sizeof(text), "page %d is none of 0-%d (a broken script)", page, kLastPage);
  host_.FailStory(text);
  return false;
}

bool AdvSpecialMenuController::Start(int32_t page) {
  if (!IsPage(page)) return false;
  input_reported_ = false;
  state_ = 1;
  page_ = page;
  result_ = 0;
  resume_ = 0;
  return true;
}

bool AdvSpecialMenuController::Resume(int32_t page) {
  if (!Start(page)) return false;
  result_ = 1;
  resume_ = 1;
  return true;
}

// ---- AdvSpecialMenu

bool AdvSpecialMenu::_Request(int32_t page, int32_t resume) {
  if (!controller_.IsPage(page)) return false;
  page_ = page;
  resume_ = resume;
  state_ = 1;
  return true;
}

void AdvSpecialMenu::Update(const AdvSpecialMenuInput& input) {
  if (state_ == 1) {
    if (resume_ != 0)
      controller_.Resume(page_);
    else
      controller_.Start(page_);
    state_ = 2;
  } else if (state_ == 2) {
    controller_.Update(input);
  }
  flashes_.Update();
}
