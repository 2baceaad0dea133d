#pragma once
// The argument battle's opponent and its attacks: TheoryArmingEnemy, the
// opponent's flashes, moved by the move patterns the beat rows name (each
// used step interpolates from where the move started), with its break, hit
// reaction, finishing blow and last animation; TheoryArmingSpAttack, the
// cover that bounces over the screen while an attack of pattern 1 is open
// outside fever; TheoryArmingMw, the attack's message window (120 frames).
#include <cstdint>

#include "trial_minigames/theory_arming_flash_set.h"

class TheoryArmingHost;
class TheoryMovePatternTable;
struct TheoryArmingStatus;

class TheoryArmingEnemy {
 public:
  static constexpr int32_t kSteps = 5;
  enum Slot : int32_t { kChara = 0, kEmblem = 1, kBreak = 2, kMarker = 3, kSize = 4 };

  TheoryArmingEnemy(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingEnemy();
  void Load(int32_t stage_index);
  bool IsReady() const { return set_ != nullptr && set_->IsReady(); }
  void Start();
  void Update();
  bool IsIdle();
  // Move `move` ("MOVE%03d"); a move the table lacks leaves the opponent where it is.
  void StartMove(const TheoryMovePatternTable& moves, int32_t move);
  void Break(const TheoryArmingStatus& status);
  void HitReaction(const TheoryArmingStatus& status);
  void FinalBlow();
  void Last();

  float GetX() const { return x_; }
  float GetY() const { return y_; }
  float GetScaleX() const { return scale_x_; }
  int32_t GetStepCount() const { return step_count_; }
  int32_t GetStep() const { return step_; }
  bool IsBusy() const { return busy_ != 0; }

 private:
  struct Step {
    float frames = 0.0f;
    float from_x = 0.0f, from_y = 0.0f, to_x = 0.0f, to_y = 0.0f;
    float from_sx = 1.0f, from_sy = 1.0f, to_sx = 1.0f, to_sy = 1.0f;
  };

  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  TheoryArmingFlashSet::File files_[5] = {};
  char paths_[2][48] = {};
  TheoryArmingFlashSet* set_ = nullptr;
  int32_t stage_index_ = 0;
  float x_ = 0.0f, y_ = 0.0f;
  float scale_x_ = 1.0f, scale_y_ = 1.0f;
  int32_t busy_ = 0;
  int32_t step_ = 0;
  int32_t step_count_ = 0;
  Step steps_[kSteps];
  int32_t step_frame_ = 0;
};

class TheoryArmingSpAttack {
 public:
  TheoryArmingSpAttack(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingSpAttack();
  void Load(int32_t stage_index);
  bool IsReady() const { return set_ != nullptr && set_->IsReady(); }
  void Show();
  void Hide() { visible_ = 0; }
  void Update(const TheoryArmingStatus& status);
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  bool IsVisible() const { return visible_ != 0; }

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  TheoryArmingFlashSet::File file_ = {};
  char path_[48] = {};
  TheoryArmingFlashSet* set_ = nullptr;
  bool shown_ = false;
  float x_ = 600.0f, y_ = 600.0f;
  float vx_ = 1.0f, vy_ = 1.0f;
  int32_t visible_ = 0;
};

class TheoryArmingMw {
 public:
  static constexpr int32_t kHoldFrames = 120;
  TheoryArmingMw(TheoryArmingHost& host, TheoryArmingFlash& flash);
  virtual ~TheoryArmingMw() = default;
  void Load();
  bool IsReady() const { return state_ == 2; }
  void Show(const char16_t* text);
  void Update();
  bool IsIdle() const { return state_ <= 2; }
  const char16_t* GetText() const { return text_; }

 private:
  TheoryArmingHost& host_;
  TheoryArmingFlashSet set_;
  int32_t state_ = 0;
  int32_t shown_frames_ = 0;
  const char16_t* text_ = nullptr;
};
