#pragma once
// VodezaTitleScreen: the date mode's title. Music, the title's intro (any
// button skips it), then a menu of new date, continue (with a saved date)
// and back; a new date over a saved one and a date saved by a newer game
// ask the confirmation window first. It fades out and answers 1 (new
// date), 2 (continue) or 3 (back to the title sequence).
#include <cstdint>

class FlashSlots;
class VodezaTitleHost;
class VodezaWindow;
struct VodezaInput;

class VodezaTitleScreen {
 public:
  enum Answer : int32_t { kRunning = 0, kNewDate = 1, kContinue = 2, kBack = 3 };
  static constexpr int32_t kLoadGroup = 9;
  static constexpr int32_t kConfirmNewLine = 14;  // "Menu": start over the saved date?
  static constexpr int32_t kTooNewLine = 203;     // "Menu": saved by a newer game

  VodezaTitleScreen(FlashSlots& flash, VodezaTitleHost& host, VodezaWindow& window)
      : flash_(flash), host_(host), window_(window) {}
  ~VodezaTitleScreen() { Release(); }
  VodezaTitleScreen(const VodezaTitleScreen&) = delete;
  VodezaTitleScreen& operator=(const VodezaTitleScreen&) = delete;

  void Start() { state_ = 1; }
  // 0 while running; the answer in the frame it finishes.
  int32_t Update(const VodezaInput& input);
  void Release();

  int32_t state() const { return state_; }
  int32_t cursor() const { return cursor_; }

 private:
  enum Slot : int32_t { kTitle = 0, kMenu = 1 };
  bool _Load();
  void _Input(const VodezaInput& input);
  void _PlayMenu(const char* with_date, const char* without);
  void _PlayCursor();
  int32_t _Entries() const { return has_continue_ != 0 ? 3 : 2; }

  FlashSlots& flash_;
  VodezaTitleHost& host_;
  VodezaWindow& window_;
  int32_t state_ = 0;
  int32_t slots_[2] = {-1, -1};
  int32_t load_states_[2] = {};
  int32_t answer_ = kBack;
  int32_t cursor_ = 0;
  int32_t has_continue_ = 0;
};
