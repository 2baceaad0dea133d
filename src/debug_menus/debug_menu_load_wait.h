#pragma once
// The debug menus' wait for something they load (a flash package, a resident
// set). A wait ends after kDebugMenuLoadTimeout frames at the latest: what
// failed or never came becomes a message on screen, and the developer chooses
// between going on without it (decide) and a way back (cancel). No debug menu
// waits for a load without limit.
#include <cstddef>
#include <cstdint>

#include "debug_menus/debug_menu_input.h"

// The mode resident set as the debug menus wait for it. The defaults: a set
// that is always ready.
class DebugModeResidentServices {
 public:
  virtual ~DebugModeResidentServices() = default;
  virtual bool IsModeResidentReady() { return true; }
  virtual bool IsModeResidentFailed() { return false; }
  virtual void UpdateModeResident() {}
};

// Ten seconds of logic frames.
inline constexpr int32_t kDebugMenuLoadTimeout = 600;

class DebugMenuLoadWait {
 public:
  static constexpr size_t kMessageSize = 160;
  enum class Status { kWaiting, kReady, kFailed };
  enum class Choice { kNone, kGoOn, kBack };

  // `menu` prefixes the log lines ("debug title"); `back` names where cancel
  // goes ("the title").
  DebugMenuLoadWait(const char* menu, const char* back) : menu_(menu), back_(back) {}

  // Starts counting the frames of a new wait.
  void Begin() { frames_ = 0; }
  // One frame of the wait for `what` ("the mode resident set"): ready, or
  // failed (it failed, or the time is up; the message is set), or still waiting.
  Status Poll(bool ready, bool failed, const char* what);
  // One frame of the wait for the mode resident set; once it is ready it is
  // also taken into use (UpdateModeResident).
  Status PollModeResident(DebugModeResidentServices& resident);
  // One frame of a wait that needs no message: true once the time is up.
  bool TimedOut() { return ++frames_ >= kDebugMenuLoadTimeout; }
  // Sets the message for `what` (a whole clause: "the title flash could not be loaded") and logs it.
  void Fail(const char* what);

  // While failed: decide goes on, cancel goes back; either clears the message.
  Choice Choose(const DebugMenuInput& input);
  bool failed() const { return message_[0] != '\0'; }
  const char* message() const { return message_; }
  void Clear() { message_[0] = '\0'; }

 private:
  const char* menu_;
  const char* back_;
  int32_t frames_ = 0;
  char message_[kMessageSize] = {};
};
