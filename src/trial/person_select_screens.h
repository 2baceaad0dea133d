#pragma once
// PersonSelectScreens: the seven flash panels of person selection (0 focus
// marker, 1 plate, 2 seat, 3 arrows, 4 question, 5 title, 6 confirmation), in
// the ordinary set or the "kuro" set, run in modes: 1 load, 2 show, 3 timer,
// 4 hide, 5 confirm. A mode is started only while the screens are ready and
// makes them ready again when it is done (the timer never is). Every frame
// the seat plate's dead marks and line follow the seats.
#include <cstdint>
#include <memory>

#include "trial/trial_flash_panel.h"

class PersonSelectWorld;
class TrialHudLink;

class PersonSelectScreens {
 public:
  enum Mode : int32_t { kLoad = 1, kShow = 2, kTimer = 3, kHide = 4, kConfirm = 5 };
  enum Panel : int32_t { kFocus = 0, kPlate = 1, kSeat = 2, kArrow = 3, kQuestion = 4, kTitle = 5, kConfirmation = 6 };
  static constexpr int32_t kPanels = 7;
  static constexpr int32_t kShownPanels = 6;  // all but the confirmation
  static constexpr int32_t kSeats = 16;
  // Adventure text lines of the question's guide, closed and open.
  static constexpr int32_t kGuideClosedLine = 2;
  static constexpr int32_t kGuideOpenLine = 3;

  // The panel files of a set, and whether their names take the language word.
  struct PanelFile {
    const char* ordinary;
    const char* kuro;
    int32_t priority;
    bool with_language;
  };
  static const PanelFile kPanelFiles[kPanels];

  PersonSelectScreens(FlashSlots& flash, PersonSelectWorld& world, TrialHudLink& hud, int32_t kuro_set,
                      const char16_t* question);
  PersonSelectScreens(const PersonSelectScreens&) = delete;
  PersonSelectScreens& operator=(const PersonSelectScreens&) = delete;

  // Only while ready.
  void Start(int32_t mode);
  // Ready at once, whatever runs (the selection leaves in a hurry).
  void ForceReady() { ready_ = 1; }
  void Update();
  void ToggleGuide();
  // direction 1 left, 2 right.
  void CursorMoved(int32_t seat, int32_t character, int32_t direction);

  int32_t IsReady() const { return ready_; }
  int32_t GetMode() const { return mode_; }
  void SetTime(float frames) { time_ = frames; }
  void SetSeat(int32_t seat) { seat_ = seat; }
  int32_t GetSeat() const { return seat_; }
  int32_t IsGuideOpen() const { return guide_open_; }
  const TrialFlashPanel& GetPanel(int32_t i) const { return *panels_[i >= 0 && i < kPanels ? i : 0]; }

 private:
  void _Load();
  void _Show();
  void _Hide();
  void _Confirm();
  void _DeadMarks();
  bool _AllShownReady() const;
  bool _AllShownEnded() const;
  const char* _FileOf(int32_t panel) const;
  const char* _LanguageOf(int32_t panel);

  FlashSlots& flash_;
  PersonSelectWorld& world_;
  TrialHudLink& hud_;
  int32_t ready_ = 1;
  int32_t mode_ = 0;
  int32_t step_ = 0;
  std::unique_ptr<TrialFlashPanel> panels_[kPanels];
  int32_t guide_open_ = 0;
  int32_t kuro_set_;
  float time_ = 0.0f;
  int32_t seat_ = 0;
  const char16_t* question_;
  // What the seat plate shows per seat (-1 not yet told), so that only changes are posted.
  int32_t dead_shown_[kSeats];
  int32_t line_shown_[kSeats];
};
