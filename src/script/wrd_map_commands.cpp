// The map commands: MAP (a stage's preload, load, tear-down and start; the
// program world's maps), ARE (area points and hit areas) and MPF (the
// map-point flags).
//
// A location change is MAP "mapModeDelete" (8 frames), MAP "mapModeLoad" (2
// frames), then MAP without a mode or with a start-animation mode once the
// stage has loaded. Every wait on the stage ends the story with an error
// naming the stage and the command when the stage's load has failed, instead
// of holding the story (and the faded-out screen) for ever.
//
// Still to come with their parts of the game: the casino window of maps 240
// and 241 and the adventure-scene controller (the start animation's external
// wait, the chapter-6 menu, the area points it owns); the story runs on
// without them.
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_handler_table.h"
#include "script/wrd_world_command_support.h"
#include "shell/loading_screen.h"
#include "tables/map_tables.h"
#include "world/objects/area_point.h"
#include "world/objects/obj_model.h"
#include "world/prog_world/prog_world_manager.h"
#include "trial/saiban_manager.h"
#include "world/exploration/tansaku_manager.h"

using namespace wrd_world;

namespace wrd_world {

void LoadStage(const WrdScriptManager* manager, const char* map_name) {
  const WrdWorld& managers = manager->World();
  if (BgModel* stage = managers.Stage()) {
    stage->SetLanguageWord(manager->GetLanguageWord());
    stage->Load(map_name);
    // The story shows a stage it loads (its state records it as shown).
    stage->SetVisible(1);
  }
}

bool IsMap3d(const char* map_name) {
  const DataTableRow row = MapTable::FindRow(map_name);
  return Equal(row.IsValid() ? MapTable::GetType(row) : nullptr, "3D");
}

}  // namespace wrd_world

namespace {

constexpr int16_t kNoSpeakerPlate = 998;
constexpr int32_t kObjectCount = 100;
constexpr int32_t kMapPointWords = 1000;
constexpr int32_t kProgramWorldAreas = 20;
constexpr int32_t kHeroChara = 0;
// Frames the story waits after a stage is cleared (work 5).
constexpr int16_t kStageClearWait = 8;

bool IsCourtMap(int32_t map) { return map == 300 || map == 308 || map == 310 || map == 311 || map == 961; }

// Speaker, name plate and the third speaker value.
void ClearSpeaker(WrdScriptState* state, int16_t speaker) {
  state->name_plate[0] = speaker;
  state->name_plate[1] = kNoSpeakerPlate;
  state->name_plate[2] = 0;
}

// ---------------------------------------------------------------- MAP

// The program world's map clear: its lists and the state's words of it.
void ClearProgramWorld(const WrdWorld& managers, WrdScriptState* state) {
  if (ProgWorldManager* world = managers.ProgramWorld()) world->Clear();
  std::memset(state->pworld_move_points, 0, sizeof(state->pworld_move_points));
  std::memset(state->pworld_collisions, 0, sizeof(state->pworld_collisions));
  std::memset(state->pworld_areas, 0, sizeof(state->pworld_areas));
  std::memset(state->object_kind, 0, sizeof(state->object_kind));
  std::memset(state->object_value, 0, sizeof(state->object_value));
  // The objects' animation rows go with the objects.
  std::memset(state->object_param_kind, 0, sizeof(state->object_param_kind));
  std::memset(state->object_param_id, 0, sizeof(state->object_param_id));
  for (int32_t i = 0; i < kWrdCharaSlotCount; ++i) {
    state->chara_id[i] = -1;
    state->pworld_chara_placed[i] = 0;
    state->pworld_chara_position[i][0] = state->pworld_chara_position[i][1] = 0.0f;
    state->pworld_chara_shown[i] = state->pworld_chara_shown2[i] = 0;
    state->pworld_look_mode[i] = state->pworld_look_arg[i] = state->pworld_look_arg2[i] = 0;
    state->pworld_look_target[i][0] = state->pworld_look_target[i][1] = 0.0f;
  }
}

int32_t RunProgramWorldMap(WrdInterpreter* in, WrdScriptManager* manager, int32_t map) {
  const WrdWorld& managers = manager->World();
  WrdScriptState* state = manager->GetWorkingState();
  state->map_id = static_cast<int16_t>(map);
  state->previous_map_id = 0;
  if (Equal(in->GetText(2), "mapModeDelete")) {
    state->map_id = -1;
    ClearSpeaker(state, kNoSpeakerPlate);
    ClearProgramWorld(managers, state);
    return 0;
  }
  ProgWorldManager* world = managers.ProgramWorld();
  if (world == nullptr) {
    // The world managers make it; without them no map can ever come.
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "MAP: no program world for the map \"%.60s\"",
             in->GetText(0));
    return 0;
  }
  if (world->HasMap(map)) {
    // The field's stage lies under it: the map is enabled once it has loaded,
    // seen from its start point.
    const int32_t ready = StageReady(in, managers, false);
    if (ready <= 0) return ready < 0 ? 0 : in->Wait();
    if (world->IsMapEnabled() == 0) {
      if (TansakuManager* tansaku = managers.Exploration()) {
        tansaku->PlacePlayer(0, 0, 0, 0.0f, 0.0f, 0.0f, 0);
        tansaku->ShowStage(1);
      }
      LoadingScreen::Hide();
    }
    world->EnableMap(1);
    return 0;
  }
  // Loading map n: the map joins the field's list and its stage is loaded.
  if (world->AddMap(map) < 0) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "MAP: the program world's map list is full (\"%.60s\")",
             in->GetText(0));
    return 0;
  }
  world->EnableMap(0);
  LoadStage(manager, in->GetText(0));
  return in->Wait();
}

// "mapModeDelete": the stage, its models and the scene's speaker go.
int32_t DeleteStage(WrdInterpreter* in, WrdScriptManager* manager, int32_t kind) {
  if (manager->AreCharaModelsReady() == 0) return in->Wait();
  manager->ClearStageScene(kind);
  manager->GetWorkingState()->map_id = -1;
  return 0;
}

// The start animation runs under the scene controller, which holds the
// story (external wait) until exploration is idle again.
// Without a controller (the scene not built yet) nothing would end the hold.
void HoldForSceneController(WrdScriptManager* manager) {
  AdvSceneController* adv = manager->Scene().GetAdvSceneController();
  VodezaSceneController* vodeza = manager->Scene().GetVodezaSceneController();
  if (adv != nullptr) adv->request = 3;
  if (vodeza != nullptr) vodeza->request = 3;
  if (adv != nullptr || vodeza != nullptr) manager->GetWorkingState()->external_wait = 1;
}

// Without a mode: the loaded stage is started, the player placed.
int32_t StartStage(WrdInterpreter* in, WrdScriptManager* manager, int32_t kind, int32_t map) {
  const WrdWorld& managers = manager->World();
  WrdScriptState* state = manager->GetWorkingState();
  const char* map_name = in->GetText(0);
  const char* mode = in->GetText(2);
  if (!Equal(in->GetText(1), "mapStartDebug") && (kind == 1 || kind == 3)) {
    if (TansakuManager* tansaku = managers.Exploration())
      tansaku->PlacePlayer(state->map_jump_entry, 0, 0, 0.0f, 0.0f, 0.0f, 0);
    manager->Loader().LoadMapText(map_name);
  }
  TansakuManager* tansaku = managers.Exploration();
  if (Equal(mode, "mapModeStartAnimOn")) {
    if (tansaku != nullptr) tansaku->ShowStage(0);
    LoadingScreen::Hide();
    if (kind == 1 || kind == 3) HoldForSceneController(manager);
  } else if (Equal(mode, "mapModeStartAnimOff")) {
    if (tansaku != nullptr) tansaku->ShowStage(1);
    SaibanManager* court = managers.Courtroom();
    if (kind == 1 || kind == 3) {
      HoldForSceneController(manager);
      LoadingScreen::Hide();
    } else if (kind == 2 && IsCourtMap(map)) {
      if (court != nullptr) {
        court->SetStage(1);
        court->ResetSeats();
        court->SetSeatMode(0);
      }
    } else if (kind == 2 && map == 301) {
      if (court != nullptr) {
        court->ResetSeats();
        court->SetSeatMode(1);
      }
    } else {
      LoadingScreen::Hide();
    }
  }
  return 0;
}

int32_t RunMap(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const char* map_name = in->GetText(0);
  const std::optional<int32_t> map = Number(in, manager, kWrdLabelMap, map_name, "map");
  if (!map) return 0;
  const int32_t kind = SceneKind(manager);
  if (kind == 4) return RunProgramWorldMap(in, manager, *map);

  const char* start = in->GetText(1);
  const char* mode = in->GetText(2);
  std::optional<int32_t> start_point;
  if (!Empty(start) && !Equal(start, "mapStartPosNon")) {
    start_point = Number(in, manager, kWrdLabelMap, start, "start position");
    if (!start_point) return 0;
  }
  BgModel* stage = managers.Stage();
  if (Equal(mode, "mapModePreload")) {
    if (start_point) state->map_jump_entry = static_cast<int16_t>(*start_point);
    if (stage != nullptr) {
      stage->SetLanguageWord(manager->GetLanguageWord());
      stage->Preload(map_name);
    }
    manager->SetPreloadedMap(map_name);
    return 0;
  }
  const bool load = Equal(mode, "mapModeLoad");
  const bool remove = Equal(mode, "mapModeDelete");
  if (load) {
    if (!CharaModelsReleased(managers)) return in->Wait();
    const int32_t ready = StageReady(in, managers, false);
    if (ready <= 0) return ready < 0 ? 0 : in->Wait();
  } else if (!remove) {
    const int32_t ready = StageReady(in, managers, false);
    if (ready <= 0) return ready < 0 ? 0 : in->Wait();
  }
  if (start_point) state->map_jump_entry = static_cast<int16_t>(*start_point);
  if (load && *map != state->map_id) {
    state->previous_map_id = state->map_id;
    state->map_id = static_cast<int16_t>(*map);
  }

  state->map_is_3d = IsMap3d(map_name) ? 1 : 0;
  if (kind == 1) manager->SetHelpName(state->map_is_3d != 0 ? "HelpTansaku3D" : "HelpTansaku25D");
  state->SetWork(kWorkMap, state->map_id);
  if (*map == 301) {
    if (SaibanManager* court = managers.Courtroom()) court->SetStage(0);
  }

  if (remove) return DeleteStage(in, manager, kind);
  if (load) {
    state->exploration_camera_mode = 0;
    if (AdvUiManager* adv = cx->scene.GetAdvUi()) adv->SetMap(state->map_id);
    LoadStage(manager, map_name);
    state->lens_flare_mask = 0;
    state->light_set_count = 0;
    state->stage_visible = 1;
    state->SetWork(kWorkWait, 2);
    return 0;
  }
  return StartStage(in, manager, kind, *map);
}

// ---------------------------------------------------------------- ARE

int32_t RunAre(WrdInterpreter* in) {
  WrdCommandContext* cx = Context(in);
  if (cx == nullptr) return 0;
  const WrdWorld& managers = cx->world;
  WrdScriptManager* manager = &cx->manager;
  WrdScriptState* state = &cx->state;
  const std::optional<int32_t> n = Number(in, manager, kWrdLabelParam, in->GetText(0), "area number");
  if (!n) return 0;
  const char* mode = in->GetText(1);
  const char* third = in->GetText(2);
  if (SceneKind(manager) == 4) {
    if (!InRange(in, *n, kProgramWorldAreas, "program-world area")) return 0;
    ProgWorldManager* world = managers.ProgramWorld();
    if (world == nullptr) return 0;
    if (Equal(third, "Obj_Hit")) {
      world->AddArea(*n);
      world->InitArea(world->FindArea(*n), *n);
      state->pworld_areas[*n] = 1;
    } else if (Equal(third, "off")) {
      world->RemoveArea(*n);
      state->pworld_areas[*n] = 0;
    }
    return 0;
  }
  const int32_t ready = StageReady(in, managers, true);
  if (ready <= 0) return ready < 0 ? 0 : in->Wait();
  if (!InRange(in, *n, kObjectCount, "area number")) return 0;
  AreaPointManager* points = managers.AreaPoints();
  if (Equal(third, "Obj_Hit")) {
    state->object_kind[*n] = 2;
    state->object_collision[*n] = 1;
    state->object_value[*n] = 1;
    if (points != nullptr) points->CreatePoint(*n, -1);
    return 1;
  }
  // Points come only from "Obj_Hit" and the stage is ready: a point that is
  // missing now never comes, and waiting on it would hold the story for ever.
  AreaPoint* point = points != nullptr ? points->FindPoint(*n) : nullptr;
  if (point == nullptr) {
    in->Fail(WrdFault::kCommand, in->GetCommandPosition(), "ARE: area %d has no area point (no \"Obj_Hit\" made one)",
             *n);
    return 0;
  }
  if (Equal(mode, "Obj_Select")) {
    const std::optional<int32_t> value = Number(in, manager, -1, third, "value");
    if (!value) return 0;
    state->object_value[*n] = *value;
    point->SetValue(*value);
  }
  return 0;
}

// ---------------------------------------------------------------- MPF

// The all-clear keywords and the bits they clear in the named map's word.
uint32_t AllClearMask(const char* name) {
  if (Equal(name, "mpfbDestinationAllClear")) return 1u << 28;
  if (Equal(name, "mpfbJumpAllClear")) return 1u << 30;
  if (Equal(name, "mpfbAllClear")) return 1u << 31;
  if (Equal(name, "mpfbCharaAllClear")) return 0xFFu;
  return 0;
}

int32_t RunMpf(WrdInterpreter* in) {
  WrdScriptManager* manager = Run(in);
  if (manager == nullptr) return 1;
  WrdScriptState* state = manager->GetWorkingState();
  const std::optional<int32_t> word = Number(in, manager, kWrdLabelMap, in->GetText(1), "map");
  if (!word) return 0;
  if (!InRange(in, *word, kMapPointWords, "map-point word")) return 0;
  const char* bit_name = in->GetText(2);
  if (const uint32_t mask = AllClearMask(bit_name)) {
    state->map_point_bits[*word] &= ~mask;
    return 1;
  }
  const std::optional<int32_t> bit = Number(in, manager, -1, bit_name, "map-point bit");
  if (!bit) return 0;
  const uint32_t mask = 1u << (static_cast<uint32_t>(*bit) % 32u);
  if (Equal(in->GetText(0), "on")) {
    state->map_point_bits[*word] |= mask;
  } else if (Equal(in->GetText(0), "off")) {
    state->map_point_bits[*word] &= ~mask;
  }
  return 1;
}

constexpr WrdHandlerEntry kEntries[] = {{kWrdMAP, RunMap}, {kWrdARE, RunAre}, {kWrdMPF, RunMpf}};

}  // namespace

void WrdScriptManager::StoreProgramWorldHeroPosition() {
  const WrdWorld& managers = context_.world;
  WrdScriptState* state = GetWorkingState();
  if (state == nullptr || state->GetWork(kWorkMode) != 4) return;
  const int32_t slot = FindCharaSlot(kHeroChara);
  ProgWorldManager* world = managers.ProgramWorld();
  const ProgWorldChara* hero = world != nullptr ? world->FindChara(kHeroChara) : nullptr;
  if (slot < 0 || state->chara_id[slot] != kHeroChara || hero == nullptr) return;
  state->pworld_chara_placed[slot] = 1;
  state->pworld_chara_position[slot][0] = hero->x;
  state->pworld_chara_position[slot][1] = hero->y;
}

WrdHandlerList WrdMapCommandHandlers() { return {kEntries, sizeof(kEntries) / sizeof(kEntries[0])}; }

// ---------------------------------------------------------------- the stage scene's clear

void WrdScriptManager::ClearStageScene(int32_t kind) {
  const WrdWorld& managers = context_.world;
  WrdScriptState* state = working_;
  if (state == nullptr) return;
  if (CharaModelManager* models = managers.CharaModels()) {
    models->HideAll();
    models->ReleaseAll();
  }
  if (ObjModelManager* objects = managers.Objects()) objects->ReleaseAll();
  if (AreaPointManager* points = managers.AreaPoints()) points->DestroyAll();
  ResetCharaSlots();
  ResetObjects();
  ResetStageObjects();
  for (int32_t& chara : state->walking_chara) chara = -1;
  ClearSpeaker(state, -1);
  state->hero_chara_plus_one = 0;
  if (kind == 1 && scene_.GetAdvSceneController() != nullptr) scene_.GetAdvSceneController()->ReleaseChapter6Menu();
  if (kind == 1 && scene_.GetAdvUi() != nullptr && scene_.GetAdvUi()->GetWorldView().field_marker_mode != 0) {
    for (int32_t i = 0; i < 4; ++i) scene_.GetAdvUi()->SetFieldMarker(i, -1, 0, 0.0f);
  }
  if (kind == 2) {
    if (SaibanManager* court = managers.Courtroom()) court->ClearSeatModels();
  }
  if (BgModel* stage = managers.Stage()) stage->Unload();
  if (scene_.GetAdvUi() != nullptr) scene_.GetAdvUi()->SetMap(-1);
  state->SetWork(kWorkWait, kStageClearWait);
}
