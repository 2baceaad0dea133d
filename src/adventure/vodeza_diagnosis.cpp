#include "adventure/vodeza_diagnosis.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "adventure/adv_ui_sound.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr const char* kMainPackage = "flash/vodeza/vodeza_sindan_%s.ktc";
constexpr const char* kCardPackage = "flash/vodeza/vodeza_sindan_chara.ktc";
constexpr int32_t kMainPriority = 3000;
constexpr int32_t kCardPriority = 3100;
constexpr int32_t kCardSpriteLabels = 20;
constexpr int32_t kBondHeartTexture = 18;
constexpr int32_t kPointHeartTexture = 19;
constexpr int32_t kVerdictSpan = 150;
const uint32_t kDescriptionKey = KtStringHash("sindan_setumei");
const uint32_t kButtonKey = KtStringHash("button");
constexpr char16_t kEmpty[] = u"";

}  // namespace

void VodezaDiagnosis::Start(const char16_t* const* texts, int32_t count) {
  texts_ = texts;
  count_ = texts != nullptr ? std::max(count, 0) : 0;
  if (count_ == 0) KtLog(KtLogLevel::kWarning, "diagnosis: given no texts; its description stays empty");
  Release();  // what an earlier run left
  state_ = 1;
  reported_ = false;
}

int32_t VodezaDiagnosis::GetHearts(int32_t card) const {
  if (card < 0 || card >= kCards) return 0;
  return std::min(bond_hearts_[card] + point_hearts_[card], kMaxHearts);
}

void VodezaDiagnosis::_ComputeHearts() {
  VodezaCharaFigures figures[kCards];
  host_.GetCharaFigures(figures);
  total_ = 0;
  for (int32_t i = 0; i < kCards; ++i) {
    bond_hearts_[i] = std::max(figures[i].counter - 1, 0);
    point_hearts_[i] = static_cast<int32_t>(std::min<uint32_t>(figures[i].points / kPointsPerHeart, 1000));
    total_ += bond_hearts_[i] + point_hearts_[i];
  }
}

void VodezaDiagnosis::_Fail(const char* what) {
  char text[160];
  std::snprintf(text, sizeof(text), "the diagnosis's %s cannot load", what);
  host_.FailStory(text);
  host_.HideLoadingScreen();
  Release();
  state_ = 0;
}

bool VodezaDiagnosis::_Load() {
  int32_t* slots[2] = {&main_slot_, &chara_slot_};
  const int32_t priorities[2] = {kMainPriority, kCardPriority};
  for (int32_t i = 0; i < 2; ++i) {
    if (load_states_[i] == 1) {
      char path[128];
      std::snprintf(path, sizeof(path), i == 0 ? kMainPackage : kCardPackage, host_.GetLanguageWord());
      *slots[i] = flash_.Load(path, kLoadGroup, -1);
      load_states_[i] = 2;
    }
    if (load_states_[i] == 2 && flash_.IsFailed(*slots[i])) {
      _Fail(i == 0 ? "main flash" : "card flash");
      return false;
    }
    if (load_states_[i] == 2 && flash_.IsLoaded(*slots[i])) {
      flash_.SetPriority(*slots[i], priorities[i]);
      load_states_[i] = 3;
    }
  }
  if (load_states_[0] == 3 && load_states_[1] == 3) state_ = 3;
  return true;
}

bool VodezaDiagnosis::_BuildCards() {
  bool all = true;
  for (int32_t i = 0; i < kCards; ++i) {
    if (card_states_[i] == 1) {
      card_slots_[i] = flash_.CreateInstance(chara_slot_, nullptr, -1);
      card_states_[i] = 2;
    }
    if (card_states_[i] == 2 && flash_.IsFailed(card_slots_[i])) {
      _Fail("card");
      return false;
    }
    if (card_states_[i] == 2 && flash_.IsLoaded(card_slots_[i])) {
      flash_.SetPriority(card_slots_[i], kCardPriority);
      flash_.ReserveSpriteLabels(card_slots_[i], kCardSpriteLabels);
      flash_.SetClipMaskMode(card_slots_[i], 1);
      card_states_[i] = 3;
    }
    all = all && card_states_[i] == 3;
  }
  if (all) {
    flash_.CreateTextDictionary(main_slot_, 2);
    host_.HideLoadingScreen();
    state_ = 4;
  }
  return true;
}

void VodezaDiagnosis::_PlayCards(const char* prefix) {
  for (int32_t i = 0; i < kCards; ++i) {
    const int32_t hearts = GetHearts(i);
    char label[24];
    if (hearts == 0)
      std::snprintf(label, sizeof(label), "%s_non", prefix);
    else
      std::snprintf(label, sizeof(label), "%s_%03d", prefix, hearts - 1);
    flash_.GotoLabelName(card_slots_[i], label, 1);
  }
}

void VodezaDiagnosis::_UpdateParts() {
  flash_.SetDictionaryText(main_slot_, kButtonKey, host_.GetButtonText(1));
  for (int32_t i = 0; i < kCards; ++i) {
    const int32_t card = card_slots_[i];
    flash_.SetPosition(card, 130.0f + 108.0f * static_cast<float>(i), 935.0f);
    const int32_t points = std::min(point_hearts_[i], kMaxHearts);
    const int32_t bonds = std::min(bond_hearts_[i], kMaxHearts - points);
    for (int32_t k = 0; k < points + bonds; ++k) {
      char part[24];
      std::snprintf(part, sizeof(part), "p_hearts_%03d", k);
      flash_.SetChildTextureIndex(card, part, k < points ? kPointHeartTexture : kBondHeartTexture);
    }
    const int32_t stage = point_hearts_[i] >= 5 && bond_hearts_[i] >= 5 ? 22 : point_hearts_[i] >= 1 ? 21 : 20;
    flash_.SetChildTextureIndex(card, "p_stage", stage);
    flash_.SetChildTextureIndex(card, "p_charaicon", i + 1);
  }
  if (verdict_timer_ < kVerdictDelay) {
    ++verdict_timer_;
    return;
  }
  const int32_t verdicts = count_ - 1;
  const char16_t* verdict = kEmpty;
  if (verdicts >= 1) {
    const int32_t step = kVerdictSpan / verdicts;
    for (int32_t k = 0; k < verdicts; ++k)
      if ((k + 1) * step >= total_) {
        verdict = texts_[k + 1];
        break;
      }
  }
  flash_.SetDictionaryText(main_slot_, kDescriptionKey, verdict);
}

void VodezaDiagnosis::Update(const VodezaInput& input) {
  switch (state_) {
    case 1:
      load_states_[0] = load_states_[1] = 1;
      for (int32_t& s : card_states_) s = 1;
      _ComputeHearts();
      verdict_timer_ = 0;
      host_.ShowLoadingScreen();
      state_ = 2;
      break;
    case 2:
      if (!_Load()) return;
      break;
    case 3:
      if (!_BuildCards()) return;
      break;
    case 4:
      flash_.GotoLabelName(main_slot_, "fl_in", 1);
      state_ = 5;
      break;
    case 5:
      if (!flash_.IsPlayEnd(main_slot_)) break;
      flash_.SetDictionaryText(main_slot_, kDescriptionKey, count_ > 0 ? texts_[0] : kEmpty);
      verdict_timer_ = 0;
      state_ = 6;
      break;
    case 6:
      _PlayCards("fl_in");
      state_ = 7;
      break;
    case 7:
      if (input.any_key) {
        _PlayCards("fl_wait");
        state_ = 8;
      } else if (flash_.IsPlayEnd(card_slots_[0])) {
        state_ = 8;
      }
      break;
    case 8:
      if (!reported_) host_.Report("diagnosis: waiting for cancel");
      reported_ = true;
      if (!input.cancel) break;
      sound_.PlaySe("Q7_SE_004", 1.0f);
      state_ = 9;
      break;
    case 9:
      flash_.GotoLabelName(main_slot_, "fl_out", 1);
      _PlayCards("fl_out");
      flash_.SetDictionaryText(main_slot_, kDescriptionKey, kEmpty);
      state_ = 10;
      break;
    case 10:
      if (!flash_.IsPlayEnd(main_slot_)) break;
      Release();
      state_ = 0;
      host_.Report("diagnosis: closed");
      return;
    default:
      return;
  }
  if (state_ >= 4) _UpdateParts();
}

void VodezaDiagnosis::Release() {
  for (int32_t i = 0; i < kCards; ++i) {
    if (card_slots_[i] >= 0) flash_.Release(card_slots_[i]);
    card_slots_[i] = -1;
    card_states_[i] = 0;
  }
  for (int32_t* slot : {&main_slot_, &chara_slot_}) {
    if (*slot >= 0) flash_.Release(*slot);
    *slot = -1;
  }
  load_states_[0] = load_states_[1] = 0;
}
