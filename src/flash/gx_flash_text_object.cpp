#include "flash/gx_flash_text_object.h"

#include "flash/gx_flash_text_repository.h"

GxFlashTextObject::GxFlashTextObject(GxFlashPlayer* player, GxFlashTextRepository* repository)
    : player_(player), repository_(repository) {}

GxFlashTextObject::~GxFlashTextObject() = default;

void GxFlashTextObject::Setup(GameFlashTimeline*, const char* instance_name, uint16_t character_id, const void*,
                              const void*, int32_t) {
  instance_name_ = instance_name;
  character_id_ = character_id;
}

void GxFlashTextObject::Reset() {}
void GxFlashTextObject::Update() {}
void GxFlashTextObject::Draw(KtPassNode*, const GameFlashDrawParams*, float) {}
void GxFlashTextObject::GetSize(float*, int32_t) {}
void GxFlashTextObject::RestartText() {}
void GxFlashTextObject::ReadDirectives(const char*) {}
void GxFlashTextObject::QueuePrint(const GxFlashTextPrintInput&, const char16_t*) {}
void GxFlashTextObject::_ReleaseFontSprites() {}
