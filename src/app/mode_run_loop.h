#pragma once
// The common shape of a mode runner, shared by every mode's file: post the
// creation of the mode's task (a marker in the task tree, a child of
// "TaskRoot"), step the mode's state machine once per logic frame after
// WaitNextFrame until it has chosen the next mode, post the kill of the task
// and drop the frame draw list the mode was building.
#include <cstdint>

#include "app/mode_runners.h"
#include "shell/logic_frame_pacer.h"

class KtTask;

// What the program gave InstallModeRunners (which sets it; null: the
// do-nothing default). Kept, never copied.
void SetModeEnvironment(const ModeRunnerEnvironment* environment);
const ModeRunnerEnvironment& ModeEnvironment();
// The environment's task root, for the layers that take it as a function.
KtTask* ModeTaskRoot();

// True once the program is shutting down (the dispatcher stops too).
bool ModeQuitting();
// The start-up's boot state (3 once it has finished).
int32_t ModeBootState();

// What a mode's task is. Both run on the window thread: Make makes the task
// (a class of its own that draws or steps something; by default a plain
// marker task), Release runs right before its kill with what the task holds
// that must go before it dies (by default nothing).
class ModeTaskKind {
 public:
  virtual KtTask* Make(KtTask* parent, const char* name) const;
  virtual void Release(KtTask* /*task*/) const {}

 protected:
  ~ModeTaskKind() = default;
};
// The plain marker task.
const ModeTaskKind& MarkerModeTask();
// A task of class `Task`, made as `new Task(parent, name)`.
template <typename Task>
class ModeTaskOf final : public ModeTaskKind {
 public:
  KtTask* Make(KtTask* parent, const char* name) const override { return new Task(parent, name); }
};

// Posts the creation of the mode's task (named after the mode; none for a
// mode without one) and forgets the previous one.
void BeginModeTask(int32_t mode, const ModeTaskKind& kind = MarkerModeTask());
// The running mode's task once the window thread has made it; null before
// and after its kill was posted.
KtTask* CurrentModeTask();
// The serial id of the running mode's task (0 before it was made); kept after
// the kill so the runner can find out when the engine has freed it.
int32_t CurrentModeTaskSerial();
// Posts the kill of the mode's task (once; later calls post nothing).
void PostModeTaskKill();
// Whether the task tree still holds the task of this serial id (0: false).
// The lookup is posted, so the tree is only read on the window thread and
// the answer may be a frame old: true until a lookup has found it gone.
bool ModeTaskExists(int32_t serial);
// Posts the kill of the mode's task and resets the frame draw list.
void EndModeTask();

// Waits frame by frame until the start-up has ended (boot state 3): a mode
// started with "--mode N" comes before it, and the managers a mode uses exist
// only then. False when the program quits first.
bool WaitForStartUpEnd();

// One mode run; `step` is one frame of its state machine and returns true
// once the next mode is chosen; `kind` makes the mode's task and releases it
// right before its kill.
template <typename Step>
void RunMode(int32_t mode, Step step, const ModeTaskKind& kind = MarkerModeTask()) {
  BeginModeTask(mode, kind);
  for (;;) {
    WaitNextFrame();
    // Nothing follows: the dispatcher sees the quit too and stops.
    if (ModeQuitting()) break;
    if (step()) break;
  }
  EndModeTask();
}

// The runners, each in its mode's file; GameModeService (mode_runners.h) runs
// them for the dispatcher.
void RunLogoMode();
void RunTitleMode();
void RunMotionModelMode();
void RunExtraMode();
void RunSoundGalleryMode();
void RunEventGalleryMode();
void RunMovieGalleryMode();
void RunArtWorkGalleryMode();
void RunShinmitsuEventMode();
void RunExtraCasinoMode();
void RunTwirlboxMode();

// The exits of the title menu and the extras menu: the mode a chosen title
// item leads to, and the mode an extras entry type (0-6) opens (the title
// outside 0-6).
int32_t TitleMenuNextMode(int32_t item);
int32_t ExtraMenuNextMode(int32_t entry_type);

// A gallery mode: its list kind and the extras cursor item it returns to.
struct GalleryModeInfo {
  int32_t mode;
  int32_t list_kind;
  int32_t extras_item;
};
// The gallery of modes 7-11; null for any other mode.
const GalleryModeInfo* FindGalleryMode(int32_t mode);
void RunSuccessMode();  // bonus_mode_run.cpp
void RunRpgMode();      // bonus_mode_run.cpp
void RunVodezaMode();   // vodeza_mode_run.cpp
void RunNovelMode();    // novel_mode.cpp
