#pragma once
// TruthBulletList: the player's truth bullets as a column of up to ten
// plates ("the wheel"): each a three-layer bullet frame with the bullet's
// name in the colours of the colour mode. It scrolls by a row, blinks the
// highlighted row, fans the rows out, flies them in one after another and
// fires the selected plate off the screen. The cylinder HUD owns it, fills
// its rows and moves it between its states; it draws through TruthBulletDraw.
#include <cstdint>

#include "trial_hud/bullet_cylinder_rows.h"
#include "trial_hud/trial_hud_story.h"

// One plate as drawn this frame.
struct TruthBulletPlate {
  int32_t bullet = -1;
  const char16_t* name = nullptr;  // from the "Kotodama" (or "KotodamaUso") table
  bool visible = false, highlighted = false, pop = false;
  float x = 0.0f, y = 0.0f, angle = 0.0f;  // after the offset along the angle
  float length = 0.0f, full_length = 0.0f;  // the middle part's stretch
  float colours[3][4] = {};                 // base, bullet, glow
  float alpha[3] = {};
  int32_t name_style = 0;
};

// What the list draws with: the game's are 2D sprites and font sprites. The
// base draws nothing; a name is 200 units wide.
class TruthBulletDraw {
 public:
  virtual ~TruthBulletDraw() = default;
  virtual float NameWidth(const char16_t* /*name*/) const { return 200.0f; }
  virtual void DrawPlate(int32_t /*row*/, const TruthBulletPlate& /*plate*/) {}
  virtual void ReleasePlate(int32_t /*row*/) {}
};

class TruthBulletList final : public BulletCylinderRows {
 public:
  static constexpr int32_t kRows = 10;
  static constexpr int32_t kPopRow = 9;
  static constexpr const char* kPackage = "flash/trial/ktcpack/trial_bullet.ktc";
  // The states the owner moves the list between.
  enum State : int32_t {
    kUnloaded = 0, kLoading = 1, kIdle = 2, kColumn = 3, kColumnShown = 4, kScrollUp = 5, kScrollDown = 6,
    kHide = 7, kClosed = 8, kFire = 12, kFiring = 13, kShotHidden = 14, kHidden = 15, kFan = 16, kFanned = 17,
    kFlyIn = 19, kFlying = 20,
  };

  TruthBulletList(TrialHudStory& story, TruthBulletDraw& draw);
  ~TruthBulletList() { Unload(); }
  TruthBulletList(const TruthBulletList&) = delete;
  TruthBulletList& operator=(const TruthBulletList&) = delete;

  void Unload();
  bool IsReady() const { return state_ >= kIdle; }
  void Update();
  // Row 0-9 holds the bullet; order -1 or 9 scroll the column by a row.
  // Rows, orders and negative ids outside their ranges are ignored.
  void SetRow(int32_t row, int32_t bullet, int32_t order) override;
  void ClearRows();
  void ClearRow(int32_t row);
  void FinishScroll();
  // 0-10 rows; other counts are ignored.
  void SetVisibleCount(int32_t n) override;
  // -1 highlights every row; other values outside the rows are ignored.
  void SetCursor(int32_t cursor) override;
  void SetLieMode(int32_t on);
  void SetOpenPercent(int32_t p) override { open_percent_ = p; }
  bool IsRowArrived(int32_t row) const { return _In(row) && rows_[row].arrived; }
  void SetRowArrived(int32_t row, bool value) {
    if (_In(row)) rows_[row].arrived = value;
  }
  // The row's plate position and angle; false for an empty row.
  bool GetRowPosition(int32_t row, float out[3]) const;
  // As GetRowPosition once the row's fly-in has begun; its fly counter (0 before).
  int32_t GetFlyPosition(int32_t row, float out[3]) const;
  bool GetHintPosition(int32_t bullet, float out[2]);

  // What the owner writes: the state, the colour mode (0-3) and the shot's speed.
  void SetState(int32_t state) { state_ = state; }
  void SetColourMode(int32_t mode) { colour_mode_ = mode >= 0 && mode <= 3 ? mode : 0; }
  void SetShotSpeed(float speed) { shot_speed_ = speed; }

  int32_t GetState() const { return state_; }
  int32_t GetBullet(int32_t row) const { return _In(row) ? rows_[row].bullet : -1; }
  int32_t GetOrder(int32_t row) const { return _In(row) ? rows_[row].order : -1; }
  int32_t GetVisibleCount() const { return visible_count_; }
  int32_t GetCursor() const { return cursor_; }
  bool IsScrolling() const { return scrolling_; }
  int32_t GetOpenPercent() const { return open_percent_; }
  const TruthBulletPlate& GetPlate(int32_t row) const { return plates_[_In(row) ? row : 0]; }

 private:
  struct Row {
    int32_t bullet = -1;
    const char16_t* name = nullptr;
    bool visible = false, highlighted = false, arrived = false, pop = false, hint = false;
    float x = 0, y = 0, distance = 0, angle = 0;
    float full_length = 0, length = 0;
    int32_t order = 0, next_order = 0;  // 255 one above the top, 9 one below the bottom
    int32_t fly = 0;
  };
  static bool _In(int32_t row) { return row >= 0 && row < kRows; }
  void _Name(int32_t row, bool lie);
  void _Draw(int32_t row);
  void _Pop();
  // The rows fanned out down and to the right (the fly-in's starting far out).
  void _Tilt(float step_x, float x0, float y0, bool fly);
  static int32_t _Signed(int32_t order) { return order == 255 ? -1 : order; }

  TrialHudStory* story_;
  TruthBulletDraw* draw_;
  int32_t state_ = kUnloaded;
  int32_t colour_mode_ = 0;
  float shot_speed_ = 0.0f;
  float list_angle_ = -5.0f;
  int32_t blink_dir_ = 1;
  float blink_ = 0.0f;
  float scroll_progress_ = 1.0f;
  int32_t cursor_ = 0;
  int32_t visible_count_ = 0;
  bool shot_active_ = false;
  float shot_glow_ = 0.0f;
  Row rows_[kRows];
  TruthBulletPlate plates_[kRows];
  float scroll_x_ = 0, scroll_y_ = 0;
  int32_t scroll_counter_ = 0;
  bool scrolling_ = false;
  float layout_x_ = 0, layout_y_ = 0;
  int32_t lie_ = 0;
  int32_t open_percent_ = 100;
  int32_t pop_ = 0;
  int32_t hint_bullet_ = -1;
  bool requested_ = false;
};
