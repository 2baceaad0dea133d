#pragma once
// What the world's story commands (sound, map, stage) share: the manager of
// the run, names to numbers through the label tables, the scene kind, and
// the wait on the stage and the character models that ends the story when
// the stage's load has failed instead of waiting for ever.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_world.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "world/stage/bg_model.h"
#include "world/characters/chara_model_manager.h"

namespace wrd_world {

// Work variables with a fixed meaning here.
enum : int32_t { kWorkChapter = 0, kWorkPlace = 50, kWorkDetail = 51, kWorkMode = 2, kWorkMap = 20 };
using wrd_command::kWorkWait;

using wrd_command::Context;
using wrd_command::Equal;
using wrd_command::Mnemonic;
using wrd_command::Run;

inline bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The number of a text: a decimal when it starts with a digit or '-', else
// its row in table `kind` (the first table that holds it when kind < 0); a
// fault naming the table and nothing when no table holds it.
inline std::optional<int32_t> Number(WrdInterpreter* in, const WrdScriptManager* manager, int32_t kind,
                                     const char* text, const char* what) {
  if (text != nullptr && ((text[0] >= '0' && text[0] <= '9') || (text[0] == '-' && text[1] >= '0' && text[1] <= '9')))
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
  const std::optional<WrdLabel> label = wrd_command::Need(in, manager, kind, text, what);
  if (!label) return std::nullopt;
  return label->number;
}

// A number that must index an array of `count` entries; a fault otherwise.
inline bool InRange(WrdInterpreter* in, int32_t n, int32_t count, const char* what) {
  if (n >= 0 && n < count) return true;
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "%s: %s %d is outside 0-%d", Mnemonic(in), what, n, count - 1);
  return false;
}

inline int32_t SceneKind(const WrdScriptManager* manager) { return manager->GetWorkingState()->GetWork(kWorkMode); }

// The character models: without their manager there are none (all ready, all released).
inline bool CharaModelsReady(const WrdWorld& managers) {
  const CharaModelManager* models = managers.CharaModels();
  return models == nullptr || models->IsReady();
}
inline bool CharaModelsReleased(const WrdWorld& managers) {
  const CharaModelManager* models = managers.CharaModels();
  return models == nullptr || models->AreAllReleased();
}

// The stage's load as every waiter on it sees it (commands, the character
// slots, the scene restore): no stage counts as ready; a failed load names
// the stage and its error, so the waiter can end the story instead of
// waiting for ever.
struct StageStatus {
  enum Kind : int32_t { kReady, kWaiting, kFailed };
  Kind kind = kReady;
  const char* name = "";   // kFailed: the stage's name
  const char* error = "";  // kFailed: its load error
};
inline StageStatus GetStageStatus(const WrdWorld& managers) {
  BgModel* stage = managers.Stage();
  if (stage == nullptr) return {};
  if (stage->HasLoadFailed()) return {StageStatus::kFailed, stage->GetStageName(), stage->GetLoadError()};
  return {stage->IsLoadFinished() != 0 ? StageStatus::kReady : StageStatus::kWaiting};
}

// Whether the stage (and, when asked, the character models) are ready: 1
// ready, 0 not yet (the command waits), -1 the stage's load has failed: the
// story ends with an error naming the stage, the command and, through the
// story step, the script.
inline int32_t StageReady(WrdInterpreter* in, const WrdWorld& managers, bool with_charas) {
  const StageStatus stage = GetStageStatus(managers);
  if (stage.kind == StageStatus::kFailed) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(),
             "%s waits on the stage \"%.40s\", whose load has failed (%.80s)", Mnemonic(in), stage.name, stage.error);
    return -1;
  }
  if (with_charas && !CharaModelsReady(managers)) return 0;
  return stage.kind == StageStatus::kReady ? 1 : 0;
}

// Starts loading the map's stage in the run's language (MAP's load and the
// scene restore; wrd_map_commands.cpp).
void LoadStage(const WrdScriptManager* manager, const char* map_name);
// Whether the map table calls the map "3D".
bool IsMap3d(const char* map_name);

}  // namespace wrd_world
