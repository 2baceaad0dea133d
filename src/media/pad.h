#pragma once
// One game pad, reading one of the pad server's four device records. Each
// update turns the record's raw reading into the 25-bit button mask (sticks
// and triggers add their direction and L2 / R2 bits), processed axes and the
// frame's words: held, trigger (pressed this frame), release, repeat (a new
// press at once, then the whole held mask after the repeat delay and every
// interval while it stays unchanged), and a held-frames counter per button.
// Until a device feeds it, it stays disconnected with every button up and
// every axis at rest. All of it is read and written on the logic thread.
#include <cstdint>

namespace platform {
struct PadPoll;
}

constexpr int32_t kKtPadCount = 4;
constexpr int32_t kKtPadAxisCount = 8;
constexpr int32_t kKtPadButtonCount = 25;

// Axes (GetAxis): sticks -1..1 (x to the right, y downwards), triggers 0..1,
// stick magnitudes 0..1.
enum : int32_t {
  kKtPadAxisLeftX = 0,
  kKtPadAxisLeftY = 1,
  kKtPadAxisRightX = 2,
  kKtPadAxisRightY = 3,
  kKtPadAxisLeftTrigger = 4,
  kKtPadAxisRightTrigger = 5,
  kKtPadAxisLeftMagnitude = 6,
  kKtPadAxisRightMagnitude = 7,
};

class KtPad {
 public:
  // `index` 0 to kKtPadCount - 1: the device record it reads.
  explicit KtPad(int32_t index) : index_(index) {}
  virtual ~KtPad() = default;
  KtPad(const KtPad&) = delete;
  KtPad& operator=(const KtPad&) = delete;

  int32_t index() const { return index_; }
  int32_t GetIndex() const { return index_; }
  int32_t IsConnected() const { return connected_; }
  // 0 no device, 1 XInput-type pad, 2 another controller, 3 DualShock 4.
  int32_t GetKind() const { return kind_; }
  uint32_t held() const { return held_; }
  uint32_t trigger() const { return trigger_; }
  uint32_t release() const { return release_; }
  uint32_t repeat() const { return repeat_; }
  uint32_t GetHeld() const { return held_; }
  uint32_t GetTrigger() const { return trigger_; }
  uint32_t GetRelease() const { return release_; }
  uint32_t GetRepeat() const { return repeat_; }
  // Axes (kKtPadAxis*). Out-of-range axes read 0.
  float axis(int32_t axis) const { return axis >= 0 && axis < kKtPadAxisCount ? axes_[axis] : 0.0f; }
  float GetAxis(int32_t i) const { return axis(i); }
  // Consecutive updates in which button 0-24 (its bit number) was held; 0
  // while released or out of range.
  int32_t GetHeldFrames(int32_t button) const {
    return button >= 0 && button < kKtPadButtonCount ? held_frames_[button] : 0;
  }

  // The buttons that mean decide and cancel on this pad.
  void SetDecideMask(uint32_t mask) { decide_mask_ = mask; }
  void SetCancelMask(uint32_t mask) { cancel_mask_ = mask; }
  uint32_t decide_mask() const { return decide_mask_; }
  uint32_t cancel_mask() const { return cancel_mask_; }
  bool IsDecideTrigger() const { return (trigger_ & decide_mask_) != 0; }
  bool IsCancelTrigger() const { return (trigger_ & cancel_mask_) != 0; }
  bool IsDecideHeld() const { return (held_ & decide_mask_) != 0; }
  bool IsCancelHeld() const { return (held_ & cancel_mask_) != 0; }
  // The frame's words tested against a button mask (any of its bits).
  bool IsTrigger(uint32_t mask) const { return (trigger_ & mask) != 0; }
  bool IsRelease(uint32_t mask) const { return (release_ & mask) != 0; }
  bool IsRepeat(uint32_t mask) const { return (repeat_ & mask) != 0; }
  bool IsHeld(uint32_t mask) const { return (held_ & mask) != 0; }
  // Every button of the mask held and at least one of them pressed this frame.
  bool IsComboTrigger(uint32_t mask) const { return mask != 0 && (held_ & mask) == mask && (trigger_ & mask) != 0; }

  // A held mask repeats first after `delay` frames, then every `interval` frames.
  void SetRepeat(int32_t delay, int32_t interval) {
    repeat_delay_ = delay;
    repeat_interval_ = interval;
  }
  int32_t repeat_delay() const { return repeat_delay_; }
  int32_t repeat_interval() const { return repeat_interval_; }
  // Stick values at or below the dead zone read 0, the rest is stretched to
  // reach 1; the same for triggers. A processed stick beyond the threshold
  // sets its direction bit, a trigger above its threshold its L2 / R2 bit.
  void SetStickDeadZone(float value) { stick_dead_zone_ = value; }
  void SetTriggerDeadZone(float value) { trigger_dead_zone_ = value; }
  void SetStickThreshold(float value) { stick_threshold_ = value; }
  void SetTriggerThreshold(float value) { trigger_threshold_ = value; }
  float stick_dead_zone() const { return stick_dead_zone_; }
  float trigger_dead_zone() const { return trigger_dead_zone_; }
  float stick_threshold() const { return stick_threshold_; }
  float trigger_threshold() const { return trigger_threshold_; }

  // The frame's button words as the device reader leaves them (tests set them too).
  void SetButtons(uint32_t held, uint32_t trigger) {
    held_ = held;
    trigger_ = trigger;
  }
  // One frame of the pad's device record: `reading` is its raw state (not
  // connected: at rest). Returns `connected`.
  int32_t Update(int32_t connected, const platform::PadPoll& reading);
  void SetConnected(int32_t connected) { connected_ = connected; }
  void SetKind(int32_t kind) { kind_ = kind; }
  // The server's inactive flag; it would only gate a vibration output.
  void SetSuppressed(int32_t suppressed) { suppressed_ = suppressed; }
  int32_t suppressed() const { return suppressed_; }

 protected:
  // The raw button mask of a reading, with the six raw axes written to `axes`
  // (left x, y, right x, y, left and right trigger); nothing when not connected.
  virtual uint32_t ReadRaw(int32_t connected, const platform::PadPoll& reading, float (&axes)[kKtPadAxisCount]);

 private:
  void _ProcessSticks();
  void _UpdateRepeat();

  int32_t index_;
  int32_t connected_ = 0;
  int32_t kind_ = 0;
  uint32_t held_ = 0;
  uint32_t previous_ = 0;
  uint32_t trigger_ = 0;
  uint32_t release_ = 0;
  uint32_t repeat_ = 0;
  float axes_[kKtPadAxisCount] = {};
  uint32_t repeat_reference_ = 0;
  int32_t repeat_counter_ = 0;
  int32_t repeat_delay_ = 15;
  int32_t repeat_interval_ = 2;
  uint32_t decide_mask_ = 0x20;
  uint32_t cancel_mask_ = 0x40;
  float stick_dead_zone_ = 0.25f;
  float trigger_dead_zone_ = 0.2f;
  float stick_threshold_ = 0.5f;
  float trigger_threshold_ = 0.0f;
  int32_t held_frames_[kKtPadButtonCount] = {};
  int32_t suppressed_ = 0;
};
