#pragma once
// The engine's sound server, stepped twice per frame by the game server. There
// is no sound output yet: it keeps its master volume and the frame steps do
// nothing.
#include <cstdint>

#include "kernel/engine_servers.h"
#include "kernel/weak_singleton.h"

class KtSoundServer : public KtInterfaceWeakSingleton<KtSoundServer>, public KtISoundServer {
 public:
  explicit KtSoundServer(float master_volume = 1.0f);
  ~KtSoundServer() override;

  void Update() override {}
  void SecondStep() override {}
  bool HasCriticalOutputFailure() override { return false; }

  float master_volume() const { return master_volume_; }

 private:
  float master_volume_;
};
