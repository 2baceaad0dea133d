#pragma once
// The debate preparation screen's two inputs: its menu of four items (skills,
// handbook, difficulty, begin) and the yes/no question begin asks. Up and
// down move through the menu and wrap round only on a fresh press (a held
// direction stops at the ends); decide picks; on the question left and right
// switch, decide answers and cancel goes back to the menu on begin. What it
// plays goes to the screen's players through `DebatePrepPlayers`.
#include <cstdint>

// The screen's players and sounds, as the menu drives them.
class DebatePrepPlayers {
 public:
  enum Player : int32_t { kBackground = 0, kMenu = 1, kTitle = 2, kExplanation = 3, kWindow = 4, kChoices = 5,
                          kBlack = 6 };
  virtual ~DebatePrepPlayers() = default;
  virtual void Play(int32_t /*player*/, const char* /*label*/) {}
  // The title's label: the plain one in Japanese, its "_lang" twin otherwise.
  virtual void PlayTitle(const char* /*label*/) {}
  virtual void PlaySe(const char* /*cue*/) {}
  // The current trial's results cleared (a first briefing's begin).
  virtual void ClearTrialResults() {}
};

struct DebatePrepInput {
  bool up = false, down = false;                  // with key repeat and the wheel
  bool up_pressed = false, down_pressed = false;  // this frame only
  bool left = false, right = false;               // presses, wheel included
  bool decide = false, cancel = false;
};

class DebatePrepMenu {
 public:
  enum Item : int32_t { kSkills = 0, kHandbook = 1, kDifficulty = 2, kBegin = 3 };
  // The screen's states the inputs lead to.
  enum State : int32_t { kMenuInput = 6, kItemChosen = 7, kConfirmComing = 11, kConfirmInput = 12, kBeginning = 13,
                         kRebriefed = 16 };

  explicit DebatePrepMenu(DebatePrepPlayers& players) : players_(&players) {}

  // Back to the first item and not started (the screen's start).
  void Reset() {
    menu_cursor_ = kSkills;
    confirm_cursor_ = 0;
    started_ = false;
  }
  // One frame of menu input; returns the state the screen goes on in.
  int32_t MenuInput(const DebatePrepInput& input);
  // One frame of the question's input; returns the state the screen goes on in.
  int32_t ConfirmInput(const DebatePrepInput& input, bool rebriefing);
  // The menu's waiting label of the item under the cursor.
  static const char* WaitLabel(int32_t item);

  int32_t GetMenuCursor() const { return menu_cursor_; }
  int32_t GetConfirmCursor() const { return confirm_cursor_; }
  bool IsStarted() const { return started_; }

 private:
  DebatePrepPlayers* players_;
  int32_t menu_cursor_ = kSkills;
  int32_t confirm_cursor_ = 0;
  bool started_ = false;
};
