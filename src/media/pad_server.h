#pragma once
// The engine's pad server: finds the pads and reads them once per frame. The
// game server reaches it through KtIPadServer (update, focus, device rescan).
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"
#include "media/pad.h"

class KtPadServer : public KtInterfaceWeakSingleton<KtPadServer>, public KtIPadServer {
 public:
  KtPadServer();
  ~KtPadServer() override;

  // Runs a pending device rescan, then reads the pads: the input device
  // (KtMediaSetInputDevice) feeds the pad in slot 0, once per call. A rescan
  // always succeeds (there is one device or none).
  void Update() override;
  // The window gained (non-zero) or lost (0) the focus.
  void SetFocus(int32_t focus) override { inactive_ = !focus; }
  // A device came or went (the window's device-change message).
  void RequestRescan() override { rescan_requested_ = 1; }

  // The pad bit that means decide (or cancel), set on every pad the server
  // holds and on those registered later. The server holds no device pads yet.
  void SetDecideMask(uint32_t mask);
  void SetCancelMask(uint32_t mask);
  uint32_t decide_mask() const { return decide_mask_; }
  uint32_t cancel_mask() const { return cancel_mask_; }
  // A pad the server updates and gives its masks; null clears the slot. Slots 0-3.
  void SetPad(int32_t slot, KtPad* pad);
  KtPad* pad(int32_t slot) const { return slot >= 0 && slot < kKtPadCount ? pads_[slot] : nullptr; }

  int32_t inactive() const { return inactive_; }
  int32_t rescan_requested() const { return rescan_requested_; }
  int32_t rescan_failed() const { return rescan_failed_; }

 private:
  int32_t inactive_ = 0;
  int32_t rescan_requested_ = 0;
  int32_t rescan_failed_ = 0;
  uint32_t decide_mask_ = 0x20;
  uint32_t cancel_mask_ = 0x40;
  KtPad* pads_[kKtPadCount] = {};
};
