#pragma once
// The menu window: the framed window that the menus open over the game. Made
// once during start-up (before the logic thread runs), reset to idle, then
// updated once per logic frame from WaitNextFrame.
//
// Its message form is the common yes/no question (OpenMessage): the question
// and the two answers drawn as a text panel, the cursor first on "No" (a
// question asked before something is given up), moved with up, down, left
// and right, answered with decide; cancel answers no. IsOpen holds until it
// is answered; GetResult is then 1 for yes and 0 for no. Each question and
// answer is reported to scripted input ("menu window: ..." lines).
#include <cstdint>
#include <memory>

class LogicFrameService;
class MenuTextPanel;

// The player's input of one frame, as the question reads it.
struct MenuWindowInput {
  bool up = false, down = false, left = false, right = false;
  bool decide = false, cancel = false;
  // The mouse moved this frame, to this point of the screen: the answer
  // under it takes the cursor.
  bool pointed = false;
  int32_t point_x = 0, point_y = 0;
};

class MenuWindow {
 public:
  enum State : int32_t {
    kIdle = 0,     // closed: the update does nothing
    kMessage = 1,  // the question waits for its answer
  };
  static constexpr int32_t kYes = 1, kNo = 0;
  static constexpr int32_t kTextCapacity = 256;  // UTF-16 units with the terminator

  // The singleton: Create makes it unless it exists; GetInstance is null before.
  static MenuWindow* Create();
  static MenuWindow* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();
  // The update as a slot of the logic frame, when the object exists.
  static LogicFrameService& FrameService();

  // Back to the idle state.
  void ResetToIdle();
  // Per logic frame: the pad's input (nothing while idle).
  void Update();
  // The step of one frame with the input given.
  void Update(const MenuWindowInput& input);

  // Opens the question (kind 1 and one button row are all the game asks
  // for; the number and flag ride along). The text is copied; a question
  // already open is left as it is.
  void OpenMessage(int32_t kind, int32_t buttons, const char16_t* text, int32_t number, int32_t flag);
  bool IsOpen() const { return state_ != kIdle; }
  // The last answer: 1 yes, 0 no; -1 before any.
  int32_t GetResult() const { return result_; }
  int32_t GetCursor() const { return cursor_; }
  const char16_t* GetText() const { return text_; }
  int32_t GetState() const { return state_; }

 private:
  MenuWindow();
  ~MenuWindow();
  void _Show();
  void _Close(int32_t answer);

  int32_t state_ = kIdle;
  int32_t cursor_ = kNo;
  int32_t result_ = -1;
  char16_t text_[kTextCapacity] = {};
  std::unique_ptr<MenuTextPanel> panel_;
};
