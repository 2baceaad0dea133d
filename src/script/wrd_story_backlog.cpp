// The backlog over the story: BACK (or the touch pad) opens it where the
// story lets the player and lines exist; the story stands while it is open.
#include "adventure/adv_backlog.h"
#include "adventure/adv_input.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"

int32_t WrdStoryRun::StepBacklog() {
  AdvBacklog* backlog = manager_.Scene().GetBacklog();
  if (backlog == nullptr || backlog->IsClosed()) return 0;
  backlog->Update(AdvInput::Read());
  return 1;
}

int32_t WrdStoryRun::OpenBacklogByButton() {
  if (_Working() == nullptr || handbook_open != 0 || backlog_open != 0) return 0;
  if (!AdvInput::Read().backlog) return 0;
  if (manager_.IsBacklogAllowed() != 1 || manager_.IsInputBlocked() != 0) return 0;
  AdvBacklog* backlog = manager_.Scene().GetBacklog();
  if (backlog == nullptr || !backlog->IsClosed() || !backlog->HasEntries()) return 0;
  backlog->Open(false);
  backlog->Update(AdvInput{});
  return 1;
}
