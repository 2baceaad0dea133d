#include "flash/gx_flash_prim_object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "flash/game_flash_draw_record.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_flash_database.h"
#include "flash/game_flash_resource.h"
#include "flash/gx_flash_player.h"
#include "flash/gx_flash_prim_repository.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"

namespace {

// Reads the letter-value pairs after `marker` up to the next "_" or the end;
// calls assign(letter, value in thousandths) for each. False without the marker.
template <class Assign>
bool ReadPairs(const char* name, const char* marker, Assign assign) {
  const char* p = std::strstr(name, marker);
  if (p == nullptr) return false;
  p += std::strlen(marker);
  while (*p != '\0' && *p != '_') {
    const char letter = *p++;
    char digits[128];
    size_t n = 0;
    while (*p != '\0' && *p != '_' && !(*p >= 'a' && *p <= 'z')) {
      if (n < sizeof(digits) - 1) digits[n++] = *p;
      ++p;
    }
    digits[n] = '\0';
    assign(letter, float(std::strtol(digits, nullptr, 10)) * 0.001f);
  }
  return true;
}

// Texture slot `slot`'s entry and source, from the player or the context's tables; false past the table.
bool SlotOf(const GxFlashPrimDrawContext& context, int32_t slot, Kt2Texture** entry, int32_t* kind, int32_t* index) {
  if (const GxFlashPlayer* player = context.player) {
    if (slot >= player->GetTextureCount()) return false;
    const GxFlashTextureSource source = player->GetTextureSource(slot);
    *kind = source.kind, *index = source.index;
    *entry = player->GetTextureEntry(slot);
    return true;
  }
  if (slot >= context.texture_count) return false;
  if (context.sources != nullptr) *kind = context.sources[slot][0], *index = context.sources[slot][1];
  *entry = context.textures != nullptr ? context.textures[slot] : nullptr;
  return true;
}

void Grow(const GameFlashQuad& quad, float* w, float* h) {
  *w = std::max(*w, std::fabs(float(quad.right) - float(quad.left)));
  *h = std::max(*h, std::fabs(float(quad.bottom) - float(quad.top)));
}

// Into [-1, 1).
float Wrap(float a) { return a - std::floor(a * 0.5f + 0.5f) * 2.0f; }

}  // namespace

GxFlashPrimObject::GxFlashPrimObject(GxFlashPlayer* player, GxFlashPrimRepository* repository)
    : player_(player), repository_(repository) {}

GxFlashPrimObject::~GxFlashPrimObject() = default;

void GxFlashPrimObject::Setup(GameFlashTimeline* parent, const char* name, uint16_t character_id,
                              const float* matrix9, const float* color8, bool is_mask) {
  parent_ = parent;
  in_use_ = 1;
  own_params_.SetTransform(matrix9);
  own_params_.SetColorTransform(color8);
  if (is_mask) own_params_.flags |= kGameFlashDrawIsMask;
  name_ = name;
  character_id_ = character_id;
  directive_flags_ = 0;
  if (name != nullptr) ReadDirectives(name);
}

void GxFlashPrimObject::ReadDirectives(const char* name) {
  if (ReadPairs(name, "_uv_", [this](char letter, float value) {
        if (letter == 'l') tex_rect_[0] = value;
        if (letter == 'r') tex_rect_[1] = value;
        if (letter == 't') tex_rect_[2] = value;
        if (letter == 'b') tex_rect_[3] = value;
      }))
    directive_flags_ |= kGxFlashPrimTexRect;
  if (ReadPairs(name, "_scroll_", [this](char letter, float value) {
        if (letter == 'x') scroll_speed_[0] = value;
        if (letter == 'y') scroll_speed_[1] = value;
      }))
    directive_flags_ |= kGxFlashPrimScroll;
}

void GxFlashPrimObject::Reset() {
  GameFlashLayerObject::Reset();
  name_ = nullptr;
  character_id_ = 0;
  // Releasing a prim from its depth slot destroys it.
  if (repository_ != nullptr) repository_->Release(this);
}

void GxFlashPrimObject::Update() {
  if ((directive_flags_ & kGxFlashPrimScroll) == 0) return;
  scroll_offset_[0] = Wrap(scroll_offset_[0] + scroll_speed_[0]);
  scroll_offset_[1] = Wrap(scroll_offset_[1] + scroll_speed_[1]);
}

const GameFlashShapeData* GxFlashPrimObject::Shape() const {
  const GameFlashResource* data = player_ != nullptr ? player_->GetData() : nullptr;
  const GameFlashShapeDatabase* shapes = data != nullptr ? data->GetShapeDatabase() : nullptr;
  if (shapes == nullptr || character_id_ >= shapes->GetCount()) return nullptr;
  return shapes->GetShape(character_id_);
}

void GxFlashPrimObject::Draw(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key) {
  const GameFlashShapeData* shape = Shape();
  if (shape == nullptr) return;
  GxFlashPrimDrawContext context;
  context.player = player_;
  context.mask_threshold = uint8_t(player_->mask_threshold & 0xFF);
  context.clip_mask_mode = player_->clip_mask_mode;
  context.clip_mask = player_->GetClipMaskState();
  context.is_3d = player_->draw_3d;
  context.world_matrix = player_->GetWorldMatrix();
  context.no_camera_transform = player_->no_3d_transform;
  context.view = player_->GetViewIndex();
  GxFlashQuadBatchScope batch;
  for (uint32_t i = 0; i < shape->GetQuadCount(); ++i) {
    const GameFlashQuad quad = shape->GetQuad(i);
    DrawQuads(node, parent, sort_key, &quad, 1, context);
  }
}

void GxFlashPrimObject::GetSize(float* size_xy, bool merge) {
  const GameFlashShapeData* shape = Shape();
  float w = merge ? size_xy[0] : 0.0f, h = merge ? size_xy[1] : 0.0f;
  for (uint32_t i = 0; shape != nullptr && i < shape->GetQuadCount(); ++i) Grow(shape->GetQuad(i), &w, &h);
  Scale(w, h, size_xy);
}

void GxFlashPrimObject::GetSizeOf(const GameFlashQuad* quads, int32_t quad_count, float* size_xy, bool merge) const {
  float w = merge ? size_xy[0] : 0.0f, h = merge ? size_xy[1] : 0.0f;
  for (int32_t i = 0; i < quad_count; ++i) Grow(quads[i], &w, &h);
  Scale(w, h, size_xy);
}

void GxFlashPrimObject::Scale(float w, float h, float* size_xy) const {
  w *= own_params_.transform[0][0];
  h *= own_params_.transform[1][1];
  if (own_params_.flags & kGameFlashDrawScaleOverride) {
    w *= own_params_.scale[0];
    h *= own_params_.scale[1];
  }
  size_xy[0] = w;
  size_xy[1] = h;
}

void GxFlashPrimObject::DrawQuads(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key,
                                  const GameFlashQuad* quads, int32_t quad_count,
                                  const GxFlashPrimDrawContext& context) {
  KtEnv* env = KtGraphicGetCurrentEnv();
  if (env == nullptr) return;
  GxFlashPrimDrawContext own = context;
  own.directive_flags = directive_flags_;
  GxFlashQuadBatchScope batch;
  for (int32_t i = 0; i < quad_count; ++i) {
    const GameFlashQuad& quad = quads[i];
    GameFlashDrawRecord record;
    uint32_t extra = 0;
    if (quad.texture_slot >= 0) {
      int32_t kind = -1, index = 0;
      Kt2Texture* entry = nullptr;
      if (!SlotOf(context, quad.texture_slot, &entry, &kind, &index)) continue;
      if (Kt2Texture* screen = GameGetFlashSourceTexture(kind, index)) {
        record.texture = screen;
        extra = kGameFlashDrawFromSource;
      } else {
        record.texture = entry;
      }
      if (record.texture == nullptr) continue;
    }
    record.tex_rect[0] = 0.0f, record.tex_rect[1] = 0.0f, record.tex_rect[2] = 1.0f, record.tex_rect[3] = 1.0f;
    if (directive_flags_ & kGxFlashPrimTexRect) {
      record.tex_rect[0] = tex_rect_[0], record.tex_rect[1] = tex_rect_[2];
      record.tex_rect[2] = tex_rect_[1], record.tex_rect[3] = tex_rect_[3];
    }
    if (directive_flags_ & kGxFlashPrimScroll) {
      record.tex_rect[0] += scroll_offset_[0], record.tex_rect[2] += scroll_offset_[0];
      record.tex_rect[1] += scroll_offset_[1], record.tex_rect[3] += scroll_offset_[1];
    }
    record.flags = own_params_.flags | extra | (context.is_3d ? kGameFlashDraw3D : 0u);
    const float l = float(quad.left), r = float(quad.right), t = float(quad.top), b = float(quad.bottom);
    record.corners[0][0] = l, record.corners[0][1] = t;
    record.corners[1][0] = r, record.corners[1][1] = t;
    record.corners[2][0] = l, record.corners[2][1] = b;
    record.corners[3][0] = r, record.corners[3][1] = b;
    for (int32_t c = 0; c < 4; ++c)
      record.color_multiply[c] = float((quad.color >> (24 - 8 * c)) & 0xFF) / 255.0f * 2.0f;
    record.mask_threshold = context.mask_threshold;
    ComposeDrawRecord(&record, own_params_, parent);
    GxFlashDrawRecordQuad(env, node, sort_key, record, own);
  }
}
