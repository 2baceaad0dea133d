#include "world/prog_world_manager.h"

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

void ProgWorldObject::MoveTo(float x, float y, float speed) {
  move_kind_ = 1;
  target_[0] = x;
  target_[1] = y;
  speed_ = speed;
  target_point_ = -1;
}

void ProgWorldObject::MoveToPoint(int32_t move_point, float speed) {
  move_kind_ = 2;
  target_point_ = move_point;
  speed_ = speed;
}

ProgWorldManager* ProgWorldManager::GetInstance() {
  if (g_prog_world == nullptr) {
    g_prog_world = new (std::nothrow) ProgWorldManager;
    if (g_prog_world == nullptr) KtLog(KtLogLevel::kError, "ProgWorldManager: no memory");
  }
  return g_prog_world;
}

void ProgWorldManager::Destroy() {
  delete g_prog_world;
  g_prog_world = nullptr;
}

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

int32_t ProgWorldManager::AddObject(int32_t id) {
  const int32_t index = AddTo(objects_, id, [](ProgWorldObject& o) -> int32_t& { return o.id_; });
  if (index >= 0) objects_[index].loaded_ = true;  // no object data to wait for yet
  return index;
}
ProgWorldObject* ProgWorldManager::FindObject(int32_t id) {
  return FindIn(objects_, id, [](ProgWorldObject& o) -> int32_t& { return o.id_; });
}
void ProgWorldManager::InitObject(ProgWorldObject* object, int32_t id) {
  if (object != nullptr && object->id_ == id) object->loaded_ = true;
}
void ProgWorldManager::SetObjectParam(ProgWorldObject* object, const char* row_name, int32_t loop) {
  if (object == nullptr) return;
  std::snprintf(object->anim_row_, sizeof(object->anim_row_), "%s", row_name != nullptr ? row_name : "");
  object->anim_loop_ = loop;
}
bool ProgWorldManager::AreObjectsReady() const {
  for (const ProgWorldObject& object : objects_) {
    if (object.id_ >= 0 && !object.loaded_) return false;
  }
  return true;
}

void ProgWorldManager::Clear() {
  ClearCameraTarget();
  for (ProgWorldObject& object : objects_) object = ProgWorldObject{};
  for (Area& area : areas_) area = Area{};
  for (Collision& collision : collisions_) collision = Collision{};
  for (MovePoint& point : move_points_) point = MovePoint{};
  for (int32_t& map : maps_) map = -1;
  map_enabled_ = 0;
}
