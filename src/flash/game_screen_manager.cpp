#include "flash/game_screen_manager.h"

#include <algorithm>

#include "flash/game_flash_manager.h"
#include "flash/game_particle_manager.h"
#include "flash/game_particle_root.h"
#include "flash/game_sprite_manager.h"
#include "graphics/env.h"
#include "kernel/window_command_poster.h"
#include "text/game_font_item.h"
#include "text/game_font_manager.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"

namespace {

GameScreenManager* g_instance = nullptr;
GameScreenMapSprites* g_map_sprites = nullptr;

constexpr int32_t kLayerCodes[GameScreenManager::kLayerIndexCount] = {0, 1, 2, 10, 11, 12, 20, 21, 22, -1, -2};
constexpr int32_t kFontItemLayer = -2;

struct LayerPauseCommand {
  int32_t layer;
  int32_t paused;
};

using Entry = GameScreenManager::Entry;

}  // namespace

GameScreenManager* GameScreenManager::Create(KtTask* parent) {
  if (g_instance == nullptr && parent != nullptr) new GameScreenManager(parent);
  return g_instance;
}

GameScreenManager* GameScreenManager::GetInstance() { return g_instance; }

void GameScreenManager::SetMapSprites(GameScreenMapSprites* map_sprites) { g_map_sprites = map_sprites; }

GameScreenMapSprites* GameScreenManager::GetMapSprites() { return g_map_sprites; }

GameScreenManager::GameScreenManager(KtTask* parent) : KtTask(parent, "GameScreenManager") {
  if (g_instance == nullptr) g_instance = this;
}

GameScreenManager::~GameScreenManager() {
  if (g_instance == this) g_instance = nullptr;
}

int32_t GameScreenManager::LayerCodeOfIndex(int32_t index) {
  return index >= 0 && index < kLayerIndexCount ? kLayerCodes[index] : kNoLayer;
}

bool GameScreenManager::LayerMatches(int32_t entry_layer, int32_t layer) {
  switch (entry_layer) {
    case 30:
      return layer >= 0 && layer <= 2;
    case 31:
      return layer >= 10 && layer <= 12;
    case 32:
      return layer >= 20 && layer <= 22;
    default:
      return entry_layer == layer;
  }
}

void GameScreenManager::SortByPriority(Entry* entries, int32_t count) {
  if (count < 2) return;
  std::stable_sort(entries, entries + count, [](const Entry& a, const Entry& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.sequence < b.sequence;
  });
}

void GameScreenManager::_Append(int32_t kind, int32_t slot, int32_t layer, int32_t priority, int32_t draw_3d,
                                uint64_t sequence) {
  if (entry_count_ >= kDrawListCapacity) return;  // the sources have fewer slots than this
  entries_[entry_count_++] = Entry{kind, slot, layer, priority, draw_3d, sequence};
}

void GameScreenManager::BuildDrawList() {
  GameFontManager* fonts = GameFontManager::GetInstance();
  if (fonts != nullptr) fonts->ResetFrame();
  entry_count_ = 0;
  layer_draw_count_ = 0;
  draw3d_count_ = 0;
  ++built_frames_;
  GameScreenItem item;
  if (const GameSpriteManager* sprites = GameSpriteManager::GetInstance()) {
    sprites->ForEachScreenItem([this](int32_t slot, const GameScreenItem& sprite) {
      _Append(kSprite, slot, sprite.layer, sprite.priority, sprite.draw_3d, sprite.sequence);
    });
  }
  if (const GameFlashManager* flash = GameFlashManager::GetInstance()) {
    for (int32_t slot = 0; slot < flash->GetSlotEnd(); ++slot)
      if (flash->GetScreenItem(slot, &item))
        _Append(kFlash, slot, item.layer, item.priority, item.draw_3d, item.sequence);
  }
  if (fonts != nullptr) {
    for (int32_t slot = 0; slot < GameFontManager::kFontItemSlotCount; ++slot) {
      const GameFontItemFlash* font_item = fonts->GetFontItemFlash(slot);
      if (font_item != nullptr && font_item->IsVisible())
        _Append(kFontItem, slot, kFontItemLayer, font_item->GetPriority(), 0, 0);
    }
  }
  if (const GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance()) {
    font_sprites->ForEachSprite([this](int32_t slot, const GameFontSprite& sprite) {
      _Append(kFontSprite, slot, sprite.camera, sprite.priority, sprite.draw_3d, 0);
    });
  }
  if (const GameParticleManager* particles = GameParticleManager::GetInstance()) {
    for (int32_t slot = 0; slot < GameParticleManager::kSlotCount; ++slot) {
      const GameParticleRoot* root = particles->GetParticle(slot);
      if (root != nullptr && root->active != 0) _Append(kParticle, slot, root->layer, root->priority, 1, 0);
    }
  }
  if (GameScreenMapSprites* map_sprites = g_map_sprites) {
    for (int32_t slot = 0; slot < GameScreenMapSprites::kSlotCount; ++slot)
      if (item = GameScreenItem{}; map_sprites->GetScreenItem(slot, &item))
        _Append(kMapSprite, slot, item.layer, item.priority, 0, item.sequence);
  }
  SortByPriority(entries_, entry_count_);
}

void GameScreenManager::Draw2D(KtPassNode* node, int32_t layer, float sort_key) {
  if (node == nullptr) return;
  if (layer_draw_count_ < kMaxLayerDrawsPerFrame) layer_draws_[layer_draw_count_++] = LayerDraw{layer, node};
  KtEnv* env = KtEnv::GetCurrent();
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  GameFlashManager* flash = GameFlashManager::GetInstance();
  GameFontManager* fonts = GameFontManager::GetInstance();
  GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance();
  bool in_batch = false;  // a run of font items prints into one text batch
  const auto end_batch = [&] {
    if (!in_batch) return;
    GameFontItem::FlushBatch(node, sort_key);
    GameFontItem::EndBatch();
    in_batch = false;
  };
  for (int32_t i = 0; i < entry_count_; ++i) {
    const Entry& e = entries_[i];
    if (e.draw_3d != 0 || !LayerMatches(e.layer, layer)) continue;
    if (e.kind == kFontItem) {
      GameFontItemFlash* font_item = fonts != nullptr ? fonts->GetFontItemFlash(e.slot) : nullptr;
      if (font_item == nullptr) continue;
      if (!in_batch) {
        GameFontItem::BeginBatch();
        in_batch = true;
      }
      font_item->Draw();
      continue;
    }
    if (e.kind == kParticle) continue;  // particles only draw in 3D
    end_batch();
    switch (e.kind) {
      case kSprite:
        if (sprites != nullptr) sprites->DrawSlot(e.slot, node, sort_key);
        break;
      case kFlash:
        if (flash != nullptr) flash->DrawSlot(e.slot, node, sort_key);
        break;
      case kFontSprite:
        if (GameFontSprite* sprite = font_sprites != nullptr ? font_sprites->GetSprite(e.slot) : nullptr)
          if (env != nullptr) sprite->Draw(env, node, sort_key);
        break;
      case kMapSprite:
        if (g_map_sprites != nullptr) g_map_sprites->Draw(e.slot, node, sort_key);
        break;
      default:
        break;
    }
  }
  end_batch();
}

void GameScreenManager::SetCurrentView(int32_t view, KtPassNode* opaq, KtPassNode* ui) {
  current_view_ = view;
  current_opaq_ = opaq;
  current_ui_ = ui;
}

void GameScreenManager::PrePhase3(int32_t pass) {
  if (pass != 2 && pass != 17) return;
  KtPassNode* node = pass == 2 ? current_opaq_ : current_ui_;
  if (node == nullptr) return;
  const int32_t layer = pass == 2 ? 20 + current_view_ : current_view_;
  if (draw3d_count_ < kMaxLayerDrawsPerFrame) draw3d_[draw3d_count_++] = LayerDraw{layer, node};
  if (entry_count_ > 0) _Draw3D(node, layer);
}

void GameScreenManager::_Draw3D(KtPassNode* node, int32_t layer) {
  KtEnv* env = KtEnv::GetCurrent();
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  GameFlashManager* flash = GameFlashManager::GetInstance();
  GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance();
  GameParticleManager* particles = GameParticleManager::GetInstance();
  for (int32_t i = 0; i < entry_count_; ++i) {
    const Entry& e = entries_[i];
    if (e.draw_3d == 0 || !LayerMatches(e.layer, layer)) continue;
    switch (e.kind) {
      case kSprite:
        if (sprites != nullptr) sprites->Draw3DSlot(e.slot, node, 0.0f);
        break;
      case kFlash:
        if (flash != nullptr) flash->Draw3DSlot(e.slot, node, 0.0f);
        break;
      case kFontSprite:
        if (GameFontSprite* sprite = font_sprites != nullptr ? font_sprites->GetSprite(e.slot) : nullptr)
          if (env != nullptr) sprite->Draw3D(env, node, 0.0f);
        break;
      case kParticle:
        if (GameParticleRoot* root = particles != nullptr ? particles->GetParticle(e.slot) : nullptr)
          root->Draw3D(node, 0.0f);
        break;
      default:
        break;
    }
  }
}

void GameScreenManager::PrePhase2() {
  if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->Update();
  if (GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance()) font_sprites->Update();
  if (GameSpriteManager* sprites = GameSpriteManager::GetInstance()) sprites->Update();
  if (GameParticleManager* particles = GameParticleManager::GetInstance()) particles->DeleteReleased();
  if (g_map_sprites != nullptr) g_map_sprites->Update();
}

void GameScreenManager::PostLogicFrame() {
  if (GameFlashManager* flash = GameFlashManager::GetInstance()) flash->PostAdvanceAll();
  if (GameSpriteManager* sprites = GameSpriteManager::GetInstance()) sprites->UpdateAnimes();
  if (GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance()) font_sprites->UpdateAnimes();
  if (GameParticleManager* particles = GameParticleManager::GetInstance()) particles->Update();
}

void GameScreenManager::SetLayerPaused(int32_t index, int32_t paused) {
  const int32_t layer = LayerCodeOfIndex(index);
  if (layer == kNoLayer || last_pause_[index] == paused) return;
  last_pause_[index] = paused;
  const LayerPauseCommand command{layer, paused};
  KtGetWindowCommandPoster().Post(&GameScreenManager::_ApplyLayerPause, &command, sizeof(command));
}

// Window thread: the map sprites have no pause of their own.
void GameScreenManager::_ApplyLayerPause(void* payload) {
  const auto* command = static_cast<const LayerPauseCommand*>(payload);
  if (GameFlashManager* flash = GameFlashManager::GetInstance())
    flash->SetPausedByLayer(command->layer, command->paused);
  if (GameSpriteManager* sprites = GameSpriteManager::GetInstance())
    sprites->SetLayerPaused(command->layer, command->paused);
  if (GameFontSpriteManager* font_sprites = GameFontSpriteManager::GetInstance())
    font_sprites->SetLayerPause(command->layer, command->paused);
  if (GameParticleManager* particles = GameParticleManager::GetInstance())
    particles->SetLayerPaused(command->layer, command->paused);
}
