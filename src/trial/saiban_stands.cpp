// The courtroom stands: building the entries, the calls on one character's
// stand, and the frame.
#include "trial/saiban_stands.h"

#include "world/characters/chara_model_manager.h"
#include "world/objects/obj_model.h"

void SaibanStands::_Clear() {
  for (SaibanStand*& entry : entries_) {
    delete entry;
    entry = nullptr;
  }
}

void SaibanStands::SetLayout(int32_t layout) {
  if (placed_ != 0 && layout == layout_) return;
  _Clear();
  layout_ = layout;
  int32_t count = 0;
  for (int32_t slot = 0; slot < CharaModelManager::kModelCount && count < kEntryCount; ++slot) {
    const CharaModel* chara = world_.charas.GetCharaModel(slot);
    if (chara == nullptr) continue;
    ObjModel* stand = world_.objects.FindObject(chara->stand_object);
    if (stand == nullptr) continue;  // a character without a stand gets no entry
    entries_[count++] = new SaibanStand(world_, layout_, slot, stand);
  }
  placed_ = 1;
}

SaibanStand* SaibanStands::_Find(int32_t chara) const {
  for (SaibanStand* entry : entries_) {
    if (entry != nullptr && entry->chara != nullptr && entry->chara->GetCharaId() == chara) return entry;
  }
  return nullptr;
}

void SaibanStands::MoveStand(int32_t chara, float radius, float height, float duration, float delay, int32_t eased,
                             int32_t shake_first, int32_t shake_at_end) {
  if (SaibanStand* entry = _Find(chara)) entry->Move(radius, height, duration, delay, eased, shake_first, shake_at_end);
}

void SaibanStands::ScheduleReturn(int32_t chara, float duration, float delay) {
  SaibanStand* entry = _Find(chara);
  if (entry == nullptr) return;
  entry->returnPending = 1;
  entry->returnDelay = delay;
  entry->returnDuration = duration;
  entry->eased = 1;
}

void SaibanStands::SetSpeed(float speed) {
  speed_ = speed;
  for (SaibanStand* entry : entries_) {
    if (entry != nullptr) entry->step = speed;
  }
}

bool SaibanStands::GetStandBase(int32_t chara, float out[3]) const {
  const SaibanStand* entry = _Find(chara);
  if (entry == nullptr) return false;
  out[0] = entry->baseX;
  out[1] = entry->baseY;
  out[2] = entry->baseZ;
  return true;
}

void SaibanStands::Update() {
  _Perform();
  for (SaibanStand* entry : entries_) {
    if (entry != nullptr) entry->Update(world_, layout_);
  }
}
