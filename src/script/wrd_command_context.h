#pragma once
// WrdCommandContext: what the story's command handlers work on, handed to
// them through the interpreter (WrdInterpreter::GetCommandContext) instead of
// fetched from singletons: the story's manager (the owner: label tables and
// the run's services), its parts, the working script state with the runtime
// block beside it, the world managers (wrd_world.h) and the sound output. The manager makes it once and sets
// it on its interpreter; a handler run without a story run gets none
// (wrd_command::Run faults).
#include "script/wrd_world.h"
#include "script_vm/wrd_runtime_state.h"
#include "script_vm/wrd_script_state.h"

class WrdFlashServices;
class WrdMovieServices;
class WrdSceneObjects;
class WrdScriptLoader;
class WrdScriptManager;
class WrdSoundOutput;

class WrdCommandContext {
 public:
  WrdCommandContext(WrdScriptManager& manager, WrdScriptLoader& loader, WrdFlashServices& flash,
                    WrdMovieServices& movie, WrdSceneObjects& scene, WrdScriptState& state, WrdRuntimeState& runtime)
      : manager(manager), loader(loader), flash(flash), movie(movie), scene(scene), state(state), runtime(runtime) {}
  WrdCommandContext(const WrdCommandContext&) = delete;
  WrdCommandContext& operator=(const WrdCommandContext&) = delete;

  // The sound the commands play: the game sound manager unless a test
  // installs its own (wrd_sound_output.h).
  WrdSoundOutput& Sound() const;

  WrdScriptManager& manager;
  WrdScriptLoader& loader;
  WrdFlashServices& flash;
  WrdMovieServices& movie;
  WrdSceneObjects& scene;
  // The working copy and the runtime block of the run (meaningful while the
  // manager has a run: wrd_command::Run checks it before a handler's work).
  WrdScriptState& state;
  WrdRuntimeState& runtime;
  // The world managers and screen effects the commands work on.
  WrdWorld world;
};
