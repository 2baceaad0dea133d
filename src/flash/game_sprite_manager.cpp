#include "flash/game_sprite_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/flash_post_batch.h"
#include "flash/game_sprite.h"
#include "flash/game_sprite_anime.h"
#include "graphics/env.h"
#include "kernel/log.h"
#include "resource/resource_file.h"

namespace {

GameSpriteManager* g_instance = nullptr;

bool InRange(int32_t slot) { return slot >= 0 && slot < GameSpriteManager::kSlotCount; }

// Layers whose animations never pause (the screens above the game).
bool NeverPaused(int32_t layer) { return layer >= 30 && layer <= 32; }

using Hold = std::lock_guard<std::recursive_mutex>;

}  // namespace

GameSpriteManager* GameSpriteManager::Create() {
  if (g_instance == nullptr) g_instance = new GameSpriteManager();
  return g_instance;
}

GameSpriteManager* GameSpriteManager::GetInstance() { return g_instance; }

void GameSpriteManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

GameSpriteManager::~GameSpriteManager() {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) DeleteSlot(slot);
  for (const Retired& r : retired_) {
    delete r.anime;
    delete r.sprite;
  }
}

int32_t GameSpriteManager::GetSlotEnd() const {
  const Hold hold(lock_);
  return slot_end_;
}

int32_t GameSpriteManager::FindFreeSlot() const {
  const Hold hold(lock_);
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (slots_[slot] == nullptr) return slot;
  return -1;
}

GameSprite* GameSpriteManager::_Sprite(int32_t slot) const {
  return InRange(slot) && slots_[slot] != nullptr ? slots_[slot]->sprite : nullptr;
}

GameSprite* GameSpriteManager::GetSprite(int32_t slot) const {
  const Hold hold(lock_);
  return _Sprite(slot);
}

GameSpriteAnime* GameSpriteManager::GetSpriteAnime(int32_t slot) const {
  const Hold hold(lock_);
  return InRange(slot) && slots_[slot] != nullptr ? slots_[slot]->anime : nullptr;
}

const GameSpriteSlot* GameSpriteManager::GetSlot(int32_t slot) const {
  const Hold hold(lock_);
  return InRange(slot) ? slots_[slot] : nullptr;
}

int32_t GameSpriteManager::GetLiveCount() const {
  const Hold hold(lock_);
  return live_count_;
}

int32_t GameSpriteManager::IsReady(int32_t slot) const {
  const Hold hold(lock_);
  const GameSpriteSlot* entry = GetSlot(slot);
  if (entry == nullptr) return 1;
  return entry->requested && !entry->built && !entry->direct && entry->copy_source == -1 ? 0 : 1;
}

void GameSpriteManager::_Retire(GameSpriteSlot* entry) {
  if (entry->sprite == nullptr && entry->anime == nullptr) return;
  if (entry->sprite != nullptr) {
    entry->sprite->released = 1;
    entry->sprite->frames_since_release = 0;
  }
  retired_.push_back(Retired{entry->sprite, entry->anime});
  entry->sprite = nullptr;
  entry->anime = nullptr;
}

int32_t GameSpriteManager::_TakeSlot(int32_t slot) {
  if (slot == -1) slot = FindFreeSlot();
  if (!InRange(slot)) return -1;
  GameSpriteSlot*& entry = slots_[slot];
  if (entry == nullptr) {
    entry = new GameSpriteSlot();
    slot_end_ = std::max(slot_end_, slot + 1);
  } else {
    // Created into again: the old sprite goes after the usual delay, its package with the slot's reset.
    _Retire(entry);
    _ReleasePackage(slot);
    *entry = GameSpriteSlot();
  }
  entry->sequence = NextScreenItemSequence();
  return slot;
}

void GameSpriteManager::_Fill(int32_t slot, GameSprite* sprite, int32_t want_anime) {
  GameSpriteSlot* entry = slots_[slot];
  sprite->store_lock = &lock_;
  entry->sprite = sprite;
  entry->want_anime = want_anime;
  if (want_anime) entry->anime = new GameSpriteAnime(sprite, slot);
  ++live_count_;
}

int32_t GameSpriteManager::CreateFromTexture(Kt2Texture* texture, int32_t want_anime, const char* name, int32_t slot) {
  const FlashPostBatch batch;  // a new sprite's first post leaves once the lock is let go
  const Hold hold(lock_);
  if (texture == nullptr) return -1;
  slot = _TakeSlot(slot);
  if (slot < 0) return -1;
  slots_[slot]->direct = 1;
  _Fill(slot, new GameSprite(texture, slot, name), want_anime);
  return slot;
}

int32_t GameSpriteManager::CreateFromResource(Kt2ResourceFile* file, int32_t want_anime, const char* name,
                                              int32_t slot) {
  if (file == nullptr) return -1;
  const FlashPostBatch batch;  // a new sprite's first post leaves once the lock is let go
  const Hold hold(lock_);
  slot = _TakeSlot(slot);
  if (slot < 0) return -1;
  slots_[slot]->direct = 1;
  // A file without textures gives a plain coloured sprite.
  _Fill(slot, new GameSprite(file->GetTextureCount() > 0 ? file->GetTexture(0) : nullptr, slot, name), want_anime);
  return slot;
}

int32_t GameSpriteManager::Load(int32_t want_anime, const char* name, int32_t slot) {
  const FlashPostBatch batch;  // a new sprite's first post leaves once the lock is let go
  const Hold hold(lock_);
  slot = _TakeSlot(slot);
  if (slot < 0) return -1;
  slots_[slot]->direct = 1;
  _Fill(slot, new GameSprite(nullptr, slot, name), want_anime);
  return slot;
}

int32_t GameSpriteManager::LoadFromPackage(const char* path, int32_t want_anime, int32_t package_option,
                                           int32_t slot) {
  if (path == nullptr || path[0] == '\0' || std::strlen(path) > size_t(GameSpriteSlot::kPathSize)) {
    KtLog(KtLogLevel::kWarning, "GameSpriteManager: refused a package path that is empty or longer than 256 bytes");
    return -1;
  }
  if (slot != -1 && !InRange(slot)) return -1;
  const Hold hold(lock_);
  if (InRange(slot) && slots_[slot] != nullptr) {
    GameSpriteSlot* entry = slots_[slot];
    // The same package already in this slot stays as it is.
    if (!entry->direct && entry->copy_source == -1 && std::strcmp(entry->path, path) == 0) return slot;
  }
  slot = _TakeSlot(slot);
  if (slot < 0) return -1;
  GameSpriteSlot* entry = slots_[slot];
  entry->package_option = package_option;
  std::strncpy(entry->path, path, GameSpriteSlot::kPathSize);
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(path)) packages->Request(path, package_option);
  entry->requested = 1;
  entry->built = 0;
  entry->want_anime = want_anime;
  return slot;
}

int32_t GameSpriteManager::Copy(int32_t source_slot, int32_t want_anime, int32_t /*unused*/, int32_t slot) {
  const FlashPostBatch batch;  // a new sprite's first post leaves once the lock is let go
  const Hold hold(lock_);
  const GameSprite* source = _Sprite(source_slot);
  if (source == nullptr || source_slot == slot) return -1;
  Kt2Texture* texture = source->own_texture;  // as it is now: queued changes are not seen
  slot = _TakeSlot(slot);
  if (slot < 0) return -1;
  slots_[slot]->copy_source = source_slot;
  _Fill(slot, new GameSprite(texture, slot, "Copy"), want_anime);
  return slot;
}

void GameSpriteManager::Release(int32_t slot) {
  const Hold hold(lock_);
  if (!InRange(slot) || slots_[slot] == nullptr) return;
  GameSpriteSlot* entry = slots_[slot];
  if (entry->sprite != nullptr && !entry->sprite->released) {
    entry->sprite->released = 1;
    entry->sprite->frames_since_release = 0;
  }
  entry->release_requested = 1;
}

void GameSpriteManager::_ReleasePackage(int32_t slot) {
  GameSpriteSlot* entry = slots_[slot];
  PackageManager* packages = PackageManager::GetInstance();
  if (entry->direct || entry->copy_source != -1 || !entry->requested || packages == nullptr) return;
  if (packages->IsRequested(entry->path)) {
    bool shared = false;
    for (int32_t other = 0; other < kSlotCount && !shared; ++other) {
      const GameSpriteSlot* o = slots_[other];
      shared = other != slot && o != nullptr && o->requested && !o->direct && o->copy_source == -1 &&
               std::strcmp(o->path, entry->path) == 0;
    }
    if (!shared) packages->Release(entry->path);
  }
  std::memset(entry->path, 0, sizeof(entry->path));
  entry->requested = 0;
}

void GameSpriteManager::DeleteSlot(int32_t slot) {
  // The logic thread's animation step may be reading the slot.
  const Hold hold(lock_);
  if (!InRange(slot) || slots_[slot] == nullptr) return;
  GameSpriteSlot* entry = slots_[slot];
  const bool had_sprite = entry->sprite != nullptr;
  delete entry->anime;
  delete entry->sprite;
  entry->anime = nullptr;
  entry->sprite = nullptr;
  _ReleasePackage(slot);
  delete entry;
  slots_[slot] = nullptr;
  if (had_sprite) --live_count_;
  while (slot_end_ > 0 && slots_[slot_end_ - 1] == nullptr) --slot_end_;
}

void GameSpriteManager::_BuildFromPackage(int32_t slot) {
  GameSpriteSlot* entry = slots_[slot];
  // The last component of the path, its extension replaced by "srd".
  const char* component = std::strrchr(entry->path, '/');
  if (component == nullptr) component = std::strrchr(entry->path, '\\');
  component = component != nullptr ? component + 1 : entry->path;
  char resource[GameSpriteSlot::kPathSize + 4] = {};
  std::snprintf(resource, sizeof(resource), "%s", component);
  if (char* dot = std::strrchr(resource, '.')) std::strcpy(dot + 1, "srd");
  PackageIndex* package = PackageManager::GetInstance()->Find(entry->path);
  Kt2ResourceFile* file = package != nullptr ? package->GetResourceFile(resource) : nullptr;
  if (file == nullptr) KtLog(KtLogLevel::kWarning, "GameSpriteManager: package %s holds no %s; the sprite has no texture", entry->path, resource);
  Kt2Texture* texture = file != nullptr && file->GetTextureCount() > 0 ? file->GetTexture(0) : nullptr;
  _Fill(slot, new GameSprite(texture, slot, component), entry->want_anime);
}

void GameSpriteManager::Update() {
  // Package sprites built here post their texture once the lock is let go.
  const FlashPostBatch batch;
  const Hold hold(lock_);
  for (int32_t& flag : group_drawn_) flag = 0;
  PackageManager* packages = PackageManager::GetInstance();
  for (int32_t slot = 0; slot < slot_end_; ++slot) {
    GameSpriteSlot* entry = slots_[slot];
    if (entry == nullptr) continue;
    GameSprite* sprite = entry->sprite;
    if (entry->release_requested &&
        (sprite == nullptr || (sprite->released && sprite->frames_since_release >= kReleaseDelay))) {
      DeleteSlot(slot);
      continue;
    }
    if (sprite != nullptr && sprite->drawn_once && !entry->release_requested) {
      Release(slot);
      continue;
    }
    if (entry->requested && !entry->built && sprite == nullptr && packages != nullptr &&
        packages->IsLoaded(entry->path)) {
      _BuildFromPackage(slot);
      entry->built = 1;
      sprite = entry->sprite;
    }
    if (sprite != nullptr) sprite->Update();
  }
  // Sprites replaced by a new creation into their slot go after the same delay.
  for (size_t i = 0; i < retired_.size();) {
    Retired& r = retired_[i];
    if (r.sprite == nullptr || r.sprite->frames_since_release >= kReleaseDelay) {
      if (r.sprite != nullptr) --live_count_;
      delete r.anime;
      delete r.sprite;
      retired_.erase(retired_.begin() + std::ptrdiff_t(i));
      continue;
    }
    r.sprite->Update();
    ++i;
  }
}

void GameSpriteManager::UpdateAnimes() {
  // The animations' setters post once the lock is let go: the window thread
  // may be waiting for it while the command queue is full.
  const FlashPostBatch batch;
  const Hold hold(lock_);
  for (int32_t slot = 0; slot < slot_end_; ++slot) {
    GameSpriteSlot* entry = slots_[slot];
    if (entry != nullptr && entry->anime != nullptr && !entry->release_requested) entry->anime->Update();
  }
}

void GameSpriteManager::SetLayerPaused(int32_t layer, int32_t paused) {
  if (NeverPaused(layer)) return;
  const Hold hold(lock_);
  for (int32_t slot = 0; slot < slot_end_; ++slot) {
    GameSpriteSlot* entry = slots_[slot];
    if (entry != nullptr && entry->anime != nullptr && entry->sprite != nullptr && entry->sprite->layer == layer)
      entry->anime->paused = paused;
  }
}

bool GameSpriteManager::GetScreenItem(int32_t slot, GameScreenItem* item) const {
  const Hold hold(lock_);
  return _ScreenItem(slot, item);
}

bool GameSpriteManager::_ScreenItem(int32_t slot, GameScreenItem* item) const {
  const GameSprite* sprite = _Sprite(slot);
  if (sprite == nullptr || item == nullptr || !sprite->visible || sprite->released) return false;
  item->layer = sprite->layer;
  item->priority = sprite->priority;
  item->draw_3d = sprite->in_3d != 0 ? 1 : 0;
  item->sequence = slots_[slot]->sequence;
  return true;
}

void GameSpriteManager::DrawSlot(int32_t slot, KtPassNode* node, float sort_key) {
  const Hold hold(lock_);  // a release from the logic thread changes what the draw reads
  if (GameSprite* sprite = _Sprite(slot)) sprite->Draw(KtEnv::GetCurrent(), node, sort_key);
}

void GameSpriteManager::Draw3DSlot(int32_t slot, KtPassNode* node, float sort_key) {
  const Hold hold(lock_);
  if (GameSprite* sprite = _Sprite(slot)) sprite->Draw3D(KtEnv::GetCurrent(), node, sort_key);
}

bool GameSpriteManager::_IsGroupTriangle(const GameSprite& sprite, int32_t group) {
  // Released sprites still waiting for deletion take part, as the batch reads every slot.
  return sprite.mask_group == group && sprite.visible && sprite.alpha != 0.0f && sprite.triangle_mode;
}

int32_t GameSpriteManager::IsGroupDrawn(int32_t group) const {
  const Hold hold(lock_);
  return group >= 0 && group < kMaskGroupCount ? group_drawn_[group] : 0;
}

int32_t GameSpriteManager::CountGroupTriangles(int32_t group) const {
  const Hold hold(lock_);
  int32_t count = 0;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (const GameSprite* sprite = _Sprite(slot)) count += _IsGroupTriangle(*sprite, group) ? 1 : 0;
  return count;
}
