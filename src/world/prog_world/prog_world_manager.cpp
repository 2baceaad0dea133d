#include "world/prog_world/prog_world_manager.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "kernel/log.h"

namespace {

ProgWorldManager* g_prog_world = nullptr;

// The index of the new entry of number n in a list whose entries say
// whether they hold a number: -1 when the list holds n or is full.
template <typename Entry, size_t N, typename Number>
int32_t AddTo(Entry (&list)[N], int32_t n, Number number) {
  if (n < 0) return -1;
  int32_t free = -1;
  for (size_t i = 0; i < N; ++i) {
    if (number(list[i]) == n) return -1;
    if (free < 0 && number(list[i]) < 0) free = static_cast<int32_t>(i);
  }
  if (free >= 0) {
    list[free] = Entry{};
    number(list[free]) = n;
  }
  return free;
}

template <typename Entry, size_t N, typename Number>
Entry* FindIn(Entry (&list)[N], int32_t n, Number number) {
  if (n < 0) return nullptr;
  for (Entry& entry : list) {
    if (number(entry) == n) return &entry;
  }
  return nullptr;
}

}  // namespace

ProgWorldManager* ProgWorldManager::Create() {
  if (g_prog_world == nullptr) {
    g_prog_world = new (std::nothrow) ProgWorldManager;
    if (g_prog_world == nullptr) KtLog(KtLogLevel::kError, "ProgWorldManager: no memory");
  }
  return g_prog_world;
}

ProgWorldManager* ProgWorldManager::GetInstance() { return g_prog_world; }

void ProgWorldManager::Destroy() {
  delete g_prog_world;
  g_prog_world = nullptr;
}

ProgWorldManager::~ProgWorldManager() { _ClearCharas(); }

void ProgWorldManager::_ClearCharas() {
  for (ProgWorldChara*& chara : charas_) {
    delete chara;
    chara = nullptr;
  }
}

// ---------------------------------------------------------------- maps

int32_t ProgWorldManager::AddMap(int32_t map_id) {
  if (map_id < 0) return -1;
  for (int32_t i = 0; i < kMapCount; ++i) {
    if (maps_[i] == map_id) return i;
  }
  for (int32_t i = 0; i < kMapCount; ++i) {
    if (maps_[i] < 0) {
      maps_[i] = map_id;
      return i;
    }
  }
  return -1;
}

bool ProgWorldManager::HasMap(int32_t map_id) const {
  if (map_id < 0) return false;
  for (int32_t id : maps_) {
    if (id == map_id) return true;
  }
  return false;
}

int32_t ProgWorldManager::GetMapCount() const {
  int32_t count = 0;
  for (int32_t id : maps_) count += id >= 0 ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------- areas, collisions, move points

int32_t ProgWorldManager::AddArea(int32_t n) {
  return AddTo(areas_, n, [](Area& a) -> int32_t& { return a.number; });
}
ProgWorldManager::Area* ProgWorldManager::FindArea(int32_t n) {
  return FindIn(areas_, n, [](Area& a) -> int32_t& { return a.number; });
}
void ProgWorldManager::InitArea(Area* area, int32_t n) {
  if (area != nullptr && area->number == n) area->active = true;
}
void ProgWorldManager::RemoveArea(int32_t n) {
  if (Area* area = FindArea(n)) *area = Area{};
}

int32_t ProgWorldManager::AddCollision(int32_t n) {
  return AddTo(collisions_, n, [](Collision& c) -> int32_t& { return c.number; });
}
ProgWorldManager::Collision* ProgWorldManager::FindCollision(int32_t n) {
  return FindIn(collisions_, n, [](Collision& c) -> int32_t& { return c.number; });
}
void ProgWorldManager::InitCollision(Collision* collision, int32_t n) {
  if (collision != nullptr && collision->number == n) collision->enabled = true;
}
void ProgWorldManager::RemoveCollision(int32_t n) {
  if (Collision* collision = FindCollision(n)) *collision = Collision{};
}

int32_t ProgWorldManager::AddMovePoint(int32_t n) {
  return AddTo(move_points_, n, [](MovePoint& p) -> int32_t& { return p.number; });
}
ProgWorldManager::MovePoint* ProgWorldManager::FindMovePoint(int32_t n) {
  return FindIn(move_points_, n, [](MovePoint& p) -> int32_t& { return p.number; });
}
void ProgWorldManager::InitMovePoint(MovePoint* point, int32_t n) {
  if (point != nullptr && point->number == n) point->position_count = 0;
}
void ProgWorldManager::RemoveMovePoint(int32_t n) {
  if (MovePoint* point = FindMovePoint(n)) *point = MovePoint{};
}

// ---------------------------------------------------------------- characters

int32_t ProgWorldManager::AddChara(int32_t id) {
  int32_t free_slot = -1;
  for (int32_t i = 0; i < kCharaCount; ++i) {
    if (charas_[i] != nullptr && charas_[i]->GetId() == id) return i;
    if (charas_[i] == nullptr && free_slot < 0) free_slot = i;
  }
  if (free_slot < 0) return -1;
  charas_[free_slot] = new (std::nothrow) ProgWorldChara(this, id);
  return charas_[free_slot] != nullptr ? free_slot : -1;
}

ProgWorldChara* ProgWorldManager::FindChara(int32_t id) {
  for (ProgWorldChara* chara : charas_) {
    if (chara != nullptr && chara->GetId() == id) return chara;
  }
  return nullptr;
}

bool ProgWorldManager::AreCharasReady() const {
  for (const ProgWorldChara* chara : charas_) {
    if (chara != nullptr && chara->loaded == 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------- objects

int32_t ProgWorldManager::AddObject(int32_t id) {
  const int32_t index = AddTo(objects_, id, [](ProgWorldObject& o) -> int32_t& { return o.id_; });
  if (index >= 0) objects_[index].loaded = 1;  // no object data to wait for yet
  return index;
}
ProgWorldObject* ProgWorldManager::FindObject(int32_t id) {
  return FindIn(objects_, id, [](ProgWorldObject& o) -> int32_t& { return o.id_; });
}
void ProgWorldManager::InitObject(ProgWorldObject* object, int32_t id) {
  if (object != nullptr && object->id_ == id) object->loaded = 1;
}
void ProgWorldManager::SetObjectParam(ProgWorldObject* object, const char* row_name, int32_t loop) {
  if (object == nullptr) return;
  std::snprintf(object->anim_row_, sizeof(object->anim_row_), "%s", row_name != nullptr ? row_name : "");
  object->anim_loop_ = loop;
}
bool ProgWorldManager::AreObjectsReady() const {
  for (const ProgWorldObject& object : objects_) {
    if (object.id_ >= 0 && object.loaded == 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------- icons

int32_t ProgWorldManager::SetCharaIcon(int32_t kind, int32_t chara, float value) {
  if (kind == 0 || FindCharaIcon(kind, chara) != nullptr) return -1;
  for (int32_t i = 0; i < kIconCount; ++i) {
    if (icons_[i].kind == 0) {
      icons_[i] = Icon{kind, chara, value};
      return i;
    }
  }
  return -1;
}

void ProgWorldManager::RemoveCharaIcon(int32_t kind, int32_t chara) {
  for (Icon& icon : icons_) {
    if (icon.kind != 0 && icon.kind == kind && icon.chara == chara) icon = Icon{};
  }
}

const ProgWorldManager::Icon* ProgWorldManager::FindCharaIcon(int32_t kind, int32_t chara) const {
  for (const Icon& icon : icons_) {
    if (icon.kind != 0 && icon.kind == kind && icon.chara == chara) return &icon;
  }
  return nullptr;
}

// ---------------------------------------------------------------- position points, camera

void ProgWorldManager::SetPositionPoint(int32_t point, float x, float y) {
  if (point < 0 || point >= kPointCount) return;
  point_set_[point] = true;
  points_[point][0] = x;
  points_[point][1] = y;
}

bool ProgWorldManager::GetPositionPoint(int32_t point, float* x, float* y) const {
  if (point < 0 || point >= kPointCount || !point_set_[point]) return false;
  *x = points_[point][0];
  *y = points_[point][1];
  return true;
}

void ProgWorldManager::SetCameraLimits(float left, float top, float right, float bottom) {
  limits_[0] = left;
  limits_[1] = top;
  limits_[2] = right;
  limits_[3] = bottom;
  limits_set_ = true;
}

void ProgWorldManager::SetCameraTargetPoint(float x, float y, int32_t frames) {
  camera_target_set_ = true;
  camera_target_[0] = x;
  camera_target_[1] = y;
  camera_frames_ = frames;
}

void ProgWorldManager::ClearCameraTarget() {
  camera_target_set_ = false;
  camera_target_[0] = camera_target_[1] = 0.0f;
  camera_frames_ = 0;
  camera_follow_ = CameraFollow{};
}

// ---------------------------------------------------------------- clear, frame

void ProgWorldManager::Clear() {
  ClearCameraTarget();
  _ClearCharas();
  for (ProgWorldObject& object : objects_) object = ProgWorldObject{};
  for (Area& area : areas_) area = Area{};
  for (Collision& collision : collisions_) collision = Collision{};
  for (MovePoint& point : move_points_) point = MovePoint{};
  for (int32_t& map : maps_) map = -1;
  map_enabled_ = 0;
  busy_ = false;
  selection_ = -1;
}

void ProgWorldManager::Update() {
  for (ProgWorldChara* chara : charas_) {
    if (chara != nullptr) chara->Frame();
  }
  for (ProgWorldObject& object : objects_) {
    if (object.id_ < 0 || object.IsIdle()) continue;
    if (object.move_kind_ == ProgWorldObject::kMoveToPoint) {
      object.x = object.target_[0];
      object.y = object.target_[1];
    } else if (const MovePoint* point = FindMovePoint(object.target_point_);
               point != nullptr && point->position_count > 0) {
      // A route ends at its last position.
      const int32_t last = std::min(point->position_count, kMovePointPositions) - 1;
      object.x = point->positions[last][0];
      object.y = point->positions[last][1];
    }
    object.StopMove();
  }
}
