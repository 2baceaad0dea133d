#include "flash/gx_flash_prim_repository.h"

#include <new>

#include "flash/gx_flash_player.h"
#include "flash/gx_flash_prim_object.h"

GxFlashPrimRepository::~GxFlashPrimRepository() {
  while (first_ != nullptr) {
    GxFlashPrimObject* next = first_->next();
    delete first_;
    first_ = next;
  }
}

GxFlashPrimObject* GxFlashPrimRepository::Create(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                                 const float* matrix9, const float* color8, bool is_mask) {
  auto* prim = new (std::nothrow) GxFlashPrimObject(player_, this);
  if (prim == nullptr) return nullptr;
  prim->Setup(parent, name, character_id, matrix9, color8, is_mask);
  GxFlashPrimObject* last = first_;
  while (last != nullptr && last->next() != nullptr) last = last->next();
  if (last != nullptr) {
    last->SetLink(prim);
  } else {
    first_ = prim;
  }
  if (player_ != nullptr)
    player_->ForEachListener([&](GxFlashPlayerEventListener* l) { l->OnPrimCreated(player_, prim); });
  return prim;
}

void GxFlashPrimRepository::Release(GxFlashPrimObject* prim) {
  if (prim == nullptr) return;
  if (player_ != nullptr)
    player_->ForEachListener([&](GxFlashPlayerEventListener* l) { l->OnPrimReleased(player_, prim); });
  GxFlashPrimObject* previous = nullptr;
  for (GxFlashPrimObject* p = first_; p != nullptr; previous = p, p = p->next()) {
    if (p != prim) continue;
    if (previous != nullptr) {
      previous->SetLink(prim->next());
    } else {
      first_ = prim->next();
    }
    break;
  }
  prim->SetLink(nullptr);
  delete prim;
}

int32_t GxFlashPrimRepository::count() const {
  int32_t n = 0;
  for (const GxFlashPrimObject* p = first_; p != nullptr; p = p->next()) ++n;
  return n;
}
