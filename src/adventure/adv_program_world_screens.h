#pragma once
// AdvProgramWorldScreens: the program world's screens as the adventure
// facade of kind 2 runs them: the message window (a speaker, a line, its
// button wait), the choice window of two to four texts and the screen
// dressing's three displays (0 the music display, 1 the frame, 2 the zoom).
// The screens live with the class trial's heads-up screens; the story hands
// the facade the ones it made. The base has no screens: nothing is loading,
// nothing is shown, a choice cannot open.
#include <cstdint>

class AdvProgramWorldScreens {
 public:
  virtual ~AdvProgramWorldScreens() = default;
  // Every screen has loaded.
  virtual bool IsReady() const { return true; }
  virtual void Update() {}
  // Plays a label on the window ("fl_in" opens it, "fl_out" closes it): 0
  // while its plate is still loading (ask again), else 1.
  virtual int32_t PlayWindowLabel(const char* /*label*/) { return 1; }
  // 1 while the speaker's plate is busy (ask again), else 0.
  virtual int32_t SetSpeaker(int32_t /*name*/, int32_t /*icon*/, int32_t /*variant*/) { return 0; }
  virtual void SetText(const char16_t* /*line*/, float /*speed*/) {}
  virtual void ClearText() {}
  virtual void SetPageMarkEnabled(int32_t /*on*/) {}
  virtual void SetWaitRequested(int32_t /*on*/) {}
  // 1 closed, 2 revealing, 3 line complete, 4 advancing, 5 closing.
  virtual int32_t GetWindowState() const { return 1; }
  virtual bool IsRevealDone() const { return true; }
  virtual const char16_t* GetText() const { return u""; }
  // 1 once opened; the pick goes to the story by the screens themselves.
  virtual int32_t OpenChoice(int32_t /*count*/, int32_t /*time*/, const char16_t* const /*texts*/[4]) { return 0; }
  virtual bool IsChoosing() const { return false; }
  virtual void PlayDisplayLabel(int32_t /*display*/, const char* /*label*/) {}
};
