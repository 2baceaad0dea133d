// The movie and other commands: MOV (the story's movies between scenes),
// FIL (the running script replaced by another at the same call depth), PVI
// (a vibration pattern), EXP (the experience of a named event) and MTA (the
// mascot animation record the class trial plays next).
#include "kernel/log.h"
#include "media/pad_motor_manager.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_world_command_support.h"
#include "shell/loading_screen.h"
#include "tables/experiance_data_table.h"

using namespace wrd_world;

namespace {

// MOV (movie n, keyword k): the movie is prepared, the script waits on the
// external wait that the movie request clears (wrd_movie_services.cpp).
int32_t RunMov(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* name = in->GetText(0);
  const char* keyword = in->GetText(1);
  if (Equal(keyword, "MoviePlay")) {
    manager->CancelPreloads();
    LoadingScreen::Hide();
    cx->movie.PrepareStoryMovie(name);
    state->external_wait = 1;
    if (CharaModelManager* models = managers.CharaModels()) models->SetMotionHold(1);
    cx->movie.SetMovieRequest(1, 0);
  } else if (Equal(keyword, "MoviePlayStop")) {
    LoadingScreen::Hide();
    cx->movie.PrepareStoryMovie(name);
    state->external_wait = 1;
    cx->movie.SetMovieRequest(1, 1);
  } else if (Equal(keyword, "MoviePlayEnd")) {
    cx->movie.SetMovieRequest(4, 1);
  }
  return 0;
}

// FIL (script reference r, label l): r replaces the running script at the
// same depth, started at l (its top when it lacks l).
int32_t RunFil(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  if (!cx->loader.CallScript(in->GetText(0), in->GetText(1), cx->state.depth)) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "FIL: cannot load \"%.60s\" at \"%.60s\"",
             in->GetText(0) != nullptr ? in->GetText(0) : "", in->GetText(1) != nullptr ? in->GetText(1) : "");
    return 0;
  }
  manager->SetMessageWaiting(0);
  manager->Story().jump_marker = 0;
  return 0;
}

// PVI (pattern p): not while the story fast-forwards.
int32_t RunPvi(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  if (manager->IsSkipping() != 0) return 1;
  if (PadMotorManager* motors = managers.PadMotors()) motors->Play(in->GetText(0));
  return 1;
}

// EXP (row name e): the row's experience goes to the player (an unknown row is logged).
int32_t RunExp(WrdInterpreter* in) {
  if (Run(in) == nullptr) return 0;
  ExperianceDataTable::GetInstance()->ApplyByName(in->GetText(0));
  return 1;
}

// MTA (record word w): the mascot animation word := the number of w.
int32_t RunMta(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> record = Number(in, manager, -1, in->GetText(0), "mascot animation record");
  if (!record) return 0;
  cx->state.mascot_anim = static_cast<int16_t>(*record);
  return 1;
}

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdMOV, RunMov}, {kWrdFIL, RunFil}, {kWrdPVI, RunPvi}, {kWrdEXP, RunExp}, {kWrdMTA, RunMta},
};

}  // namespace

WrdHandlerList WrdMovieCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
