#include "kernel/debug/remote_debug_server.h"

KtDebugRemoteServer* KtDebugRemoteServer::instance_ = nullptr;

int32_t KtDebugRemoteServer::SendCommand(uint64_t word0, uint64_t word1) {
  KtDebugRemoteServer* server = GetInstance();
  return server != nullptr ? server->Command(word0, word1) : 0;
}
