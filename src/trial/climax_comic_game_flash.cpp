#include "trial/climax_comic_game_flash.h"

#include <cstdio>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "kernel/string_hash.h"
#include "resource/resource_file.h"
#include "text/game_font_manager.h"
#include "trial/climax_page_projection.h"

namespace {

constexpr int32_t kFlashGroup = 6;       // the comic's packages load with option 6
constexpr int32_t kPackageCategory = 9;  // full-screen notices' load group

}  // namespace

// ---------------------------------------------------------------- pictures

bool GameClimaxComicPictures::RequestPackage(const char* package) {
  return packages_.Request(package, kPackageCategory);
}
bool GameClimaxComicPictures::IsPackageLoaded(const char* package) { return packages_.IsLoaded(package); }
bool GameClimaxComicPictures::IsPackageFailed(const char* package) { return packages_.IsFailed(package); }
void GameClimaxComicPictures::ReleasePackage(const char* package) {
  if (packages_.IsRequested(package)) packages_.Release(package);
}

void GameClimaxComicPictures::SetGlyph(int32_t slot, const char* part, int32_t glyph) {
  if (Kt2Texture* texture = GameFontManager::GetFontTexture(glyph)) flash_.SetChildTexture(slot, part, texture);
}

void GameClimaxComicPictures::SetPackagePicture(int32_t slot, const char* part, const char* package, const char* file) {
  PackageIndex* index = packages_.IsLoaded(package) ? packages_.Find(package) : nullptr;
  Kt2ResourceFile* resource = index != nullptr ? index->GetResourceFile(file) : nullptr;
  if (resource != nullptr && resource->GetTextureCount() > 0)
    flash_.SetChildTexture(slot, part, resource->GetTexture(0));
}

// ---------------------------------------------------------------- slots

GameClimaxComicFlash::GameClimaxComicFlash(FlashSlots& flash, std::unique_ptr<ClimaxComicPictures> pictures)
    : flash_(flash), pictures_(std::move(pictures)) {
  if (pictures_ == nullptr) pictures_ = std::make_unique<ClimaxComicPictures>();
}

GameClimaxComicFlash::~GameClimaxComicFlash() {
  for (int32_t s = 0; s < kSlots; ++s) Release(s);
  ReleasePieces();
}

int32_t GameClimaxComicFlash::GetLiveSlot(int32_t slot) const {
  return slot >= 0 && slot < kSlots && ids_[slot] >= 0 && flash_.IsLoaded(ids_[slot]) ? ids_[slot] : -1;
}

void GameClimaxComicFlash::Load(int32_t slot, const char* package) {
  if (slot < 0 || slot >= kSlots) return;
  Release(slot);
  ids_[slot] = flash_.Load(package, kFlashGroup, -1);
}

void GameClimaxComicFlash::CreateCopy(int32_t slot, int32_t source, const char* name) {
  if (slot < 0 || slot >= kSlots || GetLiveSlot(source) < 0) return;
  Release(slot);
  ids_[slot] = flash_.CreateInstance(ids_[source], name, -1);
}

int32_t GameClimaxComicFlash::IsLoaded(int32_t slot) { return GetLiveSlot(slot) >= 0 ? 1 : 0; }

int32_t GameClimaxComicFlash::IsFailed(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return 1;
  return ids_[slot] < 0 || flash_.IsFailed(ids_[slot]) ? 1 : 0;
}

void GameClimaxComicFlash::SetUp(int32_t slot, int32_t priority, int32_t in_3d, int32_t clip) {
  const int32_t id = GetLiveSlot(slot);
  if (id < 0) return;
  flash_.ReserveSpriteLabels(id, 120);
  flash_.SetLayer(id, in_3d != 0 ? 0 : -1);
  flash_.SetPriority(id, priority);
  flash_.CreateTextDictionary(id, 2);
  if (in_3d != 0) {
    flash_.SetDraw3D(id, 1);
    flash_.SetDepthTest(id, 0);
    flash_.SetNo3DRotation(id, 1);
  }
  if (clip != 0) flash_.SetClipMaskMode(id, 1);
}

void GameClimaxComicFlash::Release(int32_t slot) {
  if (slot < 0 || slot >= kSlots || ids_[slot] < 0) return;
  flash_.Release(ids_[slot]);
  ids_[slot] = -1;
}

void GameClimaxComicFlash::LoadPieces(const char* package, int32_t chapter, int32_t /*count*/) {
  ReleasePieces();
  std::snprintf(pieces_, sizeof(pieces_), "%s", package);
  chapter_ = chapter;
  if (!pictures_->RequestPackage(pieces_)) pieces_[0] = '\0';
}

int32_t GameClimaxComicFlash::ArePiecesLoaded() {
  return pieces_[0] != '\0' && pictures_->IsPackageLoaded(pieces_) ? 1 : 0;
}
int32_t GameClimaxComicFlash::ArePiecesFailed() {
  return pieces_[0] == '\0' || pictures_->IsPackageFailed(pieces_) ? 1 : 0;
}

void GameClimaxComicFlash::ReleasePieces() {
  if (pieces_[0] != '\0') pictures_->ReleasePackage(pieces_);
  pieces_[0] = '\0';
}

void GameClimaxComicFlash::Play(int32_t slot, const char* label) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.GotoLabelName(id, label, 1);
}

int32_t GameClimaxComicFlash::IsPlayEnd(int32_t slot) {
  const int32_t id = GetLiveSlot(slot);
  return id < 0 || flash_.IsPlayEnd(id) ? 1 : 0;
}

void GameClimaxComicFlash::Play3D(int32_t slot, const char* label) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.Play3DAnimation(id, label);
}

int32_t GameClimaxComicFlash::Is3DEnd(int32_t slot) {
  const int32_t id = GetLiveSlot(slot);
  return id < 0 || !flash_.Is3DAnimationPlaying(id) ? 1 : 0;
}

void GameClimaxComicFlash::SetPosition(int32_t slot, float x, float y) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetPosition(id, x, y);
}
void GameClimaxComicFlash::SetScale(int32_t slot, float x, float y) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetScale(id, x, y);
}
void GameClimaxComicFlash::SetRotation(int32_t slot, float degrees) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetRotation(id, degrees);
}
void GameClimaxComicFlash::SetPriority(int32_t slot, int32_t priority) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetPriority(id, priority);
}
void GameClimaxComicFlash::SetLayer(int32_t slot, int32_t layer) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetLayer(id, layer);
}
void GameClimaxComicFlash::TextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetTextureRemap(id, index, kind, source);
}
void GameClimaxComicFlash::ShowPart(int32_t slot, const char* part, int32_t visible) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetChildVisible(id, part, visible);
}
void GameClimaxComicFlash::SetPartPosition(int32_t slot, const char* part, float x, float y) {
  if (const int32_t id = GetLiveSlot(slot); id >= 0) flash_.SetChildPosition(id, part, x, y);
}

void GameClimaxComicFlash::SetPartPicture(int32_t slot, const char* part, const char* picture) {
  const int32_t id = GetLiveSlot(slot);
  if (id < 0) return;
  flash_.SetChildTextureByName(id, part, picture);
}

void GameClimaxComicFlash::SetPartGlyph(int32_t slot, const char* part, int32_t glyph) {
  const int32_t id = GetLiveSlot(slot);
  if (id < 0) return;
  pictures_->SetGlyph(id, part, glyph);
}

void GameClimaxComicFlash::SetPartPiece(int32_t slot, const char* part, int32_t piece) {
  const int32_t id = GetLiveSlot(slot);
  if (id < 0 || ArePiecesLoaded() == 0) return;
  char name[32];
  if (piece < 0) {
    std::snprintf(name, sizeof(name), "koma_%03d.srd", 999);
  } else {
    std::snprintf(name, sizeof(name), "koma_%02d_%02d.srd", chapter_, piece);
  }
  pictures_->SetPackagePicture(id, part, pieces_, name);
}

void GameClimaxComicFlash::SetText(int32_t slot, const char* key, const char16_t* text) {
  const int32_t id = GetLiveSlot(slot);
  if (id < 0) return;
  if (text != nullptr) {
    flash_.SetDictionaryText(id, KtStringHash(key), text);
  } else {
    flash_.RemoveDictionaryText(id, KtStringHash(key));
  }
}

bool GameClimaxComicFlash::Project(int32_t slot, float x, float y, float out[2]) {
  FlashPlacement placement;
  const int32_t id = GetLiveSlot(slot);
  if (id < 0 || !flash_.GetPlacement(id, &placement)) return false;
  ProjectClimaxPagePoint(placement, x, y, out);
  return true;
}
