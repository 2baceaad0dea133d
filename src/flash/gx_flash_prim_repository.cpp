#include "flash/gx_flash_prim_repository.h"

#include <new>

#include "flash/gx_flash_prim_object.h"

GxFlashPrimRepository::~GxFlashPrimRepository() {
  while (first_ != nullptr) {
    GxFlashPrimObject* next = first_->next_;
    delete first_;
    first_ = next;
  }
}

GxFlashPrimObject* GxFlashPrimRepository::Create(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                                                 const float* matrix9, const float* color8, bool is_mask) {
  auto* prim = new (std::nothrow) GxFlashPrimObject(player_, this);
  if (prim == nullptr) return nullptr;
  prim->Setup(parent, name, character_id, matrix9, color8, is_mask);
  GxFlashPrimObject** tail = &first_;
  while (*tail != nullptr) tail = &(*tail)->next_;
  *tail = prim;
  return prim;
}

void GxFlashPrimRepository::Release(GxFlashPrimObject* prim) {
  if (prim == nullptr) return;
  for (GxFlashPrimObject** link = &first_; *link != nullptr; link = &(*link)->next_) {
    if (*link == prim) {
      *link = prim->next_;
      break;
    }
  }
  prim->next_ = nullptr;
  delete prim;
}

int32_t GxFlashPrimRepository::count() const {
  int32_t n = 0;
  for (const GxFlashPrimObject* p = first_; p != nullptr; p = p->next_) ++n;
  return n;
}
