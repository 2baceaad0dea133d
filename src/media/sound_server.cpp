#include "media/sound_server.h"

KtSoundServer::KtSoundServer(float master_volume) : master_volume_(master_volume) {}

KtSoundServer::~KtSoundServer() {
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.sound == this) servers.sound = nullptr;
}
