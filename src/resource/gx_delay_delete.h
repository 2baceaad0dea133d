#pragma once
// The delayed-deletion manager: an empty task that the framework creates under a
// parent task and later kills; the task tree frees it once the deletion passes
// allow.
#include "kernel/task.h"

namespace GX {

class DelayDeleteManager : public KtTask {
 public:
  DelayDeleteManager(KtTask* parent, const char* name) : KtTask(parent, name) {}
  ~DelayDeleteManager() override;
};

// Creates the manager as the last child of `parent` and keeps it as the current one.
// Null (and nothing made) without a parent, since no tree would ever free it, or when
// the allocation fails.
DelayDeleteManager* CreateDelayDeleteManager(KtTask* parent);
// Kills the current manager, if any, and forgets it.
void DestroyDelayDeleteManager();
DelayDeleteManager* GetDelayDeleteManager();

}  // namespace GX
