#pragma once
// The runners of game modes 0-18 as this build has them. Every runner has the
// game's common shape: it posts the creation of its mode task (a marker in the
// task tree, a child of "TaskRoot"), loops once per logic frame through
// WaitNextFrame until it has chosen the next mode, posts the kill of its task
// and drops the frame draw list it was building.
//
// The screens the modes show come with their subsystems: the title, the
// extras and their galleries, the casino and the prize machine run theirs;
// the logo waits for the end of the start-up and hands over to the title (or
// to the story at the start script given), and every other mode not built
// yet takes the exit its screen would take.
#include <cstdint>

#include "shell/mode_dispatcher.h"

class KtTask;

// What the runners need of the program. The defaults stand for a program
// without a task tree that has started up and never quits.
class ModeRunnerEnvironment {
 public:
  virtual ~ModeRunnerEnvironment() = default;
  // The parent of the mode tasks (window thread).
  virtual KtTask* TaskRoot() const { return nullptr; }
  // 3 once the start-up has finished.
  virtual int32_t BootState() const { return 3; }
  // True once the program is shutting down.
  virtual bool Quitting() const { return false; }
  virtual void ResetFrameDrawList() const {}
  // A script reference the logo hands over to instead of the title (a new
  // game starting there); null or empty: the title.
  virtual const char* StartScript() const { return nullptr; }
};

// The game's side of the mode dispatcher: the runners of modes 0-18 (the
// debug menus' once InstallDebugTitleRunner has run, else the exit their
// screens take), the fade before the debug menus and the quit. The program
// derives it to run the story.
class GameModeService : public IModeDispatcherService {
 public:
  bool RunMode(int32_t mode) override;
  bool HasRunner(int32_t mode) override;
  // Before each mode: view targets off, the targets of views 0-2 given back,
  // the screen unfrozen and the views' postprocess chains cleared (posted).
  void ResetViews() override;
  void BeforeDebugMenu() override;
  bool Stopping() override;
};

// Installs `service` (null: a GameModeService of this file's) into the mode
// dispatcher, with the environment its runners use (kept: it outlives them).
void InstallModeRunners(const ModeRunnerEnvironment& environment, GameModeService* service = nullptr);

// The sample game's first script, where a new game starts.
inline constexpr const char* kNewGameScript = "chap0/prologue_top";

// A new game that starts the story at the script reference: the new-game
// save image, the story start name, mode -1.
void StartNewGameStory(const char* reference);

// The class name of a mode's task ("LogoTask", ...; "" for the motion viewer);
// null for the debug menus and the checkers (modes 15-18), whose panels are
// their tasks, and outside 0-18.
const char* ModeTaskName(int32_t mode);
