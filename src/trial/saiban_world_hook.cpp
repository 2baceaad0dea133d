#include "trial/saiban_world_hook.h"

#include "trial/saiban_manager.h"

void SaibanWorldHook::Create() {
  // The courtroom, with its tables from the resident data.
  SaibanManager* court = SaibanManager::Create();
  if (court != nullptr && task_root_ != nullptr) court->InstallGameRing(*task_root_);
}

void SaibanWorldHook::Update() {
  if (SaibanManager* court = SaibanManager::GetInstance()) court->Update(ReadSaibanLookInput(), look_);
}

void SaibanWorldHook::Prepare() {
  if (SaibanManager* court = SaibanManager::GetInstance()) court->PrepareFrame();
}

void SaibanWorldHook::Destroy() { SaibanManager::Destroy(); }

void InstallSaibanWorldHook(KtTask* task_root) {
  static SaibanWorldHook hook;
  hook.SetTaskRoot(task_root);
  SetWorldTrialHook(&hook);
}
