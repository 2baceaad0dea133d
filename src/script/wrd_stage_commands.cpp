// The stage and object commands: BGD (the adventure screen's two background
// layers), BGO (the animated objects of the 3D stage), OBJ (object models of
// the 3D stages, objects of the program world), MVP (the program world's
// move points), COL (its collisions) and PAL (traced only).
//
// Each records what it did in the script state, so that a continued game
// rebuilds the same stage. Numbers past the recorded arrays (objects 0-99,
// stage objects 0-19 recorded of 0-29, move points 0-19, collisions 0-9) and
// a third background while both layers are taken end the story with an error
// naming the command, instead of writing past the arrays or waiting for a
// layer that nothing frees.
#include <cstring>

#include "adventure/adv_flash_ui.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_world_command_support.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"

using namespace wrd_world;

namespace {

constexpr int32_t kObjectCount = 100;
constexpr int32_t kRecordedStageObjects = 20;
constexpr int32_t kMovePoints = 20;
constexpr int32_t kCollisions = 10;
constexpr int32_t kBackgroundLayers = 2;
constexpr uint8_t kNoAnimation = 255;
constexpr uint8_t kShownWithoutAnimation = 254;
constexpr int32_t kLastMedalChapter = 6;

// An optional number argument: absent is nothing (no fault).
std::optional<int32_t> Optional(WrdInterpreter* in, const WrdScriptManager* manager, const char* text, const char* what,
                                bool* failed) {
  if (Empty(text)) return std::nullopt;
  std::optional<int32_t> n = Number(in, manager, -1, text, what);
  if (!n) *failed = true;
  return n;
}

// ---------------------------------------------------------------- BGD

void WriteLayerWord(WrdScriptState* state, int32_t offset, int32_t layer, int32_t value) {
  const int16_t v = static_cast<int16_t>(value);
  std::memcpy(state->bg_flash_values + offset + 2 * layer, &v, sizeof(v));
}

int32_t RunBgd(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const std::optional<int32_t> bg = Number(in, manager, kWrdLabelBg, in->GetText(0), "background");
  if (!bg) return 0;
  const char* label = in->GetText(1);
  std::optional<int32_t> flash = 0, camera = 0;
  if (!Empty(in->GetText(2))) flash = Number(in, manager, kWrdLabelFlash, in->GetText(2), "flash");
  if (!flash) return 0;
  if (!Empty(in->GetText(3))) camera = Number(in, manager, kWrdLabelCamera, in->GetText(3), "camera");
  if (!camera) return 0;
  AdvFlashUi* ui = cx->scene.GetFlashUi();
  if (Equal(label, "fl_out")) {
    if (ui != nullptr && ui->IsIdle() == 0) return in->Wait();
    for (int32_t layer = 0; layer < kBackgroundLayers; ++layer) {
      if (state->bg_flash_id[layer] != *bg) continue;
      if (ui != nullptr) ui->RestartBackground(layer, "fl_out", *bg, *flash, *camera);
      break;
    }
    return 0;
  }
  for (int32_t layer = 0; layer < kBackgroundLayers; ++layer) {
    if (state->bg_flash_id[layer] != -1) continue;
    state->bg_flash_id[layer] = static_cast<int16_t>(*bg);
    WriteLayerWord(state, 0, layer, *flash);
    WriteLayerWord(state, 4, layer, *camera);
    if (ui != nullptr) ui->RestartBackground(layer, label, *bg, *flash, *camera);
    return 0;
  }
  // Only a reset of the script state frees a layer: nothing the script can wait for.
  in->Fail(WrdFault::kCommand, in->GetCommandPosition(),
           "BGD: both background layers are taken (%d, %d); background %d has no layer", state->bg_flash_id[0],
           state->bg_flash_id[1], *bg);
  return 0;
}

// ---------------------------------------------------------------- BGO

int32_t RunBgo(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* keyword = in->GetText(0);
  bool failed = false;
  const std::optional<int32_t> n = Optional(in, manager, in->GetText(1), "stage object", &failed);
  if (failed) return 0;
  BgModel* stage = managers.Stage();
  BgModelStageObject* object = n && stage != nullptr ? stage->GetStageObject(*n) : nullptr;
  if (object == nullptr || Empty(keyword)) return 1;
  const bool recorded = *n < kRecordedStageObjects;
  const std::optional<int32_t> a = Optional(in, manager, in->GetText(2), "value", &failed);
  const std::optional<int32_t> b = Optional(in, manager, in->GetText(3), "value", &failed);
  const std::optional<int32_t> c = Optional(in, manager, in->GetText(4), "value", &failed);
  if (failed) return 0;
  if (Equal(keyword, "AnimPlay")) {
    object->visible = 1;
    object->PlayAnime(a.value_or(0), b.value_or(0), static_cast<float>(c.value_or(0)));
    object->speed = 1.0f;
    if (recorded) {
      state->stage_object_state[*n] = 1;
      state->stage_object_value[*n] = static_cast<uint8_t>(a.value_or(0));
      state->stage_object_value2[*n] = b.value_or(0);
      state->stage_object_value3[*n] = c.value_or(0);
    }
    state->SetWork(kWorkWait, static_cast<int16_t>(state->GetWork(kWorkWait) + 2));
    return 0;
  }
  if (Equal(keyword, "AnimStopWait")) {
    if (object->speed != manager->Story().speed_factor) object->speed = manager->Story().speed_factor;
    if (object->IsAnimeFinished() == 0) return in->Wait();
    if (recorded) state->stage_object_value3[*n] = static_cast<int32_t>(object->frame);
    return 1;
  }
  if (Equal(keyword, "BgoVisible")) {
    if (recorded && state->stage_object_value[*n] == kNoAnimation)
      state->stage_object_value[*n] = kShownWithoutAnimation;
    object->visible = a.value_or(0) != 0 ? 1 : 0;
    if (recorded) state->stage_object_state[*n] = a.value_or(0);
  }
  return 1;
}

// ---------------------------------------------------------------- OBJ

int32_t RunProgramWorldObj(WrdInterpreter* in, WrdScriptManager* manager, int32_t obj) {
  const WrdWorld& managers = manager->World();
  WrdScriptState* state = manager->GetWorkingState();
  ProgWorldManager* world = managers.ProgramWorld();
  if (world == nullptr) return 0;
  if (!world->AreMapsReady()) return in->Wait();
  const char* keyword = in->GetText(1);
  const char* value_text = in->GetText(2);
  if (Empty(keyword)) return 0;
  ProgWorldObject* object = world->FindObject(obj);
  auto value = [&]() { return Number(in, manager, -1, value_text, "value"); };
  if (std::strstr(keyword, "ObjPos") != nullptr) {
    const std::optional<int32_t> point = Number(in, manager, kWrdLabelParam, keyword, "move point");
    const std::optional<int32_t> speed = point ? value() : std::nullopt;
    if (!speed) return 0;
    if (object != nullptr) object->MoveToPoint(*point, static_cast<float>(*speed));
    return 0;
  }
  if (Equal(keyword, "Obj_Draw") && Equal(value_text, "Obj_Hit")) {
    world->AddObject(obj);
    if (ProgWorldObject* added = world->FindObject(obj)) {
      world->InitObject(added, obj);
      added->select = added->draw = added->collision = 1;
      state->object_kind[obj] = 1;
      state->object_value[obj] = state->object_collision[obj] = state->object_draw[obj] = 1;
    }
    return 1;
  }
  const bool once = Equal(keyword, "swStartAnim");
  if (once || Equal(keyword, "swStartAnimLoop")) {
    if (object == nullptr) return 0;
    if (!object->IsLoaded()) return in->Wait();
    const std::optional<int32_t> row = value();
    if (!row) return 0;
    world->SetObjectParam(object, value_text, once ? 0 : 1);
    state->object_param_kind[obj] = static_cast<int16_t>(once ? 1 : 2);
    state->object_param_id[obj] = static_cast<int16_t>(*row);
    return 0;
  }
  int32_t* record = Equal(keyword, "Obj_Draw")        ? &state->object_draw[obj]
                    : Equal(keyword, "Obj_Select")    ? &state->object_value[obj]
                    : Equal(keyword, "Obj_Collision") ? &state->object_collision[obj]
                                                      : nullptr;
  if (record == nullptr) return 0;
  const std::optional<int32_t> v = value();
  if (!v) return 0;
  *record = *v;
  if (object != nullptr) {
    int32_t& flag = record == &state->object_draw[obj]    ? object->draw
                    : record == &state->object_value[obj] ? object->select
                                                          : object->collision;
    flag = *v;
  }
  return 0;
}

int32_t RunStageObj(WrdInterpreter* in, WrdScriptManager* manager, int32_t obj) {
  const WrdWorld& managers = manager->World();
  WrdScriptState* state = manager->GetWorkingState();
  const int32_t ready = StageReady(in, managers, true);
  if (ready <= 0) return ready < 0 ? 0 : in->Wait();
  const char* keyword = in->GetText(1);
  const char* value_text = in->GetText(2);
  ObjModelManager* models = managers.Objects();
  if (models == nullptr) return 0;
  if (Equal(value_text, "Obj_Hit")) {
    state->object_kind[obj] = 1;
    state->object_draw[obj] = state->object_collision[obj] = state->object_value[obj] = 1;
    models->CreateObject(obj, -1);
    return 1;
  }
  const bool medals = state->state_number == kWrdStateMain && state->GetWork(kWorkChapter) <= kLastMedalChapter;
  AdvSceneController* scene = manager->Scene().GetAdvSceneController();
  if (Equal(keyword, "Obj_ReActionSetAll")) {
    models->FinishRestore();
    if (medals) {
      state->medals_pending = 1;
      if (scene != nullptr) scene->ApplyMedalReactions(state->map_id);
    }
    return 1;
  }
  if (Equal(keyword, "Obj_ReActionReset")) {
    if (medals && scene != nullptr) scene->LoadMedalReactions(state->GetWork(kWorkChapter), state->GetWork(4));
    return 1;
  }
  ObjModel* model = models->FindObject(obj);
  if (model == nullptr || Empty(keyword)) return 0;
  if (Equal(keyword, "Obj_ReActionJump")) {
    model->StartReaction(0);
    return 0;
  }
  if (Equal(keyword, "Obj_ReActionDead")) {
    state->object_draw[obj] = 0;
    model->StartDeadReaction();
    return 0;
  }
  const bool unnon = Equal(keyword, "Obj_Unnon"), draw = Equal(keyword, "Obj_Draw");
  const bool select = Equal(keyword, "Obj_Select"), collision = Equal(keyword, "Obj_Collision");
  if (!unnon && !draw && !select && !collision) return 0;
  const std::optional<int32_t> value = Number(in, manager, -1, value_text, "value");
  if (!value) return 0;
  if (unnon) {
    state->object_extra[obj] = *value;
    model->first_model_value = *value;
    return 0;
  }
  state->object_kind[obj] = 1;
  if (draw) {
    state->object_draw[obj] = *value;
    model->SetBgPartEnabled(*value);
  } else if (select) {
    state->object_value[obj] = *value;
    model->SetActive(*value);
  } else {
    state->object_collision[obj] = *value;
    model->SetCollision(*value);
  }
  return 0;
}

int32_t RunObj(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> obj = Number(in, manager, kWrdLabelParam, in->GetText(0), "object");
  if (!obj || !InRange(in, *obj, kObjectCount, "object")) return 0;
  return SceneKind(manager) == 4 ? RunProgramWorldObj(in, manager, *obj) : RunStageObj(in, manager, *obj);
}

// ---------------------------------------------------------------- MVP, COL, PAL

int32_t RunMvp(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> point = Number(in, manager, kWrdLabelParam, in->GetText(0), "move point");
  if (!point) return 0;
  const char* keyword = in->GetText(2);
  if (SceneKind(manager) != 4 || Empty(keyword)) return 1;
  if (!InRange(in, *point, kMovePoints, "move point")) return 0;
  ProgWorldManager* world = managers.ProgramWorld();
  WrdScriptState* state = &cx->state;
  if (world == nullptr) return 1;
  if (Equal(keyword, "Obj_Hit")) {
    world->AddMovePoint(*point);
    if (ProgWorldManager::MovePoint* entry = world->FindMovePoint(*point)) world->InitMovePoint(entry, *point);
    state->pworld_move_points[*point] = 1;
  } else if (Equal(keyword, "off")) {
    world->RemoveMovePoint(*point);
    state->pworld_move_points[*point] = 0;
  }
  return 1;
}

int32_t RunCol(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  const std::optional<int32_t> number = Number(in, manager, kWrdLabelParam, in->GetText(0), "collision");
  if (!number) return 0;
  const char* on_off = in->GetText(2);
  if (SceneKind(manager) != 4 || Empty(on_off)) return 1;
  if (!InRange(in, *number, kCollisions, "collision")) return 0;
  ProgWorldManager* world = managers.ProgramWorld();
  WrdScriptState* state = &cx->state;
  if (world == nullptr) return 1;
  if (Equal(on_off, "on")) {
    world->AddCollision(*number);
    world->InitCollision(world->FindCollision(*number), *number);
    state->pworld_collisions[*number] = 1;
  } else if (Equal(on_off, "off")) {
    world->RemoveCollision(*number);
    state->pworld_collisions[*number] = 0;
  }
  return 1;
}

int32_t RunPal(WrdInterpreter* /*in*/) { return 0; }

constexpr WrdHandlerEntry kEntries[] = {
    {kWrdBGD, RunBgd}, {kWrdBGO, RunBgo}, {kWrdOBJ, RunObj}, {kWrdMVP, RunMvp}, {kWrdCOL, RunCol}, {kWrdPAL, RunPal},
};

}  // namespace

WrdHandlerList WrdStageCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }
