#include "trial/saiban_dof_request.h"

#include "kernel/log.h"
#include "shell/game_server.h"
#include "tables/game_resident_manager.h"

namespace {

constexpr int32_t kLookKind = 1;

}  // namespace

void SaibanGameViewLook::SetDepthOfField(int32_t view, bool on) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  const void* block = nullptr;
  size_t size = 0;
  if (on) {
    const GameResidentManager* resident = GameResidentManager::GetInstance();
    block = resident != nullptr ? resident->GetData(kBlockName) : nullptr;
    const int32_t bytes = resident != nullptr ? resident->GetSize(kBlockName) : 0;
    size = bytes > 0 ? static_cast<size_t>(bytes) : 0;
    if (block == nullptr && view == 0) {
      KtLog(KtLogLevel::kWarning, "SaibanDofRequest: no \"%s\"; the views' look is cleared", kBlockName);
    }
  }
  server->SetViewPostprocess(view, kLookKind, block, size, 1.0f);
}

void SaibanDofRequest::Update(SaibanViewLook& look) {
  if (requested_ == applied_) return;
  applied_ = requested_;
  for (int32_t view = 0; view < kViews; ++view) look.SetDepthOfField(view, applied_ != 0);
}
