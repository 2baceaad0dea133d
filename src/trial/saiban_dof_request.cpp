#include "trial/saiban_dof_request.h"

#include "kernel/log.h"
#include "shell/game_server.h"
#include "tables/game_resident_manager.h"

namespace {

constexpr int32_t kLookKind = 1;

}  // namespace

bool ApplySaibanViewLook(int32_t view, int32_t type, const char* block) {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return true;
  const void* data = nullptr;
  size_t size = 0;
  if (block != nullptr) {
    const GameResidentManager* resident = GameResidentManager::GetInstance();
    data = resident != nullptr ? resident->GetData(block) : nullptr;
    const int32_t bytes = resident != nullptr ? resident->GetSize(block) : 0;
    size = data != nullptr && bytes > 0 ? static_cast<size_t>(bytes) : 0;
  }
  server->SetViewPostprocess(view, type, data, size, 1.0f);
  return block == nullptr || data != nullptr;
}

void SaibanGameViewLook::SetDepthOfField(int32_t view, bool on) {
  if (!ApplySaibanViewLook(view, kLookKind, on ? kBlockName : nullptr) && view == 0) {
    KtLog(KtLogLevel::kWarning, "SaibanDofRequest: no \"%s\"; the views' look is cleared", kBlockName);
  }
}

void SaibanDofRequest::Update(SaibanViewLook& look) {
  if (requested_ == applied_) return;
  applied_ = requested_;
  for (int32_t view = 0; view < kViews; ++view) look.SetDepthOfField(view, applied_ != 0);
}
