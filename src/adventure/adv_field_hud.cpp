// The HUD's slots (load, set-up, one-shots, release), its frame, the medals
// and the guide line.
#include "adventure/adv_field_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/adv_field_hud_map_table.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

struct SlotSpec {
  const char* package;  // under "flash/", without ".ktc"; "%s" the language; null: the map's
  int32_t priority;
  float x, y;
};

constexpr SlotSpec kSlots[AdvFieldHud::kSlotCount] = {
    {"adv/adv_search_name", 1040, 0, 0},
    {"adv/adv_search_3d", 1000, 0, 0},
    {"adv/adv_search_target", 1010, 960, 540},
    {"adv/adv_target_hatena", 1020, 960, 540},
    {"adv/adv_target_line", 1030, 960, 540},
    {"adv/adv_obj_action_tama", 1000, 960, 540},
    {"adv/adv_obj_action_ef", 1010, 960, 540},
    {"adv/adv_camera", 1100, 0, 0},
    {"adv/adv_camera_limit", 1100, 0, 0},
    {"adv/adv_medal_get_s_%s", 4000, 0, 0},
    {"adv/adv_medal_get_%s", 4000, 0, 0},
    {"adv/adv_map_base", 1200, 1736, 908},
    {nullptr, 1210, 1736, 908},
    {"adv/adv_map_north_%s", 1220, 1736, 908},
    {"adv/adv_map_cursor", 1220, 1736, 908},
    {"adv/adv_map_waku", 1220, 1736, 908},
    {"adv/adv_pro_guide", 1220, 0, 0},
    {"adv/adv_6_limitaicon", 1000, 1000, 160},
    {"adv/adv_6_timelimit_%s", 1100, 0, 0},
    {"adv/adv_6_limit_ar_%s", 1200, 1000, 160},
    {"adv/adv_6_limitaicon_anime", 990, 1000, 160},
    {"adv/adv_zelk_base_%s", 500, 0, 0},
    {"adv/adv_zelk_guage", 510, 0, 0},
    {"adv/adv_zelk_gun_%s", 520, 0, 0},
    {"adv/adv_6_kizuna_%s", 1000, 0, 0},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_haizyo", 400, -500, 500},
    {"adv/adv_6_cursor_charge", 1200, 960, 540},
    {"event/adv_6_zelk_cutin_%s", 3000, 0, 0},
    {"effect/ef_egu_damege", 1190, 0, 0},
};

constexpr int32_t kSlotName = 0, kSlotTargetMark = 2, kSlotMedalTotal = 10, kSlotGuide = 16;
constexpr int32_t kFirstChapter6Slot = 17, kMarkerSource = 25;
constexpr const char* kCopyName = "HAIZYO_COPY";
constexpr int32_t kLoadGroup = 5;  // the adventure screens' packages

}  // namespace

AdvFieldHud::AdvFieldHud(FlashSlots& flash, AdvFieldHudWorld& world) : flash_(&flash), world_(&world) {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    flash_slots_[i] = -1;
    states_[i] = i < 10 ? kLoad : kNone;
  }
  std::fill(marker_kind_, marker_kind_ + kMarkers, -1);
}

void AdvFieldHud::SetLinks(FlashSlots& flash, AdvFieldHudWorld& world) {
  Release();
  flash_ = &flash;
  world_ = &world;
  for (int32_t i = 0; i < 10; ++i) states_[i] = kLoad;
}

void AdvFieldHud::Update() {
  for (int32_t i = 0; i < kSlotCount; ++i) _StepSlot(i);
  _UpdateChapter6();
  _UpdateTarget();
  _UpdateTheme();
  _UpdateArrows();
  _UpdateMap();
  _ApplyVisibility();
}

void AdvFieldHud::Release() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (i == kSlotGuide && flash_slots_[i] >= 0) flash_->DeleteTextDictionary(flash_slots_[i]);
    _ReleaseSlot(i);
  }
}

int32_t AdvFieldHud::IsAllLoaded() const {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (states_[i] != kNone && states_[i] < kReady) return 0;
  }
  return 1;
}

void AdvFieldHud::_Play(int32_t slot, const char* label) {
  if (flash_slots_[slot] >= 0 && _Ready(slot)) {
    flash_->GotoLabelName(flash_slots_[slot], label, 1);
  } else {
    _KeepLabel(slot, label);
  }
}

void AdvFieldHud::_KeepLabel(int32_t slot, const char* label) {
  const int32_t state = states_[slot];
  if (label == nullptr || (state != kLoad && state != kLoading)) return;
  std::snprintf(pending_labels_[slot], kLabelSize, "%s", label);
}

// A slot that came in after the pointer took its target: it joins the
// target's slots (active) and plays the label asked of it meanwhile.
void AdvFieldHud::_CatchUp(int32_t i) {
  const int32_t slot = flash_slots_[i];
  _CatchUpTarget(i);
  if (i < kFirstChapter6Slot && i != kSlotMedalTotal && states_[i] == kReady && pointed_kind_ != 0) {
    states_[i] = kTarget;
    flash_->SetActive(slot, 1);
  }
  if (pending_labels_[i][0] == '\0') return;
  if (i >= 11 && i <= 15 && i != 12) flash_->SetAlpha(slot, map_mode_ == 1 ? 0.5f : 1.0f);
  flash_->GotoLabelName(slot, pending_labels_[i], 1);
  pending_labels_[i][0] = '\0';
}

void AdvFieldHud::_ReleaseSlot(int32_t slot) {
  // A copy goes before its source; Release frees the copies' slots first by order.
  if (flash_slots_[slot] >= 0) flash_->Release(flash_slots_[slot]);
  flash_slots_[slot] = -1;
  states_[slot] = kNone;
  pending_labels_[slot][0] = '\0';
}

void AdvFieldHud::_StepSlot(int32_t i) {
  const int32_t slot = flash_slots_[i];
  switch (states_[i]) {
    case kLoad: {
      const char* format =
          kSlots[i].package != nullptr ? kSlots[i].package : AdvFieldHudMapTable::GetPackage(map_index_);
      char full[kPathSize];
      std::snprintf(full, sizeof(full), "flash/%s.ktc", format);
      std::snprintf(paths_[i], kPathSize, full, world_->GetLanguageSuffix());
      flash_slots_[i] = flash_->Load(paths_[i], kLoadGroup, -1);
      if (flash_slots_[i] < 0) {
        // No player can come: the slot counts as absent so nothing waits on it.
        KtLog(KtLogLevel::kWarning, "AdvFieldHud: %s cannot be loaded", paths_[i]);
        states_[i] = kNone;
        if (i == kSlotMedalTotal) world_->SetUiWait(0);
        return;
      }
      states_[i] = kLoading;
      return;
    }
    case kLoading:
    case kCopyLoading:
      if (flash_->IsFailed(slot)) {
        KtLog(KtLogLevel::kWarning, "AdvFieldHud: %s failed to load", paths_[i]);
        _ReleaseSlot(i);
        if (i == kSlotMedalTotal) world_->SetUiWait(0);
        return;
      }
      if (!flash_->IsLoaded(slot)) return;
      flash_->SetPriority(slot, kSlots[i].priority);
      flash_->SetPosition(slot, kSlots[i].x, kSlots[i].y);
      flash_->SetActive(slot, i >= kFirstChapter6Slot ? 1 : 0);
      states_[i] = kReady;
      _SetUpLoaded(i);
      _CatchUp(i);
      return;
    case kCopy:
      if (!_Ready(kMarkerSource) || flash_slots_[kMarkerSource] < 0) return;
      flash_slots_[i] = flash_->CreateInstance(flash_slots_[kMarkerSource], kCopyName, -1);
      states_[i] = flash_slots_[i] >= 0 ? kCopyLoading : kNone;
      return;
    case kOneShot:
      _PutDigits(i, medal_count_);
      if (flash_->IsPlayEnd(slot)) {
        flash_->SetActive(slot, 0);
        states_[i] = kReady;
      }
      return;
    case kCountUp:
      _PutDigits(i, medal_total_);
      if (flash_->IsPlayEnd(slot)) {
        _ReleaseSlot(i);
        world_->SetUiWait(0);
      }
      return;
    case kReleaseAfterOut:
      if (flash_->IsPlayEnd(slot)) _ReleaseSlot(i);
      return;
    default:
      return;
  }
}

void AdvFieldHud::_SetUpLoaded(int32_t i) {
  const int32_t slot = flash_slots_[i];
  switch (i) {
    case kSlotName:
      flash_->CreateTextDictionary(slot, 1);
      flash_->ReserveSpriteLabels(slot, 3);
      break;
    case kSlotTargetMark:
      flash_->ReserveSpriteLabels(slot, 12);
      break;
    case 7:
    case 8:
      flash_->ReserveSpriteLabels(slot, 8);
      break;
    case kSlotMedalGet:
    case 19:
      flash_->ReserveSpriteLabels(slot, 2);
      break;
    case kSlotMedalTotal:
      flash_->ReserveSpriteLabels(slot, 3);
      flash_->SetActive(slot, 1);
      flash_->GotoLabelName(slot, "fl_in", 1);
      states_[i] = kCountUp;
      break;
    case 12:
    case 15:
      flash_->ReserveSpriteLabels(slot, 20);
      flash_->SetClipMaskMode(slot, 1);
      break;
    case kSlotGuide:
      flash_->CreateTextDictionary(slot, 3);
      _PutGuideTexts(slot);
      flash_->GotoLabelName(slot, "fl_in", 1);
      flash_->SetActive(slot, 1);
      break;
    case 22:
      flash_->ReserveSpriteLabels(slot, 1);
      break;
    case 33:
      _PlayDamageLabel();
      flash_->SetActive(slot, 1);
      break;
    default:
      break;
  }
}

void AdvFieldHud::_PutDigits(int32_t i, int32_t count) {
  // Counts beyond the digits show the highest the digits hold.
  char texture[32];
  if (i == kSlotMedalGet) {
    const int32_t n = std::clamp(count, 0, 99);
    const int32_t digits[2] = {n % 10, n / 10};
    const char* parts[2] = {"p_medal_number_000", "p_medal_number_001"};
    for (int32_t k = 0; k < 2; ++k) {
      std::snprintf(texture, sizeof(texture), "number_%03d.png", digits[k]);
      flash_->SetChildTextureByName(flash_slots_[i], parts[k], texture);
    }
    return;
  }
  const int32_t n = std::clamp(count, 0, 999);
  const int32_t digits[3] = {n % 10, (n % 100) / 10, n / 100};
  const char* parts[3] = {"p_number_000", "p_number_001", "p_number_002"};
  for (int32_t k = 0; k < 3; ++k) {
    std::snprintf(texture, sizeof(texture), "number_%03d.png", digits[k]);
    flash_->SetChildTextureByName(flash_slots_[i], parts[k], texture);
  }
}

void AdvFieldHud::_PutGuideTexts(int32_t slot) {
  const char* keys[3] = {"pro_guide_00", "pro_guide_01", "pro_guide_02"};
  const int32_t help = world_->GetPadHelpType();
  int32_t lines[3] = {15, 16, 17};
  if (help != 1 && help != 2) {
    const int32_t control = world_->GetMoveControlType();
    lines[0] = 7;
    lines[1] = 8;
    lines[2] = control == 0 ? 10 : control == 1 ? 9 : -1;
  }
  for (int32_t k = 0; k < 3; ++k) {
    guide_[k] = lines[k] >= 0 ? world_->GetAdventureText(lines[k]) : nullptr;
    flash_->SetDictionaryText(slot, KtStringHash(keys[k]), guide_[k] != nullptr ? guide_[k] : u"");
  }
}

void AdvFieldHud::_ApplyVisibility() {
  const int32_t on = world_->GetFlag(AdvFieldHudWorld::kFlagExploring) != 0 ? 1 : 0;
  // While the map toggles, its slots stay hidden until the countdown ends.
  const bool map_hidden = map_countdown_ > 0 && map_countdown_ <= 3;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (i == kSlotMedalTotal || !_Ready(i) || flash_slots_[i] < 0) continue;
    if (map_hidden && i >= 11 && i <= 15) continue;
    flash_->SetVisible(flash_slots_[i], on);
  }
}

int32_t AdvFieldHud::ShowMedalGet(int32_t object, float x, float y) {
  const int32_t amount = world_->TakeMedals(object);
  if (amount <= 0 || !_Ready(kSlotMedalGet) || flash_slots_[kSlotMedalGet] < 0) return std::max(amount, 0);
  const int32_t slot = flash_slots_[kSlotMedalGet];
  medal_count_ = amount;
  flash_->SetPosition(slot, x, y);
  flash_->SetActive(slot, 1);
  flash_->GotoLabelName(slot, amount < 10 ? "fl_in_1" : "fl_in_2", 1);
  _PutDigits(kSlotMedalGet, amount);
  states_[kSlotMedalGet] = kOneShot;
  char event[64];
  std::snprintf(event, sizeof(event), "exploration HUD: %d medals found at object %d", amount, object);
  world_->Report(event);
  return amount;
}

void AdvFieldHud::ShowMedalTotal(int32_t count) {
  medal_total_ = count;
  if (states_[kSlotMedalTotal] == kNone) states_[kSlotMedalTotal] = kLoad;
  world_->SetUiWait(1);
}

void AdvFieldHud::ShowGuide(int32_t on) {
  if (on != 0) {
    if (states_[kSlotGuide] == kNone) states_[kSlotGuide] = kLoad;
    return;
  }
  if (!_Ready(kSlotGuide)) {
    _ReleaseSlot(kSlotGuide);
    return;
  }
  _Play(kSlotGuide, "fl_out");
  states_[kSlotGuide] = kReleaseAfterOut;
}

bool AdvFieldHudCountsOnMap(int32_t id, int32_t player, int32_t extra, int32_t scene_mode) {
  if (id >= 0 && id < 16 && id != player) return true;
  return id == 100 || id == 120 || (id == 20 && (extra == 15 || scene_mode == 3));
}
