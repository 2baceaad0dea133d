#pragma once
// BulletPlateList: the rebuttal showdown's truth bullets as swords, up to ten
// in a vertical list. Each sword is 18 sprites (sheath, blade and hilt in on,
// off and effect looks) with the bullet's name on it in a "Sword" font
// sprite; the sheath stretches with the name. The owner (the rebuttal's
// cylinder) writes `state` to run an animation (8 collapse to the chosen
// sword, 12 draw it out and let it fly, 14 hide, 16 fan out, 19 bring the
// swords in one after another) and reads the entries' places back. It reads
// no input. What it draws and loads goes through BulletPlateHost (base:
// nothing loads, nothing is drawn). Logic thread only.
#include <cstdint>

#include "trial_hud/bullet_cylinder_rows.h"

// One sprite of a sword as drawn this frame.
struct BulletPlateSprite {
  float x = 0.0f, y = 0.0f;  // the piece's left edge; pivot (0, 128)
  float width = 128.0f, height = 256.0f;
  float scale_x = 1.0f;
  int32_t priority = 0;
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // alpha is the layer's
  bool visible = false;
};

// A sword's name as drawn this frame.
struct BulletPlateName {
  float x = 0.0f, y = 0.0f;
  float alpha = 1.0f;
  float clip_width = -1.0f;  // -1: not clipped
  int32_t style = 35;        // 34 lit, 35 not
  bool visible = false;
};

class BulletPlateHost {
 public:
  virtual ~BulletPlateHost() = default;
  // The swords' package "flash/trial/ktcpack/t_kotonoha.ktc".
  virtual void RequestPackage(const char* /*name*/) {}
  virtual bool IsPackageLoaded(const char* /*name*/) const { return false; }
  virtual bool IsPackageRequested(const char* /*name*/) const { return false; }
  virtual void ReleasePackage(const char* /*name*/) {}
  // A sprite of image `k` (0-17) of the package, -1 when it cannot be made.
  virtual int32_t CreateSprite(int32_t /*k*/) { return -1; }
  virtual void DrawSprite(int32_t /*sprite*/, const BulletPlateSprite& /*look*/) {}
  virtual void ReleaseSprite(int32_t /*sprite*/) {}
  // The "Sword" font sprite of a name (font 18), its text width; -1 when it
  // cannot be made.
  virtual int32_t CreateNameSprite(const char16_t* /*text*/, float* width) {
    *width = 0.0f;
    return -1;
  }
  virtual void DrawName(int32_t /*sprite*/, const BulletPlateName& /*look*/) {}
  virtual void ReleaseNameSprite(int32_t /*sprite*/) {}
  // Line `line` of the "Kotodama" text table, null when there is none.
  virtual const char16_t* BulletName(int32_t /*line*/) const { return nullptr; }
  virtual void PlaySe(const char* /*cue*/) {}
  // The story's debate menu page, which follows the highlight.
  virtual void SetDebateMenuPage(int32_t /*page*/) {}
};

class BulletPlateList final : public BulletCylinderRows {
 public:
  static constexpr int32_t kEntries = 10;
  static constexpr int32_t kSprites = 18;
  static constexpr uint8_t kHiddenAbove = 255;
  static constexpr uint8_t kHiddenBelow = 9;
  static constexpr const char* kPackage = "flash/trial/ktcpack/t_kotonoha.ktc";

  struct Plate {
    int32_t sprites[kSprites];
    int32_t text = -1;
    int32_t shown = 0;
    float layer_alpha[6] = {};
    float x = 0.0f, y = 0.0f;
    float layer_color[6][4] = {};
    int32_t lit = 0;
    int32_t arrived = 0;
    int32_t bullet_id = -1;
    float kick = 0.0f;
    float angle = 0.0f;
    float dir_x = 1.0f, dir_y = 0.0f;
    float width = 0.0f, target_width = 0.0f;
    float text_width = 0.0f;
    float slide = 0.0f;
    uint8_t from = 0, to = 0;
    int32_t arrival_counter = 0;
    int32_t marked = 0;
  };

  explicit BulletPlateList(BulletPlateHost& host);
  ~BulletPlateList() { Release(); }
  BulletPlateList(const BulletPlateList&) = delete;
  BulletPlateList& operator=(const BulletPlateList&) = delete;

  // The animation command the owner writes (and the list moves on).
  int32_t state = 0;
  // Distance a frame of the chosen sword's slide (the owner's shot speed).
  float slide_speed = 0.0f;

  void Update();
  bool IsReady() const { return state > 1; }
  // Entries outside 0-9 are ignored; an entry that already shows the bullet stays.
  void SetEntry(int32_t index, int32_t bullet_id, int32_t position);
  // Clamped to 0-10; centres the list.
  void SetCount(int32_t n);
  void SetHighlight(int32_t position);
  // Marks the entries that hold the bullet; (x + 300, y) of the marked one,
  // false (out unchanged) when none holds it.
  bool FindBullet(int32_t bullet_id, float* x, float* y);
  // The entry's origin plus its kick, and its angle; false for an empty entry.
  bool GetEntryPoint(int32_t index, float* x, float* y, float* angle) const;
  // The same, false also while its arrival counter is not above 0.
  bool GetEntryPoint(int32_t index, float* x, float* y, float* angle, int32_t* counter) const;
  bool IsArrived(int32_t index) const { return _In(index) && entries_[index].arrived != 0; }
  void ClearArrived(int32_t index) {
    if (_In(index)) entries_[index].arrived = 0;
  }
  void SetLengthPercent(int32_t p) { length_percent_ = p; }
  // The cylinder's rows are the entries: its cursor the highlight, its
  // opening the list's length.
  void SetRow(int32_t row, int32_t bullet, int32_t order) override { SetEntry(row, bullet, order); }
  void SetVisibleCount(int32_t n) override { SetCount(n); }
  void SetCursor(int32_t cursor) override { SetHighlight(cursor); }
  void SetOpenPercent(int32_t percent) override { SetLengthPercent(percent); }
  void ReleaseEntry(int32_t index);
  void ReleaseEntries();
  void Release();

  int32_t GetCount() const { return count_; }
  float GetBaseX() const { return base_x_; }
  float GetBaseY() const { return base_y_; }
  float GetBlinkAlpha() const { return blink_alpha_; }
  bool IsMoving() const { return moving_ != 0; }
  bool IsSliding() const { return sliding_ != 0; }
  int32_t GetLengthPercent() const { return length_percent_; }
  int32_t GetCopyState() const { return copy_state_; }
  void SetCopyState(int32_t s) { copy_state_ = s; }
  const Plate& Entry(int32_t index) const { return entries_[_In(index) ? index : 0]; }

 private:
  static bool _In(int32_t index) { return index >= 0 && index < kEntries; }
  bool _InUse(int32_t i) const { return entries_[i].bullet_id >= 0; }
  void _Place(int32_t i, float x, float y);
  void _Draw(int32_t i);

  BulletPlateHost* host_;
  int32_t textures_ready_ = 0;
  float rotation_ = 0.0f;
  int32_t blink_rising_ = 1;
  float blink_alpha_ = 0.0f;
  float move_progress_ = 1.0f;
  int32_t highlight_ = 0;
  int32_t count_ = 0;
  int32_t sliding_ = 0;
  float slide_time_ = 0.0f;
  Plate entries_[kEntries];
  int32_t moving_ = 0;
  float base_x_ = 0.0f, base_y_ = 0.0f;
  int32_t length_percent_ = 100;
  int32_t copy_state_ = 0;
  int32_t marked_bullet_ = -1;
};
