#pragma once
// RebuttalCylinderHud: the rebuttal showdown's cylinder. The debates'
// cylinder flow (load, bring the bullets in, open, turn, explain, fire,
// close) over a list of swords (BulletPlateList) in place of the bullet
// wheel, with its own nine players; no lie look, no question, no time
// display. The selected value is the bullet under the cursor. Logic thread
// only; the facade steps it once a logic frame.
#include <cstdint>

#include "trial_hud/bullet_cylinder_turn.h"
#include "trial_hud/bullet_plate_list.h"
#include "trial_hud/trial_hud_element.h"
#include "trial_hud/trial_hud_story.h"

class FlashSlots;

class RebuttalCylinderHud final : private BulletCylinderTurn {
 public:
  static constexpr int32_t kPlayers = 9;
  static constexpr int32_t kBullets = BulletPlateList::kEntries;
  static constexpr int32_t kDetailCapacity = 2048;
  enum Player : int32_t { kDetailImage = 0, kCylinder = 1, kGuide = 2, kTime = 3, kDetail = 4, kDetailDebate = 5,
                          kSelect = 6, kLoadEffect = 7, kHint = 8 };
  enum PlayerState : int32_t { kLoaded = 3, kShown = 4, kReleasing = 5 };

  // `plates` draws the swords (the list is made and deleted here).
  RebuttalCylinderHud(FlashSlots& flash, TrialHudStory& story, BulletPlateHost& plates);
  ~RebuttalCylinderHud() override;
  RebuttalCylinderHud(const RebuttalCylinderHud&) = delete;
  RebuttalCylinderHud& operator=(const RebuttalCylinderHud&) = delete;

  // 0 prepare, 1 start the loading effect, 2 show, 3 close after a shot, 4 release.
  void Command(int32_t kind);
  // 0 open the explanation, 1 fire, 2 close the explanation, 3 previous, 4 next.
  void Input(int32_t kind, float speed);
  int32_t GetSelectedValue() const;
  int32_t IsInputReady() const { return input_ready_; }
  void Reopen();
  void Update();
  // The swords' drawer of the lists made from now on (the game's, once the trial scene has one).
  void SetPlateHost(BulletPlateHost& plates) { plates_ = &plates; }

  int32_t GetPhase() const { return phase_; }
  int32_t GetCursor() const { return cursor_; }
  int32_t GetBulletCount() const { return bullet_count_; }
  int32_t GetSlot(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].slot : -1; }
  int32_t GetPlayerState(int32_t p) const { return p >= 0 && p < kPlayers ? players_[p].state : -1; }
  const BulletPlateList* GetList() const { return list_; }
  BulletPlateList* GetList() { return list_; }
  const char16_t* GetDetailText() const { return detail_text_; }

 private:
  void _StepPlayers();
  void _Flow(const TrialHudInput& input);
  void _Loaded();
  void _FlyIn(const TrialHudInput& input);
  void _Play(int32_t p, const char* label);
  void _Active(int32_t p, int32_t on);
  BulletCylinderRows* _Rows() override { return list_; }
  void _FanRows() override;
  void _CloseRows() override;
  void _Fire(float speed) override;
  void _Texts() override;
  void _Dictionary(int32_t p, const char* key, const char16_t* text);
  void _ReleaseFlow();
  int32_t _BulletAtCursor() const;

  FlashSlots* flash_;
  BulletPlateHost* plates_;
  TrialHudElement players_[kPlayers];
  BulletPlateList* list_ = nullptr;
  int32_t bullet_ids_[kBullets] = {};
  int32_t start_request_ = 0;
  char16_t detail_text_[kDetailCapacity] = {};
};
