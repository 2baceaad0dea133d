#pragma once
// The game server's small settings beside its views: present interval, clear
// colour, languages and the input options. The window thread owns them; the
// present interval changes only through posted render commands, so a change
// takes effect at the start of a window frame.
#include <cstdint>

class RenderCommandQueue;

// Pad bits of the decide and cancel buttons.
constexpr uint32_t kPadButtonSouth = 0x40;
constexpr uint32_t kPadButtonEast = 0x20;

enum PadKind : int32_t {
  kPadKindUnknown = 0,
  kPadKindGamePad = 1,  // an XInput or other game pad
  kPadKindDualShock4 = 2,
  kPadKindNone = 3,
};

enum PadHelpType : int32_t {
  kPadHelpPad = 0,
  kPadHelpKeyboard = 1,
  kPadHelpKeyboardFrench = 2,
};

class GameServerSettings {
 public:
  // Present interval 1 = every 1/60 s frame, 2 = every second frame.
  int32_t GetPresentInterval() const { return present_interval_; }
  // Window thread, at start-up: tools and benchmarks present unpaced with 0.
  void SetPresentInterval(int32_t interval) { present_interval_ = interval; }
  // Posted: the present interval is saved and set to 2, or the saved one comes
  // back. Movie playback brackets itself with them. False when the post failed.
  bool SetHalfRatePresent(RenderCommandQueue& queue);
  bool RestorePresentInterval(RenderCommandQueue& queue);

  // Bytes, lowest first: red, green, blue, alpha.
  uint32_t GetClearColor() const { return clear_color_; }
  void SetClearColor(uint32_t color) { clear_color_ = color; }

  int32_t GetRegionCode() const { return region_code_; }
  int32_t GetTextLanguage() const { return text_language_; }
  void SetTextLanguage(int32_t language) { text_language_ = language; }

  // 1: decide is the 0x40 button and cancel 0x20; 0: the reverse.
  int32_t GetConfirmCancelSwap() const { return confirm_cancel_swap_; }
  void SetConfirmCancelSwap(int32_t swap) { confirm_cancel_swap_ = swap; }
  uint32_t GetDecideMask() const { return confirm_cancel_swap_ == 1 ? kPadButtonSouth : kPadButtonEast; }
  uint32_t GetCancelMask() const { return confirm_cancel_swap_ == 1 ? kPadButtonEast : kPadButtonSouth; }

  // The input layer reports the pad kind while it is still unknown; nothing
  // else changes it.
  int32_t GetPadKind() const { return pad_kind_; }
  void SetPadKind(int32_t kind) { pad_kind_ = kind; }
  int32_t GetPadHelpType() const { return pad_help_type_; }
  void SetPadHelpType(int32_t type) { pad_help_type_ = type; }

  int32_t GetFxaaSetting() const { return fxaa_setting_; }
  void SetFxaaSetting(int32_t on) { fxaa_setting_ = on; }

 private:
  static void _ApplyHalfRate(void* payload);
  static void _ApplyRestore(void* payload);

  int32_t present_interval_ = 1;
  int32_t saved_present_interval_ = 1;
  uint32_t clear_color_ = 0x80000000u;  // black, alpha 128/255
  int32_t region_code_ = 5;
  int32_t text_language_ = 0;
  int32_t confirm_cancel_swap_ = 1;
  int32_t pad_kind_ = kPadKindUnknown;
  int32_t pad_help_type_ = kPadHelpPad;
  int32_t fxaa_setting_ = 1;
};
