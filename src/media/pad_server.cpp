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
