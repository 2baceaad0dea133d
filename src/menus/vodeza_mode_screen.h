#pragma once
// The screen behind the second story line's menu (game mode 5): its flash
// movie comes in ("fl_in") once loaded and waits ("fl_wait") while the menu
// is up. A package that fails, or does not come within kLoadTimeout frames,
// leaves the screen without a picture: it is ready all the same, so the menu
// never waits for ever.
#include <cstdint>

class VodezaModeScreen {
 public:
  static constexpr const char* kPackage = "flash/vodeza/vodeza_mode.ktc";
  static constexpr int32_t kLoadGroup = 10;
  static constexpr int32_t kLayer = -1;  // full screen, under the loading screen and fades
  static constexpr int32_t kLoadTimeout = 600;

  VodezaModeScreen() = default;
  ~VodezaModeScreen() { ReleaseFlash(); }
  VodezaModeScreen(const VodezaModeScreen&) = delete;
  VodezaModeScreen& operator=(const VodezaModeScreen&) = delete;

  // Starts loading the flash (nothing to load without a flash manager).
  void Start();
  // Once a frame.
  void Update();
  // The flash has come in, or there is none to wait for.
  bool IsReady() const { return stage_ == Stage::kShown; }
  // True when the screen shows no flash (it failed, timed out or was never there).
  bool IsWithoutFlash() const { return slot_ < 0; }
  void ReleaseFlash();

 private:
  enum class Stage { kIdle, kLoading, kComingIn, kShown };
  Stage stage_ = Stage::kIdle;
  int32_t slot_ = -1;
  int32_t frames_ = 0;
};
