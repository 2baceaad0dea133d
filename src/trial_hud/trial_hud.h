#pragma once
// TrialHud: the class trial's heads-up screens, made by the script manager
// with a trial scene. So far it holds the trial message window's text and
// state that the story clears; its parts count as loaded.
#include <cstdint>

#include "adventure/adv_choice_window.h"

class TrialHud {
 public:
  static constexpr int32_t kMessageCapacity = 512;  // UTF-16 units with the terminator
  static constexpr int32_t kNobody = 998;           // the speaker when no one speaks

  // One frame against the player's input, as AdvUiManager::Update: an open
  // choice window takes the presses; else decide (or auto mode) ends the
  // message window's button wait at once (it has no typing of its own yet).
  // What the frame ended comes back through TakeMessageDone and TakeChoicePick.
  void Update();
  void SetAutoMode(int32_t on) { auto_mode_ = on != 0; }
  bool TakeMessageDone();
  bool TakeChoicePick(char (&out)[AdvChoiceWindow::kPickCapacity]) { return choice_window_.TakePick(out); }
  int32_t IsReady() const { return 1; }

  // The trial message window: the text back to empty and the window state.
  void ResetMessageWindow();
  void SetMessageText(const char16_t* text);
  const char16_t* GetMessageText() const { return message_; }
  int32_t GetWindowState() const { return window_state_; }
  // The story's lines in the trial (trial_hud_message.cpp): state only until
  // the trial screens draw them.
  struct MessageView {
    int32_t speaker = kNobody, plate = kNobody, await_button = 0, marker = 0;
    float speed = 0.0f;
    int32_t window[5] = {};  // the last OpenWindow's values
  };
  int32_t SetNamePlate(int32_t speaker, int32_t plate);  // 0: in place
  void SetMessageText(const char16_t* text, float speed);
  void SetAwaitButton(int32_t on) { message_view_.await_button = on != 0 ? 1 : 0; }
  void SetMessageMarker(int32_t show) { message_view_.marker = show != 0 ? 1 : 0; }
  int32_t OpenWindow(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);  // 1: open
  const MessageView& GetMessageView() const { return message_view_; }
  // The trial's choice window: the adventure screens' window, drawn by the
  // trial screens once they exist.
  void ShowChoices(int32_t count, int32_t value, int32_t time, const char16_t* const texts[4]) {
    choice_window_.Show(count, value, time, texts, 0);
  }
  AdvChoiceWindow& GetChoiceWindow() { return choice_window_; }

  // --- The trial message window's labels (trial_hud_window_label.cpp): until
  // the window is drawn a label counts as played at once (nonzero) and the
  // last one is kept.
  int32_t PlayMessageWindowLabel(const char* label);
  const char* GetMessageWindowLabel() const { return window_label_; }
  // --- end of the window labels' block

 private:
  char window_label_[16] = {};
  MessageView message_view_;
  AdvChoiceWindow choice_window_;
  int32_t window_state_ = 0;
  bool auto_mode_ = false;
  bool message_done_ = false;
  char16_t message_[kMessageCapacity] = {};
};

// The debate-preparation screen, opened by the story with a value and stepped
// once per story frame until it has finished. So far it has nothing to show:
// it takes over at its first update and finishes at the next.
class DebatePrepScreen {
 public:
  explicit DebatePrepScreen(int32_t value) : value_(value) {}
  void Update();
  int32_t IsReady() const { return updates_ >= 1 ? 1 : 0; }
  int32_t IsFinished() const { return updates_ >= 2 ? 1 : 0; }
  int32_t GetValue() const { return value_; }

 private:
  int32_t value_;
  int32_t updates_ = 0;
};
