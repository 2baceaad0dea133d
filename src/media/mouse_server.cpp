#include "media/mouse_server.h"

KtMouseServer::KtMouseServer() = default;

KtMouseServer::~KtMouseServer() {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.mouse == this) servers.mouse = nullptr;
}

void KtMouseServer::Update() {
  if (!enabled_) return;
  previous_buttons_ = buttons_;
  buttons_ = 0;
  wheel_ = 0;
}
