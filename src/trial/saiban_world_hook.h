#pragma once
// The courtroom among the world managers: SaibanManager is made at its step
// of the world's creation (with the ring's model task under the root task),
// stepped after exploration with the game's look-around input and views
// (not while the world is paused), stepped on the window thread, and
// destroyed with the world.
#include "trial/saiban_dof_request.h"
#include "world/managers/world_managers.h"

class KtTask;

class SaibanWorldHook final : public WorldTrialHook {
 public:
  // `task_root` (null: no ring task) must outlive the hook.
  explicit SaibanWorldHook(KtTask* task_root = nullptr) : task_root_(task_root) {}
  void SetTaskRoot(KtTask* task_root) { task_root_ = task_root; }
  void Create() override;
  void Update() override;
  void Prepare() override;
  void Destroy() override;

 private:
  KtTask* task_root_;
  SaibanGameViewLook look_;
};

// The program's hook over the root task, installed with the world managers.
void InstallSaibanWorldHook(KtTask* task_root);
