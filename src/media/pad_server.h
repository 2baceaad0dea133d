#pragma once
// The engine's pad server: finds the pads and reads them once per logic frame.
// The input device (KtMediaSetInputDevice) keeps four device records, never
// given back; each pad the server holds reads the record of its index. While
// the game window is inactive every record that answers reads as connected
// but at rest, so a button held across the activation arrives as a press on
// the first active frame. The game server reaches it through KtIPadServer
// (update, focus, device rescan).
#include <atomic>
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"
#include "media/pad.h"

class KtPadServer : public KtInterfaceWeakSingleton<KtPadServer>, public KtIPadServer {
 public:
  KtPadServer();
  ~KtPadServer() override;

  // Logic thread: runs a pending device rescan (one that fails stays
  // requested for the next call), then reads the device records and updates
  // every pad the server holds.
  void Update() override;
  // Window thread: the window gained (non-zero) or lost (0) the focus.
  void SetFocus(int32_t focus) override { inactive_.store(!focus, std::memory_order_relaxed); }
  void SetActive(int32_t active) { SetFocus(active); }
  // Window thread: a device came or went (the window's device-change message).
  void RequestRescan() override { rescan_requested_.store(1, std::memory_order_relaxed); }

  // The pad bit that means decide (or cancel), set on every pad the server
  // holds and on those registered later.
  void SetDecideMask(uint32_t mask);
  void SetCancelMask(uint32_t mask);
  uint32_t decide_mask() const { return decide_mask_; }
  uint32_t cancel_mask() const { return cancel_mask_; }
  // A pad the server updates and gives its masks; null clears the slot. Slots 0-3.
  void SetPad(int32_t slot, KtPad* pad);
  KtPad* pad(int32_t slot) const { return slot >= 0 && slot < kKtPadCount ? pads_[slot] : nullptr; }

  uint32_t GetDecideMask() const { return decide_mask_; }
  uint32_t GetCancelMask() const { return cancel_mask_; }
  // The kind of device record 0-3 (0 none, 1 XInput-type, 2 other, 3 DualShock 4).
  int32_t GetKind(int32_t record) const { return record >= 0 && record < kKtPadCount ? kinds_[record] : 0; }

  int32_t inactive() const { return inactive_.load(std::memory_order_relaxed); }
  int32_t rescan_requested() const { return rescan_requested_.load(std::memory_order_relaxed); }
  int32_t rescan_failed() const { return rescan_failed_; }

 private:
  std::atomic<int32_t> inactive_{0};
  std::atomic<int32_t> rescan_requested_{1};  // the first update looks for the pads
  int32_t rescan_failed_ = 0;
  int32_t kinds_[kKtPadCount] = {};
  uint32_t decide_mask_ = 0x20;
  uint32_t cancel_mask_ = 0x40;
  KtPad* pads_[kKtPadCount] = {};
};
