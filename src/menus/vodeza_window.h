#pragma once
// VodezaWindow: the date mode's confirmation window ("vodeza_window.ktc"): a
// message with OK (kind 0) or a yes / no question with yes (1) or no (2)
// first. Answers 1 (yes, OK) or 2 (no, cancel), then waits ready again.
// A package that cannot load leaves it failed, so its owner never waits on it.
#include <cstdint>

class FlashSlots;
class VodezaTitleHost;
struct VodezaInput;

class VodezaWindow {
 public:
  static constexpr const char* kPackage = "flash/vodeza/vodeza_window.ktc";
  static constexpr int32_t kLoadGroup = 9;
  static constexpr int32_t kPriority = 20;  // over the title screen's menu
  enum Kind : int32_t { kMessage = 0, kYesFirst = 1, kNoFirst = 2 };

  VodezaWindow(FlashSlots& flash, VodezaTitleHost& host) : flash_(flash), host_(host) {}
  ~VodezaWindow() { Close(); }
  VodezaWindow(const VodezaWindow&) = delete;
  VodezaWindow& operator=(const VodezaWindow&) = delete;

  void Load();
  // Opens the window on the text (kept until the window closes).
  void Open(int32_t kind, const char16_t* text);
  void Update(const VodezaInput& input);
  void Close();

  bool IsReady() const { return state_ == 5; }
  bool IsBusy() const { return state_ != 5; }
  bool IsFailed() const { return failed_; }
  // 1 yes or OK, 2 no or cancelled.
  int32_t GetResult() const { return answer_; }
  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }

 private:
  void _PlayCursor();

  FlashSlots& flash_;
  VodezaTitleHost& host_;
  int32_t slot_ = -1;
  int32_t state_ = 0;  // 0 none, 4 loading, 5 ready, 6 opening, 7 answering, 8 closing
  int32_t kind_ = 0;
  int32_t cursor_ = 0;  // 0 yes / OK, 1 no
  int32_t answer_ = 0;
  bool failed_ = false;
};
