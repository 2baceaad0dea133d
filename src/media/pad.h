#pragma once
// One game pad, for one of the pad server's four device slots. Until a device
// feeds it, it stays disconnected with every button up and every axis at rest.
#include <cstdint>

constexpr int32_t kKtPadCount = 4;
constexpr int32_t kKtPadAxisCount = 8;

class KtPad {
 public:
  // `index` 0 to kKtPadCount - 1.
  explicit KtPad(int32_t index) : index_(index) {}
  virtual ~KtPad() = default;
  KtPad(const KtPad&) = delete;
  KtPad& operator=(const KtPad&) = delete;

  int32_t index() const { return index_; }
  int32_t IsConnected() const { return connected_; }
  uint32_t held() const { return held_; }
  uint32_t trigger() const { return trigger_; }
  uint32_t release() const { return release_; }
  uint32_t repeat() const { return repeat_; }
  // Axes: left stick x, y, right stick x, y, left and right trigger, left and
  // right stick magnitude. Out-of-range axes read 0.
  float axis(int32_t axis) const { return axis >= 0 && axis < kKtPadAxisCount ? axes_[axis] : 0.0f; }

  // The buttons that mean decide and cancel on this pad.
  void SetDecideMask(uint32_t mask) { decide_mask_ = mask; }
  void SetCancelMask(uint32_t mask) { cancel_mask_ = mask; }
  uint32_t decide_mask() const { return decide_mask_; }
  uint32_t cancel_mask() const { return cancel_mask_; }
  bool IsDecideTrigger() const { return (trigger_ & decide_mask_) != 0; }
  bool IsCancelTrigger() const { return (trigger_ & cancel_mask_) != 0; }
  // The frame's words tested against a button mask.
  bool IsTrigger(uint32_t mask) const { return (trigger_ & mask) != 0; }
  bool IsRepeat(uint32_t mask) const { return (repeat_ & mask) != 0; }
  bool IsHeld(uint32_t mask) const { return (held_ & mask) != 0; }

  // A held input repeats first after `delay` frames, then every `interval` frames.
  void SetRepeat(int32_t delay, int32_t interval) {
    repeat_delay_ = delay;
    repeat_interval_ = interval;
  }
  int32_t repeat_delay() const { return repeat_delay_; }
  int32_t repeat_interval() const { return repeat_interval_; }

  // The frame's button words as the device reader leaves them (tests set them too).
  void SetButtons(uint32_t held, uint32_t trigger) {
    held_ = held;
    trigger_ = trigger;
  }
  // One frame of a device: the buttons held now give the trigger (new
  // presses), release and repeat words. The repeat word holds a new press,
  // then, while the same buttons stay held, the held buttons after the
  // repeat delay and every repeat interval after that.
  void Update(uint32_t held);
  void SetConnected(int32_t connected) { connected_ = connected; }

 private:
  int32_t index_;
  int32_t connected_ = 0;
  uint32_t held_ = 0;
  uint32_t trigger_ = 0;
  uint32_t release_ = 0;
  uint32_t repeat_ = 0;
  float axes_[kKtPadAxisCount] = {};
  uint32_t decide_mask_ = 0x20;
  uint32_t cancel_mask_ = 0x40;
  int32_t repeat_delay_ = 0;
  int32_t repeat_interval_ = 0;
  int32_t held_frames_ = 0;  // frames the same buttons have been held
};
