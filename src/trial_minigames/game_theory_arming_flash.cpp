#include "trial_minigames/game_theory_arming_flash.h"

#include "kernel/log.h"
#include "kernel/string_hash.h"

int32_t GameTheoryArmingFlash::Load(const char* path, int32_t layer, int32_t priority) {
  const int32_t slot = slots_.Load(path, kGroup, -1);
  if (slot < 0) {
    KtLog(KtLogLevel::kWarning, "theory arming: flash %s could not be loaded; it draws nothing", path);
    return -1;
  }
  if (slot < kSlots) {
    layers_[slot] = static_cast<int16_t>(layer);
    priorities_[slot] = priority;
    pending_[slot] = true;
  }
  return slot;
}

bool GameTheoryArmingFlash::IsLoaded(int32_t flash) {
  if (slots_.IsFailed(flash)) return true;  // settled: it draws nothing
  if (!slots_.IsLoaded(flash)) return false;
  if (flash >= 0 && flash < kSlots && pending_[flash]) {
    slots_.SetLayer(flash, layers_[flash]);
    slots_.SetPriority(flash, priorities_[flash]);
    slots_.ReserveSpriteLabels(flash, 50);
    pending_[flash] = false;
  }
  return true;
}

void GameTheoryArmingFlash::SetDictionaryText(int32_t flash, const char* key, const char16_t* text) {
  if (key == nullptr || slots_.IsFailed(flash)) return;
  slots_.SetDictionaryText(flash, KtStringHash(key), text != nullptr ? text : u"");
}

int32_t GameTheoryArmingFlash::CreateInstance(int32_t library, int32_t layer, int32_t priority) {
  if (library < 0 || slots_.IsFailed(library) || !slots_.IsLoaded(library)) return -1;
  const int32_t slot = slots_.CreateInstance(library, "theory_arming_instance", -1);
  if (slot < 0) {
    KtLog(KtLogLevel::kWarning, "theory arming: no slot for an instance of flash slot %d; it draws nothing", library);
    return -1;
  }
  if (slot < kSlots) {
    pending_3d_[slot] = Pending3d{};
    pending_3d_[slot].tracked = true;
    pending_3d_[slot].waiting = true;
    pending_3d_[slot].layer = static_cast<int16_t>(layer);
    pending_3d_[slot].priority = priority;
  }
  _Settle3d(slot);
  return slot;
}

void GameTheoryArmingFlash::Place3d(int32_t flash, const float (&position)[3], const float (&rotation)[3],
                                    const float (&scale)[3]) {
  if (flash < 0) return;
  Pending3d scratch;
  Pending3d& p = flash < kSlots ? pending_3d_[flash] : scratch;
  for (int i = 0; i < 3; ++i) {
    p.position[i] = position[i];
    p.angles[i] = rotation[i];
    p.scale[i] = scale[i];
  }
  const bool first = !p.placed;
  p.placed = true;
  if (p.waiting) {
    _Settle3d(flash);
    return;
  }
  slots_.Set3DPosition(flash, p.position);
  slots_.Set3DAngles(flash, p.angles);
  slots_.Set3DScale(flash, p.scale);
  if (first && p.tracked) slots_.SetVisible(flash, p.visible ? 1 : 0);
}

void GameTheoryArmingFlash::SetVisible(int32_t flash, bool visible) {
  _Settle3d(flash);
  if (flash >= 0 && flash < kSlots && pending_3d_[flash].tracked) {
    Pending3d& p = pending_3d_[flash];
    p.visible = visible;
    // Unplaced, it stays hidden; its first placement shows it as asked.
    if (!p.placed || p.waiting) return;
  }
  slots_.SetVisible(flash, visible ? 1 : 0);
}

void GameTheoryArmingFlash::_Settle3d(int32_t flash) {
  if (flash < 0 || flash >= kSlots || !pending_3d_[flash].waiting || !slots_.IsLoaded(flash)) return;
  Pending3d& p = pending_3d_[flash];
  p.waiting = false;
  if (p.layer >= 0) slots_.SetLayer(flash, p.layer);
  slots_.SetPriority(flash, p.priority);
  slots_.SetDraw3D(flash, 1);
  slots_.SetUse3DTransform(flash, 1);
  slots_.SetDepthTest(flash, 1);
  if (p.placed) {
    slots_.Set3DPosition(flash, p.position);
    slots_.Set3DAngles(flash, p.angles);
    slots_.Set3DScale(flash, p.scale);
  }
  slots_.SetVisible(flash, p.placed && p.visible ? 1 : 0);
}
