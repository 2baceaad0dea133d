#include "world/prog_world_manager.h"

#include <new>

#include "kernel/log.h"

namespace {

ProgWorldManager* g_world = nullptr;

}  // namespace

ProgWorldManager* ProgWorldManager::Create() {
  if (g_world == nullptr) {
    g_world = new (std::nothrow) ProgWorldManager;
    if (g_world == nullptr) KtLog(KtLogLevel::kError, "ProgWorldManager: no memory");
  }
  return g_world;
}

ProgWorldManager* ProgWorldManager::GetInstance() { return g_world; }

void ProgWorldManager::Destroy() {
  delete g_world;
  g_world = nullptr;
}

ProgWorldManager::~ProgWorldManager() {
  for (ProgWorldChara* chara : charas_) delete chara;
  for (ProgWorldObject* object : objects_) delete object;
}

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

int32_t ProgWorldManager::AddObject(int32_t id) {
  int32_t free_slot = -1;
  for (int32_t i = 0; i < kObjectCount; ++i) {
    if (objects_[i] != nullptr && objects_[i]->GetId() == id) return i;
    if (objects_[i] == nullptr && free_slot < 0) free_slot = i;
  }
  if (free_slot < 0) return -1;
  objects_[free_slot] = new (std::nothrow) ProgWorldObject(id);
  return objects_[free_slot] != nullptr ? free_slot : -1;
}

ProgWorldObject* ProgWorldManager::FindObject(int32_t id) {
  for (ProgWorldObject* object : objects_) {
    if (object != nullptr && object->GetId() == id) return object;
  }
  return nullptr;
}

bool ProgWorldManager::AreObjectsReady() const {
  for (const ProgWorldObject* object : objects_) {
    if (object != nullptr && object->loaded == 0) return false;
  }
  return true;
}

bool ProgWorldManager::AreCharasReady() const {
  for (const ProgWorldChara* chara : charas_) {
    if (chara != nullptr && chara->loaded == 0) return false;
  }
  return true;
}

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
  camera_target_[0] = x;
  camera_target_[1] = y;
  camera_frames_ = frames;
}

void ProgWorldManager::Update() {
  for (ProgWorldChara* chara : charas_) {
    if (chara != nullptr) chara->Frame();
  }
  for (ProgWorldObject* object : objects_) {
    if (object != nullptr) object->Frame();
  }
}
