// The exploration controller's map work: the medal reactions of the objects,
// the collection of map 31, the safe and the doors of map 135, the chapter-6
// menu and the area points.
#include <cstring>
#include <new>

#include "adventure/chapter6_menu.h"
#include "casino/safe_dial_game.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/resource_block.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "tables/game_resident_manager.h"
#include "world/objects/area_point.h"
#include "world/stage/bg_model.h"
#include "world/objects/obj_model.h"

namespace {

// The fields of a medal-reaction record (16 bytes, little-endian).
enum MedalField : int32_t {
  kMedalMap = 0,       // u16
  kMedalObject = 2,    // byte
  kMedalChapter = 3,   // byte
  kMedalVariant = 4,   // byte, 2 = any
  kMedalReaction = 5,  // byte, 0 none
  kMedalValue = 6,     // byte: the reaction's second value and the medal value
  kMedalLeft = 7,      // byte: the reaction's third value and the medals left
  kMedalForm = 8,      // byte, 1 = second form
  kMedalFormValue = 9, // i8
  kMedalValueA = 10,   // i16
  kMedalValueB = 12,   // i16, -1 keeps
  kMedalLinked = 14,   // i16, -1 none
};
constexpr uint8_t kAnyVariant = 2;
constexpr int32_t kFirstCollected = 6, kLastCollected = 37, kNotCollected = 21;
constexpr int32_t kCollectionSwitch = 42, kCollectionGate = 44, kCollectionPrize = 45;
constexpr int32_t kSafeTimeOutJump = 3;

ObjModel* FindObject(int32_t object) {
  ObjModelManager* objects = ObjModelManager::GetInstance();
  return objects != nullptr ? objects->FindObject(object) : nullptr;
}

void HideObject(ObjModel* object) {
  object->shown = 0;
  object->SetBgPartEnabled(0);
  object->SetActive(0);
  object->event_word = 0;
}

bool Collected(const WrdScriptState& state, int32_t object) {
  return ((state.collection_bits >> (object - kFirstCollected)) & 1u) != 0;
}

}  // namespace

// ---------------------------------------------------------------- medal reactions

void AdvSceneController::LoadMedalReactions(int32_t chapter, int32_t variant) {
  GameResidentManager* residents = GameResidentManager::GetInstance();
  const uint8_t* data = residents != nullptr ? static_cast<const uint8_t*>(residents->GetData(kMedalFile)) : nullptr;
  const int32_t size = residents != nullptr ? residents->GetSize(kMedalFile) : 0;
  LoadMedalReactions(chapter, variant, data, size);
}

void AdvSceneController::LoadMedalReactions(int32_t chapter, int32_t variant, const uint8_t* data, int32_t size) {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return;
  state->medal_reaction_count = 0;
  if (data == nullptr || size <= 0) return;
  if (size % kWrdMedalReactionSize != 0)
    KtLog(KtLogLevel::kWarning, "scene: \"%s\" has %d bytes, not whole records; the tail is left out", kMedalFile,
          size);
  const int32_t records = size / kWrdMedalReactionSize;
  bool full_logged = false;
  for (int32_t i = 0; i < records; ++i) {
    const uint8_t* record = data + static_cast<size_t>(i) * kWrdMedalReactionSize;
    if (record[kMedalChapter] != chapter) continue;
    if (record[kMedalVariant] != variant && record[kMedalVariant] != kAnyVariant) continue;
    if (state->medal_reaction_count >= kWrdMedalReactionCount) {
      // The list's room in the save image is fixed.
      if (!full_logged)
        KtLog(KtLogLevel::kWarning, "scene: more than %d medal reactions for chapter %d; the rest are left out",
              kWrdMedalReactionCount, chapter);
      full_logged = true;
      continue;
    }
    std::memcpy(state->medal_reactions[state->medal_reaction_count++], record, kWrdMedalReactionSize);
  }
}

void AdvSceneController::ApplyMedalReactions(int32_t map_id) {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return;
  const int32_t count = state->medal_reaction_count < kWrdMedalReactionCount ? state->medal_reaction_count
                                                                              : kWrdMedalReactionCount;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* entry = state->medal_reactions[i];
    if (ReadLe16(entry + kMedalMap) != map_id) continue;
    const int32_t number = entry[kMedalObject];
    ObjModel* object = FindObject(number);
    if (object == nullptr) continue;
    if (map_id == kCollectionMap && number - kFirstCollected <= 31 && entry[kMedalReaction] == 0)
      entry[kMedalReaction] = 1;
    if (entry[kMedalReaction] == 0) {
      object->SetReaction(0, 0, 0, 1, 0);
    } else if (entry[kMedalForm] == 1) {
      object->SetReaction(entry[kMedalReaction], entry[kMedalValue], entry[kMedalLeft], 2,
                          static_cast<int8_t>(entry[kMedalFormValue]));
    } else {
      object->SetReaction(entry[kMedalReaction], entry[kMedalValue], entry[kMedalLeft], 1, 0);
    }
    const int32_t value_b = int16_t(ReadLe16(entry + kMedalValueB));
    if (value_b != -1) object->value_b = value_b;
    object->value_a = int16_t(ReadLe16(entry + kMedalValueA));
    const int32_t linked = int16_t(ReadLe16(entry + kMedalLinked));
    if (linked != -1) {
      if (ObjModel* other = FindObject(linked)) other->linked_object = number;
    }
  }
  if (map_id != kCollectionMap) return;
  for (int32_t n = kFirstCollected; n <= kLastCollected; ++n) {
    ObjModel* object = Collected(*state, n) ? FindObject(n) : nullptr;
    if (object != nullptr) HideObject(object);
  }
}

int32_t AdvSceneController::TakeMedal(int32_t map_id, int32_t object) {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return 0;
  const int32_t count = state->medal_reaction_count < kWrdMedalReactionCount ? state->medal_reaction_count
                                                                              : kWrdMedalReactionCount;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* entry = state->medal_reactions[i];
    if (ReadLe16(entry + kMedalMap) != map_id || entry[kMedalObject] != object) continue;
    if (entry[kMedalLeft] == 0) return 0;
    --entry[kMedalLeft];
    SaveData::AddMedals(entry[kMedalValue]);
    // The last medal of an object takes it (the collection of map 31 counts it).
    if (entry[kMedalLeft] == 0) {
      if (ObjModel* model = FindObject(object)) model->taken = 1;
    }
    return entry[kMedalValue];
  }
  return 0;
}

// ---------------------------------------------------------------- map 31

void AdvSceneController::UpdateCollection() {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return;
  if (state->object_draw[kCollectionSwitch] != 0) {
    state->object_draw[kCollectionGate] = state->object_draw[kCollectionPrize] = 0;
    for (int32_t n = kFirstCollected; n <= kLastCollected; ++n) state->object_draw[n] = 0;
  }
  int32_t count = 0;
  for (int32_t n = kFirstCollected; n <= kLastCollected; ++n) {
    if (n == kNotCollected) continue;
    ObjModel* object = FindObject(n);
    if (object != nullptr && object->taken != 0 && !Collected(*state, n)) {
      state->collection_bits |= 1u << (n - kFirstCollected);
      HideObject(object);
    }
    if (Collected(*state, n)) ++count;
  }
  if (state->collection_opened != 0) return;
  ObjModel* gate = FindObject(kCollectionGate);
  if (count >= kCollectionTarget) {
    if (ObjModel* prize = FindObject(kCollectionPrize)) {
      prize->SetBgPartEnabled(1);
      prize->SetCollision(1);
      prize->SetActive(1);
    }
    state->object_draw[kCollectionPrize] = state->object_collision[kCollectionPrize] =
        state->object_value[kCollectionPrize] = 1;
    if (gate != nullptr) {
      gate->SetCollision(1);
      gate->SetActive(1);
    }
    state->object_collision[kCollectionGate] = state->object_value[kCollectionGate] = 1;
    state->collection_opened = 1;
  } else {
    if (gate != nullptr) gate->SetActive(0);
    state->object_value[kCollectionGate] = 0;
  }
}

// ---------------------------------------------------------------- map 135

void AdvSceneController::UpdateMapDoors() {
  WrdScriptState* state = manager_->GetWorkingState();
  if (state == nullptr) return;
  if (state->map_id != kSafeMap) {
    door_value[0] = door_value[1] = -1.0f;
    return;
  }
  _SetDoors(true);
}

void AdvSceneController::_SetDoors(bool animate) {
  WrdScriptState* state = manager_->GetWorkingState();
  BgModel* stage = BgModel::GetInstance();
  const bool open = state->safe_opened != 0;
  for (int32_t i = 0; i < 2; ++i) {
    BgModelStageObject* door = stage != nullptr ? stage->GetStageObject(1 + i) : nullptr;
    if (door == nullptr || door_value[i] == state->door_value[i]) continue;
    if (animate) door->PlayAnime(open ? 3 : 2, 0, 0.0f);
    door->rotation[1] = open ? 90.0f : WrdDoorAngle(state->door_value[i], i == 1);
    door_value[i] = state->door_value[i];
  }
}

void AdvSceneController::_SafeDial() {
  WrdScriptState* state = manager_->GetWorkingState();
  auto allow = [&](int32_t on) {
    manager_->SetHelpAllowed(on);
    manager_->SetHandbookAllowed(on);
  };
  auto end_game = [&]() {
    delete safe_dial;
    safe_dial = nullptr;
    state->interpreter_hold = 0;
    allow(1);
  };
  switch (phase) {
    case 53:
      state->safe_opened = 0;
      allow(0);
      if (safe_dial == nullptr) {
        safe_dial = new (std::nothrow) SafeDialGame();
        if (safe_dial != nullptr) safe_dial->Start();
      } else {
        safe_dial->Resume();
      }
      if (safe_dial == nullptr) {
        end_game();
        phase = kScenePhaseWaiting;
        return;
      }
      safe_dial->Step();
      phase = 55;
      return;
    case 55: {
      const int32_t result = safe_dial != nullptr ? safe_dial->Step() : SafeDialGame::kQuit;
      if (result == SafeDialGame::kQuit) {
        manager_->JumpToNumberLabel(kSafeTimeOutJump);
        end_game();
        phase = kScenePhaseWaiting;
        return;
      }
      if (result == SafeDialGame::kFailed) {
        manager_->JumpToNumberLabel(2);
        _Done();
        return;
      }
      if (result == SafeDialGame::kOpened) {
        state->safe_opened = 1;
        manager_->JumpToNumberLabel(1);
        state->interpreter_hold = 0;
        allow(1);
        phase = kScenePhaseWaiting;
        return;
      }
      // The doors follow the dial (the safe is shut while it runs).
      _SetDoors(false);
      // Only a time limit on the screen can run out.
      if (WrdTimeLimitPresent(*state) && WrdTimeLeft(*state) < 1) {
        manager_->JumpToChoiceLabel("ChkTimeOut");
        state->safe_opened = 0;
        phase = 56;
      }
      return;
    }
    case 56:
      if (safe_dial != nullptr) safe_dial->Stop();
      phase = 57;
      return;
    case 57:
      if (safe_dial != nullptr && safe_dial->Step() != SafeDialGame::kQuit) return;
      end_game();
      phase = kScenePhaseWaiting;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- chapter-6 menu, area points

int32_t AdvSceneController::OpenChapter6Menu() {
  WrdScriptState* state = manager_->GetWorkingState();
  switch (chapter6_menu_state) {
    case 0:
      delete chapter6_menu;
      chapter6_menu = NewChapter6Menu(special_menu_host_);
      if (chapter6_menu == nullptr) return 0;
      chapter6_menu->Load();
      chapter6_menu_state = 1;
      return 0;
    case 1:
      if (chapter6_menu == nullptr) {
        chapter6_menu_state = 0;
        return 0;
      }
      chapter6_menu->Update();
      if (chapter6_menu->IsLoaded() == 0) return 0;
      chapter6_menu->Resume(state != nullptr ? state->chapter6_menu_page : 0);
      chapter6_menu_state = 2;
      return 1;
    default:
      return 1;
  }
}

void AdvSceneController::ReleaseChapter6Menu() {
  delete chapter6_menu;
  chapter6_menu = nullptr;
  chapter6_menu_state = 0;
}

AreaPoint* AdvSceneController::GetAreaPoint(int32_t object) {
  AreaPointManager* points = AreaPointManager::GetInstance();
  return points != nullptr ? points->FindPoint(object) : nullptr;
}
