#pragma once
// VodezaDiagnosis: the closing screen of a date. Fifteen character cards
// with up to ten hearts each (bond hearts from the character's counter,
// point hearts from its points), an introduction line and then a verdict
// picked by the total of hearts; the player closes it with cancel.
#include <cstdint>

#include "adventure/vodeza_host.h"

class AdvUiSound;
class FlashSlots;

class VodezaDiagnosis {
 public:
  static constexpr int32_t kCards = VodezaHost::kDiagnosisCards;
  // The cards have labels and heart parts for ten hearts: more are shown as ten.
  static constexpr int32_t kMaxHearts = 10;
  static constexpr int32_t kPointsPerHeart = 20;
  static constexpr int32_t kVerdictDelay = 120;
  static constexpr int32_t kLoadGroup = 9;

  VodezaDiagnosis(FlashSlots& flash, VodezaHost& host, AdvUiSound& sound) : flash_(flash), host_(host), sound_(sound) {
    for (int32_t& slot : card_slots_) slot = -1;
  }
  ~VodezaDiagnosis() { Release(); }
  VodezaDiagnosis(const VodezaDiagnosis&) = delete;
  VodezaDiagnosis& operator=(const VodezaDiagnosis&) = delete;

  // `texts` (entry 0 the introduction, the rest verdicts) must outlive the screen's run.
  void Start(const char16_t* const* texts, int32_t count);
  bool IsClosed() const { return state_ == 0; }
  void Update(const VodezaInput& input);
  void Release();

  int32_t state() const { return state_; }
  int32_t total() const { return total_; }
  int32_t GetHearts(int32_t card) const;

 private:
  void _ComputeHearts();
  bool _Load();
  bool _BuildCards();
  void _PlayCards(const char* prefix);
  void _UpdateParts();
  void _Fail(const char* what);

  FlashSlots& flash_;
  VodezaHost& host_;
  AdvUiSound& sound_;
  int32_t main_slot_ = -1;
  int32_t chara_slot_ = -1;
  int32_t load_states_[2] = {};
  int32_t card_slots_[kCards] = {};
  int32_t card_states_[kCards] = {};
  int32_t state_ = 0;
  const char16_t* const* texts_ = nullptr;
  int32_t count_ = 0;
  int32_t bond_hearts_[kCards] = {};
  int32_t point_hearts_[kCards] = {};
  int32_t total_ = 0;
  int32_t verdict_timer_ = 0;
  bool reported_ = false;
};
