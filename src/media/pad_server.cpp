#include "media/pad_server.h"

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
