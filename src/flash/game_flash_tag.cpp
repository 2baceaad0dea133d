#include "flash/game_flash_tag.h"

#include <cstring>

#include "formats/game_flash_format.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_timeline_host.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"


void GameFlashTagData::Attach(const uint8_t* record) {
  record_ = record;
  body_ = record + flash_format::kTagHeaderSize;
}

uint16_t GameFlashTagData::GetCode() const { return ReadLe16(record_); }
uint16_t GameFlashTagData::GetBodyLength() const { return ReadLe16(record_ + 2); }

namespace {

// Calls the depth table's placement for a kind; other kinds place nothing.
void PlaceByKind(GameFlashTimeline* t, uint8_t kind, uint16_t depth_index, uint16_t character_id,
                 const GameFlashMatrix* matrix, const GameFlashColorTransform* color, uint16_t clip_depth,
                 const char* name) {
  GameFlashLayer& layer = t->GetLayer();
  switch (kind) {
    case flash_format::kKindShape: layer.PlaceShape(t, depth_index, character_id, matrix, color, clip_depth, name); break;
    case flash_format::kKindText: layer.PlaceText(t, depth_index, character_id, matrix, color, clip_depth, name); break;
    case flash_format::kKindSprite: layer.PlaceSprite(t, depth_index, character_id, matrix, color, clip_depth, name); break;
    default: break;
  }
}

}  // namespace

void GameFlashTagPlaceObject::Execute(GameFlashTimeline* timeline) {
  const uint32_t length = GetBodyLength();
  if (length < 6) return;
  const uint8_t flags = body_[0];
  const uint16_t depth = ReadLe16(body_ + 1);
  const uint8_t kind = body_[3];
  const uint16_t character_id = ReadLe16(body_ + 4);
  GameFlashMatrix matrix;
  GameFlashColorTransform color;
  size_t at = 6;
  if (flags & flash_format::kPlaceHasMatrix) at += GameFlashDecodeMatrix(body_ + at, length - at, &matrix);
  if ((flags & flash_format::kPlaceHasColorTransform) && at < length) {
    GameFlashDecodeColorTransform(body_ + at, length - at, &color);
  }
  if (depth == 0) return;
  PlaceByKind(timeline, kind, static_cast<uint16_t>(depth - 1), character_id, &matrix, &color, 0, nullptr);
}

void GameFlashTagPlaceObject2::Execute(GameFlashTimeline* timeline) {
  const uint32_t length = GetBodyLength();
  if (length < 3) return;
  const uint8_t flags = body_[0];
  const uint16_t depth = ReadLe16(body_ + 1);
  if (depth == 0) return;
  size_t at = 3;
  uint8_t kind = 0;
  uint16_t character_id = 0;
  const bool has_character = (flags & flash_format::kPlaceHasCharacter) != 0;
  if (has_character) {
    if (at + 3 > length) return;
    kind = body_[at];
    character_id = ReadLe16(body_ + at + 1);
    at += 3;
  }
  GameFlashMatrix matrix;
  GameFlashColorTransform color;
  const bool has_matrix = (flags & flash_format::kPlaceHasMatrix) != 0;
  const bool has_color = (flags & flash_format::kPlaceHasColorTransform) != 0;
  if (has_matrix) {
    const size_t used = at < length ? GameFlashDecodeMatrix(body_ + at, length - at, &matrix) : 0;
    if (used == 0) return;
    at += used;
  }
  if (has_color) {
    const size_t used = at < length ? GameFlashDecodeColorTransform(body_ + at, length - at, &color) : 0;
    if (used == 0) return;
    at += used;
  }
  uint16_t clip_depth = 0;
  if (flags & flash_format::kPlaceHasClipDepth) {
    if (at + 2 > length) return;
    clip_depth = ReadLe16(body_ + at);
    at += 2;
  }
  const char* name = nullptr;
  if (flags & flash_format::kPlaceHasName) {
    if (at >= length) return;
    name = reinterpret_cast<const char*>(body_ + at);
  }
  const uint16_t depth_index = static_cast<uint16_t>(depth - 1);
  if (has_character) {
    PlaceByKind(timeline, kind, depth_index, character_id, &matrix, &color, clip_depth, name);
  } else {
    // Without a character it always moves; the move flag is not consulted.
    timeline->GetLayer().MoveDepth(depth_index, has_matrix ? &matrix : nullptr, has_color ? &color : nullptr);
  }
}

void GameFlashTagRemoveObject::Execute(GameFlashTimeline* timeline) {
  if (GetBodyLength() < 3) return;
  const uint16_t depth = ReadLe16(body_);
  if (depth == 0) return;
  timeline->GetLayer().RemoveKind(static_cast<uint16_t>(depth - 1), body_[2]);
}

void GameFlashTagRemoveObject2::Execute(GameFlashTimeline* timeline) {
  if (GetBodyLength() < 2) return;
  const uint16_t depth = ReadLe16(body_);
  if (depth == 0) return;
  timeline->GetLayer().RemoveDepth(static_cast<uint16_t>(depth - 1));
}

void GameFlashTagDoAction::Execute(GameFlashTimeline* timeline) { GameFlashRunActions(timeline, body_, GetBodyLength()); }

namespace {

// The NUL-terminated string at `data` if it ends within `length` bytes, else null.
const char* StringIn(const uint8_t* data, size_t length) {
  if (length == 0 || std::memchr(data, 0, length) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(data);
}

void RunAction(GameFlashTimeline* self, GameFlashTimeline** target_slot, uint8_t code, const uint8_t* data,
               uint16_t length) {
  GameFlashTimeline* target = *target_slot;
  const bool seeking = target->IsSeeking();
  if (code == flash_format::kActionGetUrl) {
    const char* url = StringIn(data, length);
    if (url == nullptr) return;
    const size_t url_length = std::strlen(url) + 1;
    const char* window = StringIn(data + url_length, length - url_length);
    if (window == nullptr) return;
    GameFlashActionRequest request;
    request.url = url;
    request.target = window;
    request.seeking = seeking ? 1 : 0;
    if (GameFlashTimelineHost* host = target->GetHost()) host->CallAction(request);
    if (!seeking) target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionUrl);
    return;
  }
  if (code == flash_format::kActionSetTarget) {
    const char* name = StringIn(data, length);
    GameFlashTimeline* found = nullptr;
    if (name != nullptr && name[0] != '\0' && self->GetHost() != nullptr) {
      if (GameFlashSprite* pool = self->GetHost()->GetSpritePool()) found = pool->FindByName(KtStringHash(name));
    }
    *target_slot = found != nullptr ? found : self;
    return;
  }
  if (seeking) return;  // a goto is being caught up: flow actions do nothing
  const uint32_t state = target->GetStateFlags();
  const bool moving = (state & (GameFlashTimeline::kStatePlaying | GameFlashTimeline::kStateGotoPending)) != 0;
  switch (code) {
    case flash_format::kActionNextFrame:
      if (!moving && target->GetCurrentFrame() + 1 < target->GetFrameCount()) {
        target->SetCurrentFrame(target->GetCurrentFrame() + 1);
        target->SetStateFlags(state | GameFlashTimeline::kStatePlaying | GameFlashTimeline::kStateStepHold);
        target->SetPosition(static_cast<float>(target->GetCurrentFrame()));
      }
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionNextFrame);
      break;
    case flash_format::kActionPreviousFrame:
      if (!moving) {
        if (target->GetCurrentFrame() != 0) target->SetCurrentFrame(target->GetCurrentFrame() - 1);
        target->SetStateFlags(state | GameFlashTimeline::kStatePlaying | GameFlashTimeline::kStateStepHold);
        target->SetPosition(static_cast<float>(target->GetCurrentFrame()));
      }
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionPreviousFrame);
      break;
    case flash_format::kActionPlay:
      target->Play();
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionPlay);
      break;
    case flash_format::kActionStop:
      target->Stop();
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionStop);
      break;
    case flash_format::kActionGotoFrame:
      if (length >= 2) target->GotoFrame(ReadLe16(data), true);
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionGoto);
      break;
    case flash_format::kActionGotoLabel:
      if (const char* label = StringIn(data, length)) target->GotoLabelName(label);
      target->SetActionBits(target->GetActionBits() | GameFlashTimeline::kActionGoto);
      break;
    default: break;  // other codes are skipped by their length
  }
}

}  // namespace

void GameFlashRunActions(GameFlashTimeline* timeline, const uint8_t* actions, uint32_t length) {
  GameFlashTimeline* target = timeline;
  uint32_t at = 0;
  while (at + flash_format::kActionHeaderSize <= length) {
    const uint8_t code = actions[at];
    const uint16_t data_length = ReadLe16(actions + at + 2);
    const uint32_t data_at = at + flash_format::kActionHeaderSize;
    if (data_length > length - data_at) return;
    if (code == flash_format::kActionEnd) return;
    RunAction(timeline, &target, code, actions + data_at, data_length);
    at = data_at + data_length;
  }
}
