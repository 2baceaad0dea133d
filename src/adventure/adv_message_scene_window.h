#pragma once
// AdvMessageSceneWindow: the message window of the plain message scenes
// (facade kind 3, the story's scene mode 5), scenes that only show dialogue.
// It types, waits and advances as AdvMessageWindow does, with the event
// window only and a few differences: the fast type starts after 30 auto
// frames, a press always sounds, menus alone hold the wait, and auto mode is
// the player's saved option (read when the story is linked, stored on every
// toggle). With the story's window style 2 a button wait shows no window:
// the page icon plays "fl_in" alone, a press plays "fl_ok", and the wait
// ends when that has played.
//
// Window states: 1 closed, 2 typing, 3 waiting, 4 advancing, 5 closing. A
// line given to a closed window opens it, as in the adventure scenes.
//
// Its packages: the event window, the name plate and the page icon (by the
// language's upper-case word), and the name pictures (by its lower-case
// word). Without the flash manager (tests, tools) it keeps its state alone
// and every label counts as played at once; an event window that can never
// load ends the story rather than hold it.
#include <cstdint>

#include "adventure/adv_flash_screen.h"
#include "adventure/adv_input.h"
#include "adventure/adv_message_layout.h"
#include "adventure/adv_message_story.h"
#include "adventure/adv_message_text.h"
#include "adventure/adv_name_plate.h"

class AdvMessageSceneWindow : private AdvMessageTypingHost {
 public:
  // The parts as the story addresses them; a window style (0-2) names the
  // part whose load PlayLabel waits for.
  enum Part : int32_t { kEvent = 0, kPlate = 1, kPageIcon = 2, kParts = 3 };
  enum State : int32_t { kClosed = 1, kTyping = 2, kWaiting = 3, kAdvancing = 4, kClosing = 5 };
  // The page icon's prompt of window style 2: none, shown, pressed.
  enum Prompt : int32_t { kPromptNone = 0, kPromptShown = 8, kPromptPressed = 9 };
  static constexpr int32_t kHoldFrames = AdvMessageTyping::kHoldFrames;
  static constexpr int32_t kFastTypeAutoFrames = 30;
  static constexpr int32_t kAutoMinimumWait = AdvMessageTyping::kAutoMinimumWait;
  static constexpr int32_t kFirstStyle = 2;
  static constexpr float kWholeLineSpeed = AdvMessageTyping::kWholeLineSpeed;

  AdvMessageSceneWindow();
  ~AdvMessageSceneWindow();
  AdvMessageSceneWindow(const AdvMessageSceneWindow&) = delete;
  AdvMessageSceneWindow& operator=(const AdvMessageSceneWindow&) = delete;

  // The story's side and the sound (null: the do-nothing answers); both must
  // outlive the window. The story's auto mode takes the saved option here.
  void SetServices(AdvMessageStory* story, AdvMessageSound* sound);

  // --- The story's calls (as AdvMessageWindow's)
  int32_t SetSpeaker(int32_t plate, int32_t speaker, int32_t third = 0);
  void SetMessageText(const char16_t* text, float speed);
  void ClearText();
  void ShowPageIcon(int32_t flag);
  void SetWaitButton(int32_t flag) { typing_.SetWaitButton(flag); }
  // 0 while the part of the story's window style is still loading (ask
  // again next frame), else 1.
  int32_t PlayLabel(int32_t part, const char* name);
  void Update(const AdvInput& input, bool auto_mode);
  void Release();
  // True once after a line (or the page icon's prompt) was advanced.
  bool TakeMessageDone() { return typing_.TakeDone(); }

  // --- Queries
  int32_t GetWindowState() const { return typing_.GetState(); }
  bool IsOpen() const { return typing_.GetState() != kClosed; }
  bool IsWaiting() const { return typing_.GetState() == kWaiting; }
  bool IsComplete() const { return typing_.text().IsComplete(); }
  const char16_t* GetText() const { return typing_.text().GetLine(); }
  float GetSpeed() const { return typing_.GetSpeed(); }
  const char16_t* GetDictionaryText() const { return typing_.GetComposed(); }
  int32_t GetTypedUnits() const { return typing_.text().GetTypedUnits(); }
  int32_t GetWindowStyle() const { return window_style_; }
  int32_t GetPrompt() const { return prompt_; }
  int32_t GetAutoWait() const { return typing_.GetAutoWait(); }
  int32_t GetDecideHeldFrames() const { return typing_.GetDecideHeld(); }
  int32_t IsAwaitingButton() const { return typing_.GetWaitButton(); }
  int32_t IsWindowShown() const { return window_shown_; }
  bool IsAllLoaded() const;
  const AdvFlashScreen& GetFlash(int32_t part) const { return screens_[part >= 0 && part < kParts ? part : 0]; }
  const AdvNamePlate& GetNamePlate() const { return plate_; }
  // Where the plate and the page icon stand over the event window, and
  // whether the plate is drawn (AdvMessageLayout).
  const AdvMessageLayout& GetLayout() const { return layout_; }

 private:
  // The typing machine's questions (adv_message_text.h).
  bool PostText(const char16_t* text) override;
  void OnAutoToggled(bool on, bool typing) override;
  void OnLineWaits(bool auto_mode) override;
  void OnAdvance(bool auto_mode) override;

  static AdvMessageTypingRules _Rules();
  AdvNamePlate::Scene _PlateScene();
  bool _Loaded(int32_t part) const;
  void _Play(int32_t part, const char* name);
  void _LoadScreens(const AdvInput& input);
  void _StepPrompt(const AdvInput& input);
  void _PlaceParts();

  AdvMessageStory default_story_;
  AdvGameMessageSound default_sound_;
  AdvMessageStory* story_ = &default_story_;
  AdvMessageSound* sound_ = &default_sound_;

  char paths_[kParts][64] = {};
  AdvFlashScreen screens_[kParts];
  int32_t active_[kParts] = {-1, -1, -1};
  AdvMessageLayout layout_;
  int32_t plate_visible_ = -1;  // last visibility given to the loaded plate
  AdvNamePlate plate_;
  AdvMessageTyping typing_{*this, _Rules()};

  bool failed_ = false;
  int32_t window_style_ = kFirstStyle;
  int32_t prompt_ = kPromptNone;
  int32_t window_shown_ = 0;
};

// AdvMessageSceneUi: what facade kind 3 holds, the one window, stepped each
// frame.
class AdvMessageSceneUi {
 public:
  AdvMessageSceneWindow& window() { return window_; }
  const AdvMessageSceneWindow& window() const { return window_; }
  void Update(const AdvInput& input, bool auto_mode) { window_.Update(input, auto_mode); }

 private:
  AdvMessageSceneWindow window_;
};
