#include "flash/gx_flash_prim_object.h"

#include "flash/gx_flash_prim_repository.h"

GxFlashPrimObject::GxFlashPrimObject(GxFlashPlayer* player, GxFlashPrimRepository* repository)
    : player_(player), repository_(repository) {}

GxFlashPrimObject::~GxFlashPrimObject() = default;

void GxFlashPrimObject::Setup(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                              const float* matrix9, const float* color8, bool is_mask) {
  parent_ = parent;
  placed_ = 1;
  params_.SetTransform(matrix9);
  params_.SetColorTransform(color8);
  if (is_mask) params_.flags |= kGameFlashDrawIsMask;
  name_ = name;
  character_id_ = character_id;
  ReadDirectives(name);
}

void GxFlashPrimObject::ReadDirectives(const char*) {}
void GxFlashPrimObject::Reset() {}
void GxFlashPrimObject::Update() {}
void GxFlashPrimObject::Draw(KtPassNode*, const GameFlashDrawParams*, float) {}
void GxFlashPrimObject::GetSize(float*, float*) {}
void GxFlashPrimObject::DrawQuads(KtPassNode*, const GameFlashDrawParams*, float, const GxFlashPrimQuad*, int32_t,
                                  const GxFlashPrimDrawContext&) {}
void GxFlashPrimObject::GetSizeOf(const GxFlashPrimQuad*, int32_t, float*, float*) const {}
