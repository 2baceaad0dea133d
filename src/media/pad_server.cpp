#include "media/pad_server.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "platform/input_device.h"

KtPadServer::KtPadServer() = default;

KtPadServer::~KtPadServer() {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.pad == this) servers.pad = nullptr;
}

void KtPadServer::Update() {
  if (rescan_requested_) {
    rescan_failed_ = 0;
    // The pads are assigned to their device slots here; with no pad devices
    // that cannot fail. A failed rescan stays requested and runs again next frame.
    if (!rescan_failed_) rescan_requested_ = 0;
  }
  platform::InputDevice* device = KtMediaGetInputDevice();
  if (device == nullptr) return;
  platform::PadPoll poll;
  device->PollPad(&poll);
  if (poll.began != nullptr) KtLog(KtLogLevel::kInfo, "input: frame %lld: %s", static_cast<long long>(poll.frame), poll.began);
  // The device is the first pad's; decide and cancel are whatever buttons mean them.
  uint32_t held = poll.buttons;
  if (poll.decide) held |= decide_mask_;
  if (poll.cancel) held |= cancel_mask_;
  if (KtPad* pad = pads_[0]) {
    pad->SetConnected(1);
    pad->Update(held);
  }
}

void KtPadServer::SetDecideMask(uint32_t mask) {
  decide_mask_ = mask;
  for (KtPad* pad : pads_)
    if (pad != nullptr) pad->SetDecideMask(mask);
}

void KtPadServer::SetCancelMask(uint32_t mask) {
  cancel_mask_ = mask;
  for (KtPad* pad : pads_)
    if (pad != nullptr) pad->SetCancelMask(mask);
}

void KtPadServer::SetPad(int32_t slot, KtPad* pad) {
  if (slot < 0 || slot >= kKtPadCount) return;
  pads_[slot] = pad;
  if (pad == nullptr) return;
  pad->SetDecideMask(decide_mask_);
  pad->SetCancelMask(cancel_mask_);
}
