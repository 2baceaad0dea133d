#include "flash/game_flash_handle.h"

#include <cstring>
#include <vector>

#include "flash/flash_post_batch.h"
#include "flash/game_flash_data.h"
#include "flash/game_flash_manager.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_sprite_timeline.h"
#include "flash/game_flash_timeline.h"
#include "flash/gx_flash_player.h"
#include "kernel/string_hash.h"
#include "kernel/window_command_poster.h"

namespace {

struct GotoRecord {
  GameFlashHandle* handle;
  GxFlashPlayer* player;
  int32_t slot;
  int32_t rebuild;
  uint16_t frame;
  float speed;
  uint32_t guard;
};

struct AdvanceRecord {
  GxFlashPlayer* player;
  int32_t slot;
  float speed;
  uint32_t guard;
};

// The head of several advance records posted as one command; the records follow it.
struct AdvancesHead {
  int32_t count;
  uint32_t guard;
};

struct PlayerRecord {
  GxFlashPlayer* player;
  int32_t slot;
  int32_t op;
  GameFlashIdPath path;
  GameFlashHandle::Values values;
  uint32_t guard;
};

// The window thread's check of a record: guard present, and the slot still
// holds the player it was posted for.
bool Live(GxFlashPlayer* player, int32_t slot, uint32_t guard) {
  if (guard != GameFlashHandle::kGuard || player == nullptr) return false;
  const GameFlashManager* manager = GameFlashManager::GetInstance();
  return manager != nullptr && manager->GetPlayer(slot) == player;
}

void Post(KtWindowCommandPoster::Function function, const void* record, size_t size) {
  FlashPostBatch::Post(function, record, size);
}

// The sprite an id path names now: the first id anywhere in the player, each
// further id among the children of the sprite found so far.
GameFlashSpriteTimeline* ResolveIdPath(const GxFlashPlayer* player, const GameFlashIdPath& path) {
  if (path.ids[0] == 0) return nullptr;
  GameFlashSpriteTimeline* sprite = player->FindChild(path.ids[0]);
  for (int32_t k = 1; k < 4 && sprite != nullptr && path.ids[k] != 0; ++k) sprite = sprite->FindChild(path.ids[k]);
  return sprite;
}

void ApplyPlayer(GxFlashPlayer* p, int32_t op, const GameFlashHandle::Values& v) {
  using H = GameFlashHandle;
  switch (op) {
    case H::kPosition:
      p->position[0] = v.f[0], p->position[1] = v.f[1];
      break;
    case H::kPositionVec:
      std::memcpy(p->position, v.f, sizeof(p->position));
      break;
    case H::kScale:
      p->scale[0] = v.f[0], p->scale[1] = v.f[1];
      break;
    case H::kScaleVec:
      std::memcpy(p->scale, v.f, sizeof(p->scale));
      break;
    case H::kRotation:
      p->rotation[2] = v.f[0];
      break;
    case H::kRotationVec:
      p->rotation[0] = v.f[0], p->rotation[1] = v.f[1], p->rotation[2] = v.f[2];
      break;
    case H::kColor:
      std::memcpy(p->color, v.f, sizeof(p->color));
      break;
    case H::kAlpha:
      p->color[3] = v.f[0];
      break;
    case H::kVisible:
      p->visible = v.i[0];
      break;
    case H::kActive:
      p->active = v.i[0];
      break;
    case H::kPriority:
      p->priority = v.i[0];
      break;
    case H::kLayer:
      p->layer = v.i[0];
      break;
    case H::kClipMaskMode:
      p->clip_mask_mode = v.i[0];
      break;
    case H::kDraw3D:
      p->draw_3d = v.i[0];
      break;
    case H::kDepthTest:
      p->depth_test = v.i[0];
      break;
    case H::kBillboard:
      p->billboard = v.i[0];
      break;
    case H::kNo3DTransform:
      p->no_3d_transform = v.i[0];
      break;
    case H::kUse3DTransform:
      p->use_3d_transform = v.i[0];
      break;
    case H::k3DPosition:
      std::memcpy(p->position3d, v.f, sizeof(p->position3d));
      break;
    case H::k3DAngles:
      std::memcpy(p->angles3d, v.f, sizeof(p->angles3d));
      break;
    case H::k3DScale:
      std::memcpy(p->scale3d, v.f, sizeof(p->scale3d));
      break;
    case H::kRuby:
      p->ruby_switch = v.i[0], p->ruby_scale = v.f[1];
      break;
    case H::kTexture:
      p->SetTextureEntry(v.i[0], v.texture);
      break;
    case H::kTextureSource:
      p->SetTextureSource(v.i[0], v.i[1], v.i[2]);
      break;
    case H::kReserveOverrides:
      p->ReserveOverrides(v.i[0]);
      break;
    default:
      break;
  }
}

// The same operation on an override record or a placed sprite (both have the setters).
template <typename T>
void ApplyChild(T* t, int32_t op, const GameFlashHandle::Values& v) {
  using H = GameFlashHandle;
  switch (op) {
    case H::kChildVisible:
      t->SetVisible(v.i[0] != 0);
      break;
    case H::kChildColor:
      t->SetColor(v.f[0], v.f[1], v.f[2], v.f[3]);
      break;
    case H::kChildAlpha:
      t->SetAlpha(v.f[0]);
      break;
    case H::kChildPosition:
      t->SetPosition(v.f[0], v.f[1]);
      break;
    case H::kChildScale:
      t->SetScale(v.f[0], v.f[1]);
      break;
    case H::kChildRotation:
      t->SetRotation(v.f[0]);
      break;
    case H::kChildTexture:
      t->SetTexture(v.texture);
      break;
    case H::kChildTextureIndex:
      t->SetTextureIndex(v.i[0]);
      break;
    case H::kChildTextureSource:
      t->SetTextureSource(v.i[0], v.i[1]);
      break;
    case H::kChildTexCoords:
      t->SetTexCoords(v.f[0], v.f[1], v.f[2], v.f[3]);
      break;
    case H::kChildBlendType:
      t->SetBlendType(v.i[0]);
      break;
    case H::kChildWriteAlpha:
      t->SetWriteAlpha(v.i[0] != 0);
      break;
    case H::kChildGrayScale:
      t->SetGrayScale(v.i[0] != 0);
      break;
    case H::kChildFilterFlag:
      t->SetFilterFlag(v.i[0] != 0);
      break;
    default:
      break;
  }
}

}  // namespace

GameFlashIdPath GameFlashIdPath::Of(const char* name) { return Of(&name, 1); }

GameFlashIdPath GameFlashIdPath::Of(const char* const* names, int32_t count) {
  GameFlashIdPath path;
  for (int32_t k = 0; k < count && k < 4 && names[k] != nullptr; ++k) {
    // Names are read as the records copy them: at most 255 characters.
    path.ids[k] = KtStringHash(names[k], strnlen(names[k], 255));
  }
  return path;
}

uint32_t GameFlashIdPath::LastId() const {
  uint32_t last = 0;
  for (uint32_t id : ids) {
    if (id == 0) break;
    last = id;
  }
  return last;
}

GxFlashPlayer* GameFlashHandle::Resolve() {
  GxFlashPlayer* player = player_.load();
  if (player == nullptr && slot_ != -1) {
    if (const GameFlashManager* manager = GameFlashManager::GetInstance()) {
      player = manager->GetPlayer(slot_);
      player_.store(player);
    }
  }
  return player;
}

int32_t GameFlashHandle::GotoFrame(int32_t frame, int32_t rebuild) {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr || player->GetMagic() != kGuard) return 0;
  goto_pending_.store(1);
  const GotoRecord record{this, player, slot_, rebuild, static_cast<uint16_t>(frame), play_speed_, kGuard};
  Post(&GameFlashHandle::_RunGoto, &record, sizeof(record));
  return 1;
}

int32_t GameFlashHandle::GotoLabel(uint32_t label_hash, int32_t rebuild) {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr || player->GetData() == nullptr) return 0;
  const GameFlashTimelineData* data = player->GetData()->GetMainTimelineData();
  const int32_t frame = data != nullptr ? data->FindFrameByLabelHash(label_hash) : -1;
  if (frame < 0) return 0;
  return GotoFrame(frame, rebuild);
}

int32_t GameFlashHandle::GotoLabelName(const char* name, int32_t rebuild) {
  if (name == nullptr) return 0;
  return GotoLabel(KtStringHash(name), rebuild);
}

int32_t GameFlashHandle::IsPlayEnd() {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr) return 1;
  if (goto_pending_.load() != 0) return 0;
  const GameFlashMainTimeline* timeline = player->GetMainTimeline();
  return timeline == nullptr || timeline->IsTimelineStopped() ? 1 : 0;
}

void GameFlashHandle::PostAdvance() {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr) return;
  const AdvanceRecord record{player, slot_, play_speed_, kGuard};
  Post(&GameFlashHandle::_RunAdvance, &record, sizeof(record));
}

void GameFlashHandle::PostAdvances(GameFlashHandle* const* handles, int32_t count) {
  thread_local std::vector<uint8_t> bytes;
  bytes.resize(sizeof(AdvancesHead));
  int32_t records = 0;
  for (int32_t i = 0; i < count; ++i) {
    GameFlashHandle* handle = handles[i];
    GxFlashPlayer* player = handle->Resolve();
    if (player == nullptr) continue;
    const AdvanceRecord record{player, handle->slot_, handle->play_speed_, kGuard};
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(record));
    std::memcpy(bytes.data() + at, &record, sizeof(record));
    ++records;
  }
  if (records == 0) return;
  const AdvancesHead head{records, kGuard};
  std::memcpy(bytes.data(), &head, sizeof(head));
  Post(&GameFlashHandle::_RunAdvances, bytes.data(), bytes.size());
}

void GameFlashHandle::PostPlayer(PlayerOp op, const Values& values, bool check_magic) {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr || (check_magic && player->GetMagic() != kGuard)) return;
  const PlayerRecord record{player, slot_, op, GameFlashIdPath{}, values, kGuard};
  Post(&GameFlashHandle::_RunPlayer, &record, sizeof(record));
}

void GameFlashHandle::PostChild(ChildOp op, const GameFlashIdPath& path, const Values& values) {
  GxFlashPlayer* player = Resolve();
  if (player == nullptr || player->GetMagic() != kGuard || path.ids[0] == 0) return;
  const PlayerRecord record{player, slot_, op, path, values, kGuard};
  Post(&GameFlashHandle::_RunChild, &record, sizeof(record));
}

void GameFlashHandle::_RunGoto(void* payload) {
  const auto* r = static_cast<const GotoRecord*>(payload);
  if (r->guard != kGuard) return;
  GameFlashManager* manager = GameFlashManager::GetInstance();
  if (manager == nullptr || manager->GetHandle(r->slot) != r->handle) return;
  if (Live(r->player, r->slot, r->guard)) {
    if (GameFlashMainTimeline* timeline = r->player->GetMainTimeline()) {
      // Rebuild: the display is rebuilt from frame 0; otherwise replayed on top.
      timeline->GotoFrame(r->frame, r->rebuild != 0);
    }
    r->player->SetAdvance(r->speed);
  }
  r->handle->goto_pending_.store(0);
}

void GameFlashHandle::_RunAdvance(void* payload) {
  const auto* r = static_cast<const AdvanceRecord*>(payload);
  if (!Live(r->player, r->slot, r->guard)) return;
  GameFlashManager::GetInstance()->AddAdvance(r->slot, r->speed);
}

void GameFlashHandle::_RunAdvances(void* payload) {
  AdvancesHead head;
  std::memcpy(&head, payload, sizeof(head));
  if (head.guard != kGuard) return;
  const uint8_t* records = static_cast<const uint8_t*>(payload) + sizeof(head);
  for (int32_t i = 0; i < head.count; ++i) {
    AdvanceRecord record;
    std::memcpy(&record, records + size_t(i) * sizeof(record), sizeof(record));
    _RunAdvance(&record);
  }
}

void GameFlashHandle::_RunPlayer(void* payload) {
  const auto* r = static_cast<const PlayerRecord*>(payload);
  if (Live(r->player, r->slot, r->guard)) ApplyPlayer(r->player, r->op, r->values);
}

void GameFlashHandle::_RunChild(void* payload) {
  const auto* r = static_cast<const PlayerRecord*>(payload);
  if (!Live(r->player, r->slot, r->guard)) return;
  GameFlashSpriteTimelineLabel* record = r->player->GetOverride(r->path.LastId());
  GameFlashSpriteTimeline* child = ResolveIdPath(r->player, r->path);
  switch (r->op) {
    case kChildRestartText:  // the child's texts now, else the next placement's
      if (child != nullptr) {
        child->RestartText();
      } else if (record != nullptr) {
        record->RestartText();
      }
      return;
    case kChildScrollFitOnly:
      if (child != nullptr) {
        child->SetScrollFitOnly(r->values.i[0]);
      } else if (record != nullptr) {
        record->SetScrollFitOnly(r->values.i[0]);
      }
      return;
    default:
      if (record != nullptr) ApplyChild(record, r->op, r->values);
      if (child != nullptr) ApplyChild(child, r->op, r->values);
      return;
  }
}
