#include "flash/gx_flash_text_repository.h"

#include <new>

#include "flash/gx_flash_player.h"
#include "flash/gx_flash_text_object.h"

GxFlashTextRepository::~GxFlashTextRepository() {
  while (first_ != nullptr) Release(first_);
}

GxFlashTextObject* GxFlashTextRepository::Create(GameFlashTimeline* parent, const char* instance_name,
                                                 uint16_t character_id, const GameFlashMatrix* matrix,
                                                 const GameFlashColorTransform* color_transform, bool is_mask) {
  auto* text = new (std::nothrow) GxFlashTextObject(player_, this);
  if (text == nullptr) return nullptr;
  text->Setup(parent, instance_name, character_id, matrix, color_transform, is_mask);
  GxFlashTextObject** link = &first_;
  while (*link != nullptr) link = &(*link)->next;
  *link = text;
  if (player_ != nullptr)
    player_->ForEachListener([&](GxFlashPlayerEventListener* listener) { listener->OnTextCreated(player_, text); });
  return text;
}

void GxFlashTextRepository::Release(GxFlashTextObject* text) {
  if (text == nullptr) return;
  if (player_ != nullptr)
    player_->ForEachListener([&](GxFlashPlayerEventListener* listener) { listener->OnTextReleased(player_, text); });
  for (GxFlashTextObject** link = &first_; *link != nullptr; link = &(*link)->next) {
    if (*link == text) {
      *link = text->next;
      break;
    }
  }
  text->next = nullptr;
  text->_ReleaseFontSprites();
  delete text;
}

int32_t GxFlashTextRepository::Count() const {
  int32_t count = 0;
  for (const GxFlashTextObject* t = first_; t != nullptr; t = t->next) ++count;
  return count;
}
