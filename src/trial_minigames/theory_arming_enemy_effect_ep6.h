#pragma once
// TheoryArmingEnemyEffectEp6: the flash effect held at a joint of the
// chapter-6 opponent ("flash/trial/t_riron_zel-k_ef.ktc"). Its row
// "EFFECT000" of "theory_enemy_effect_ep6.dat" names the joint, how far in
// front of it (towards the camera's far side) it sits and its scale. Each
// frame while shown it follows the joint; before camera 0 has had a position
// it is not placed. States: 0 idle, 1 loading, 2 creating, 3 ready, 4 shown,
// 7 hiding, 8 released.
#include <cstdint>

class TheoryArmingFlash;
class TheoryArmingOpponentModel;
class TheoryEnemyEffectEp6Table;

class TheoryArmingEnemyEffectEp6 {
 public:
  static constexpr const char* kLibrary = "flash/trial/t_riron_zel-k_ef.ktc";
  static constexpr int32_t kPriority = 102;
  static constexpr int32_t kHideFrames = 30;
  enum State : int32_t { kIdle = 0, kLoading = 1, kCreating = 2, kReady = 3, kShown = 4, kHiding = 7,
                         kReleased = 8 };

  TheoryArmingEnemyEffectEp6(TheoryArmingFlash& flash, TheoryArmingOpponentModel& model)
      : flash_(flash), model_(model) {}
  virtual ~TheoryArmingEnemyEffectEp6();
  TheoryArmingEnemyEffectEp6(const TheoryArmingEnemyEffectEp6&) = delete;
  TheoryArmingEnemyEffectEp6& operator=(const TheoryArmingEnemyEffectEp6&) = delete;

  void SetModelSlot(int32_t slot) { slot_ = slot; }
  // Stage index 5 draws the library on no layer.
  void Load(int32_t stage_index);
  void Update(const TheoryEnemyEffectEp6Table& table);
  bool IsReady() const { return state_ == kReady; }
  void Show();
  // Hidden after 30 frames.
  void Hide();
  void Release();

  int32_t GetState() const { return state_; }
  const float* GetPosition() const { return position_; }
  bool IsVisible() const { return visible_; }

 private:
  TheoryArmingFlash& flash_;
  TheoryArmingOpponentModel& model_;
  int32_t state_ = kIdle;
  int32_t layer_ = 10;
  int32_t library_ = -1;
  int32_t instance_ = -1;
  char joint_[32] = {};
  float offset_ = 0.0f;
  float scale_ = 1.0f;
  float position_[3] = {};
  int32_t hide_countdown_ = 0;
  int32_t slot_ = -1;
  float last_camera_[3] = {};
  bool has_camera_ = false;
  bool visible_ = false;
};
