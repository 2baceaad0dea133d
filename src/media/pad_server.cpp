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
  platform::InputDevice* device = KtMediaGetInputDevice();
  if (rescan_requested()) {
    rescan_failed_ = device != nullptr && !device->RescanPads() ? 1 : 0;
    if (!rescan_failed_) rescan_requested_.store(0, std::memory_order_relaxed);
    for (int32_t record = 0; record < kKtPadCount; ++record)
      kinds_[record] = device != nullptr ? device->GetPadKind(record) : platform::kPadKindNone;
  }
  if (device == nullptr) return;
  platform::PadPoll polls[platform::kPadRecordCount];
  device->PollPads(polls);
  if (polls[0].began != nullptr)
    KtLog(KtLogLevel::kInfo, "input: frame %lld: %s", static_cast<long long>(polls[0].frame), polls[0].began);
  const int32_t inactive = this->inactive();
  for (platform::PadPoll& poll : polls) {
    // Decide and cancel are whatever buttons mean them.
    if (poll.decide) poll.buttons |= decide_mask_;
    if (poll.cancel) poll.buttons |= cancel_mask_;
    // A pad that answers while the window is inactive reads as connected but at rest.
    if (inactive) {
      const int32_t connected = poll.connected;
      poll = platform::PadPoll{};
      poll.connected = connected;
    }
  }
  for (KtPad* pad : pads_) {
    if (pad == nullptr) continue;
    const int32_t record = pad->index() >= 0 && pad->index() < kKtPadCount ? pad->index() : 0;
    pad->SetSuppressed(inactive);
    pad->SetKind(kinds_[record]);
    pad->Update(polls[record].connected, polls[record]);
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
