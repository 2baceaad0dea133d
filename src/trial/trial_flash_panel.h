#pragma once
// TrialFlashPanel: one flash package of the trial's selection screens (person
// selection's seven panels, spot selection's screens), held in a slot of the
// flash players. Load names it ("flash/trial/<name>[_<LANGUAGE>].ktc"),
// Update loads it in group 6 and gives it its priority, and the panel is then
// ready for labels. A panel whose package cannot be had is ready with no slot
// (logged): its labels count as played at once, so no screen waits on it.
//
// The panel specials of the selection screens: the question text and its
// guide line, the seat plate's pictures, the title's pictures, and the 3D
// focus marker over a character that keeps turning.
//
// The panels play on the flash slots their owner hands in. Logic thread
// only; the flash manager posts to the window thread.
#include <cstdint>

class FlashSlots;

class TrialFlashPanel {
 public:
  enum State : int32_t { kIdle = 0, kLoading = 1, kReady = 2 };
  static constexpr int32_t kPathSize = 64;
  static constexpr int32_t kLoadGroup = 6;
  static constexpr float kFocusStartAngle = 17.0f;
  static constexpr float kFocusPitch = 62.0f;
  static constexpr float kFocusScale = 0.2f;
  static constexpr float kFocusHeightFactor = 1.3f;

  explicit TrialFlashPanel(FlashSlots& flash) : flash_(&flash) {}
  ~TrialFlashPanel() { Release(); }
  TrialFlashPanel(const TrialFlashPanel&) = delete;
  TrialFlashPanel& operator=(const TrialFlashPanel&) = delete;

  // Only while idle: "flash/trial/<name>_<language>.ktc", or without a
  // language word (null) "flash/trial/<name>.ktc".
  void Load(const char* name, int32_t priority, const char* language);
  // Once a frame: the load; a ready focus marker turns by a degree.
  void Update();
  bool IsReady() const { return state_ == kReady; }
  // Labels and the priority, once ready.
  void GotoLabel(uint32_t label_hash, int32_t play);
  void SetPriority(int32_t priority);
  // True when the played label has stopped (at once without a package).
  bool IsPlayEnd() const;
  // Gives the slot back, whatever its state.
  void Release();
  // A child's visibility, once ready.
  void SetChildVisible(const char* name, int32_t visible);

  // ---- The question panel: the text (kept, it must outlive the panel) and
  // the guide line, Adventure line 2 while closed and 3 while open.
  void SetQuestion(const char16_t* question, const char16_t* guide_closed);
  void SetGuide(int32_t open, const char16_t* guide_line);
  int32_t IsGuideOpen() const { return guide_open_; }
  // ---- The seat plate: texture 0 shows entry `seat` of the list and
  // texture 23 entry character + 23; entries outside the list are skipped.
  void SetSeat(int32_t seat, int32_t character);
  int32_t GetSeat() const { return seat_; }
  // ---- The title: unless mode 2, texture 15 shows entry 17 (15 in mode 0);
  // for a chapter save number n of 1-6, texture 10 shows entry 15 - n.
  void SetTitleArt(int32_t mode, int32_t chapter_save_number);
  // ---- The focus marker: drawn in 3D, layer 0, at a fifth of its size.
  void Set3D();
  // Over the character: (x, 1.3 x height, z), the character's scale x 0.2.
  void PlaceAt(const float position[3], float height, float scale);
  float GetFocusAngle() const { return angle_; }

  int32_t GetState() const { return state_; }
  int32_t GetSlot() const { return slot_; }
  const char* GetPath() const { return path_; }

 private:
  bool _Has() const { return state_ == kReady && slot_ >= 0; }
  void _SetItem(int32_t index, int32_t item);

  FlashSlots* flash_;
  int32_t state_ = kIdle;
  int32_t step_ = 0;
  int32_t priority_ = 0;
  char path_[kPathSize] = {};
  int32_t slot_ = -1;
  // Specials.
  float angle_ = kFocusStartAngle;
  bool turning_ = false;
  int32_t guide_open_ = 0;
  const char16_t* question_ = nullptr;
  int32_t seat_ = 0;
};
