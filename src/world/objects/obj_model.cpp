#include "world/objects/obj_model.h"

#include <new>

#include "kernel/log.h"

void ObjModel::_Reset(int32_t object_id) {
  *this = ObjModel{};
  object_id_ = object_id;
  active_ = object_id >= 0;
  // A new object is selectable, drawn and solid until the story says otherwise.
  select_ = draw_ = collision_ = active_ ? 1 : 0;
}

void ObjModel::SetActive(int32_t value) {
  if (value == select_) return;
  select_ = value;
  ++apply_count_;
}

void ObjModel::SetBgPartEnabled(int32_t value) {
  if (value == draw_) return;
  draw_ = value;
  ++apply_count_;
}

void ObjModel::SetCollision(int32_t value) {
  if (value == collision_) return;
  collision_ = value;
  ++apply_count_;
}

void ObjModel::StartReaction(int32_t n) { reaction_ = n; }

void ObjModel::StartDeadReaction() { reaction_ = kDeadReaction; }

int32_t ObjModelManager::CreateObject(int32_t object_id, int32_t slot) {
  if (object_id < 0) return -1;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i].active_ && !slots_[i].releasing_ && slots_[i].object_id_ == object_id) return i;
  }
  if (slot < 0) {
    for (int32_t i = 0; i < kSlotCount && slot < 0; ++i) {
      if (!slots_[i].active_) slot = i;
    }
    if (slot < 0) {
      KtLog(KtLogLevel::kWarning, "ObjModelManager: no free slot for object %d", object_id);
      return -1;
    }
  } else if (slot >= kSlotCount || slots_[slot].active_) {
    return -1;
  }
  slots_[slot]._Reset(object_id);
  return slot;
}

ObjModel* ObjModelManager::FindObject(int32_t object_id) {
  for (ObjModel& model : slots_) {
    if (model.active_ && !model.releasing_ && model.object_id_ == object_id) return &model;
  }
  return nullptr;
}

ObjModel* ObjModelManager::GetSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount ? &slots_[slot] : nullptr; }

int32_t ObjModelManager::GetActiveCount() const {
  int32_t count = 0;
  for (const ObjModel& model : slots_) count += model.active_ ? 1 : 0;
  return count;
}

void ObjModelManager::ReleaseAll() {
  for (ObjModel& model : slots_) {
    if (model.active_ && !model.releasing_) model.releasing_ = true;
  }
}

bool ObjModelManager::AreAllReleased() const { return GetActiveCount() == 0; }

void ObjModelManager::MarkForRestore(int32_t object_id) {
  if (object_id >= 0 && object_id < kSlotCount) restore_marks_[object_id] = true;
}

void ObjModelManager::FinishRestore() {
  for (int32_t id = 0; id < kSlotCount; ++id) {
    if (!restore_marks_[id]) continue;
    restore_marks_[id] = false;
    if (FindObject(id) == nullptr) CreateObject(id, -1);
    if (ObjModel* model = FindObject(id)) model->SetActive(1);
  }
}

void ObjModelManager::Update() {
  for (ObjModel& model : slots_) {
    if (model.releasing_) model._Reset(-1);
  }
}
