#include "trial/climax_comic_game_links.h"

#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "flash/game_flash_anime3d.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/random.h"
#include "kernel/string_hash.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "resource/resource_file.h"
#include "save/save_data.h"
#include "tables/chapter_tables.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"
#include "text/game_font_manager.h"

namespace {

constexpr int32_t kFlashGroup = 6;      // the comic's packages load with option 6
constexpr int32_t kPackageCategory = 9;  // full-screen notices' load group
constexpr const char* kDataPackage = "wrd_data/climax_data.ktc";
constexpr int32_t kLockLine = 6;  // of "Adventure": the locked piece's hint
const char* const kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};

}  // namespace

// ---------------------------------------------------------------- flash

GameClimaxComicFlash::~GameClimaxComicFlash() {
  for (int32_t s = 0; s < kSlots; ++s) Release(s);
  ReleasePieces();
}

int32_t GameClimaxComicFlash::_Live(int32_t slot) const {
  return slot >= 0 && slot < kSlots && ids_[slot] >= 0 && flash_.IsLoaded(ids_[slot]) ? ids_[slot] : -1;
}

void GameClimaxComicFlash::Load(int32_t slot, const char* package) {
  if (slot < 0 || slot >= kSlots) return;
  Release(slot);
  ids_[slot] = flash_.Load(package, kFlashGroup, -1);
}

void GameClimaxComicFlash::CreateCopy(int32_t slot, int32_t source, const char* name) {
  if (slot < 0 || slot >= kSlots || _Live(source) < 0) return;
  Release(slot);
  ids_[slot] = flash_.CreateInstance(ids_[source], name, -1);
}

int32_t GameClimaxComicFlash::IsLoaded(int32_t slot) { return _Live(slot) >= 0 ? 1 : 0; }

int32_t GameClimaxComicFlash::IsFailed(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return 1;
  return ids_[slot] < 0 || flash_.IsFailed(ids_[slot]) ? 1 : 0;
}

void GameClimaxComicFlash::SetUp(int32_t slot, int32_t priority, int32_t in_3d, int32_t clip) {
  const int32_t id = _Live(slot);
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
  if (!packages_.Request(pieces_, kPackageCategory)) pieces_[0] = '\0';
}

int32_t GameClimaxComicFlash::ArePiecesLoaded() { return pieces_[0] != '\0' && packages_.IsLoaded(pieces_) ? 1 : 0; }
int32_t GameClimaxComicFlash::ArePiecesFailed() { return pieces_[0] == '\0' || packages_.IsFailed(pieces_) ? 1 : 0; }

void GameClimaxComicFlash::ReleasePieces() {
  if (pieces_[0] != '\0' && packages_.IsRequested(pieces_)) packages_.Release(pieces_);
  pieces_[0] = '\0';
}

void GameClimaxComicFlash::Play(int32_t slot, const char* label) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.GotoLabelName(id, label, 1);
}

int32_t GameClimaxComicFlash::IsPlayEnd(int32_t slot) {
  const int32_t id = _Live(slot);
  return id < 0 || flash_.IsPlayEnd(id) ? 1 : 0;
}

void GameClimaxComicFlash::Play3D(int32_t slot, const char* label) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.Play3DAnimation(id, label);
}

int32_t GameClimaxComicFlash::Is3DEnd(int32_t slot) {
  const int32_t id = _Live(slot);
  const GameFlashAnime3D* table = id >= 0 ? flash_.GetAnime3DTable(id) : nullptr;
  return table == nullptr || !table->IsPlaying() ? 1 : 0;
}

void GameClimaxComicFlash::SetPosition(int32_t slot, float x, float y) {
  if (const int32_t id = _Live(slot); id >= 0) {
    flash_.SetPosition(id, x, y);
    positions_[slot][0] = x;
    positions_[slot][1] = y;
  }
}
void GameClimaxComicFlash::SetScale(int32_t slot, float x, float y) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetScale(id, x, y);
}
void GameClimaxComicFlash::SetRotation(int32_t slot, float degrees) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetRotation(id, degrees);
}
void GameClimaxComicFlash::SetPriority(int32_t slot, int32_t priority) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetPriority(id, priority);
}
void GameClimaxComicFlash::SetLayer(int32_t slot, int32_t layer) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetLayer(id, layer);
}
void GameClimaxComicFlash::TextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetTextureRemap(id, index, kind, source);
}
void GameClimaxComicFlash::ShowPart(int32_t slot, const char* part, int32_t visible) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetChildVisible(id, part, visible);
}
void GameClimaxComicFlash::SetPartPosition(int32_t slot, const char* part, float x, float y) {
  if (const int32_t id = _Live(slot); id >= 0) flash_.SetChildPosition(id, part, x, y);
}

void GameClimaxComicFlash::SetPartPicture(int32_t slot, const char* part, const char* picture) {
  const int32_t id = _Live(slot);
  if (id < 0) return;
  if (Kt2Texture* texture = flash_.FindTextureByName(id, picture)) flash_.SetChildTexture(id, part, texture);
}

void GameClimaxComicFlash::SetPartGlyph(int32_t slot, const char* part, int32_t glyph) {
  const int32_t id = _Live(slot);
  if (id < 0) return;
  if (Kt2Texture* texture = GameFontManager::GetFontTexture(glyph)) flash_.SetChildTexture(id, part, texture);
}

void GameClimaxComicFlash::SetPartPiece(int32_t slot, const char* part, int32_t piece) {
  const int32_t id = _Live(slot);
  PackageIndex* index = id >= 0 && ArePiecesLoaded() != 0 ? packages_.Find(pieces_) : nullptr;
  if (index == nullptr) return;
  char name[32];
  if (piece < 0) {
    std::snprintf(name, sizeof(name), "koma_%03d.srd", 999);
  } else {
    std::snprintf(name, sizeof(name), "koma_%02d_%02d.srd", chapter_, piece);
  }
  Kt2ResourceFile* file = index->GetResourceFile(name);
  if (file != nullptr && file->GetTextureCount() > 0) flash_.SetChildTexture(id, part, file->GetTexture(0));
}

void GameClimaxComicFlash::SetText(int32_t slot, const char* key, const char16_t* text) {
  const int32_t id = _Live(slot);
  if (id < 0) return;
  if (text != nullptr) {
    flash_.SetDictionaryText(id, KtStringHash(key), text);
  } else {
    flash_.RemoveDictionaryText(id, KtStringHash(key));
  }
}

bool GameClimaxComicFlash::Project(int32_t slot, float x, float y, float out[2]) {
  // The page's plane where the slot was placed on the virtual screen: the
  // sample game's pages are drawn flat, with no 3D placement of their own.
  if (_Live(slot) < 0) return false;
  out[0] = positions_[slot][0] + x;
  out[1] = positions_[slot][1] + y;
  return true;
}

// ---------------------------------------------------------------- host

GameClimaxComicHost::~GameClimaxComicHost() { ReleaseData(); }

int32_t GameClimaxComicHost::ChapterNumber() {
  const char* label = SaveData::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 1;
}

int32_t GameClimaxComicHost::GetVoice() { return SaveData::GetVoice(); }
void GameClimaxComicHost::SubVoice(int32_t damage) { SaveData::SubVoice(damage > 0 ? static_cast<uint32_t>(damage) : 0); }
int32_t GameClimaxComicHost::GetMaxVoice() { return static_cast<int32_t>(SaveData::GetMaxPowerfulVoice()); }
int32_t GameClimaxComicHost::FirstDifficulty() { return SaveData::GetFirstDifficulty(); }
int32_t GameClimaxComicHost::SecondDifficulty() { return SaveData::GetSecondDifficulty(); }

int32_t GameClimaxComicHost::SkillChange(const char* skill) {
  if (SaveData::IsSkillEquipped(skill) == 0) return -1;
  const DataTableRow row = SkillTable::FindRow(skill);
  return row.IsValid() ? SkillTable::GetDelta(row) : 100;
}

int32_t GameClimaxComicHost::Random31() { return RandomRaw31(); }

const char* GameClimaxComicHost::LanguageWord() {
  return language_ >= 0 && language_ < 7 ? kLanguageWords[language_] : kLanguageWords[0];
}

void GameClimaxComicHost::LockText(int32_t count, char16_t* out, int32_t capacity) {
  const char16_t* line = GetStxText(FindStxTableIndex("Adventure"), kLockLine);
  GameFontManager::ReplaceDigitTags(out, capacity, line != nullptr ? line : u"", &count, 1, -1);
}

int32_t GameClimaxComicHost::LoadData(const char* file, uint8_t* out, int32_t capacity, int32_t* size) {
  *size = 0;
  if (!data_requested_) {
    data_requested_ = true;
    if (!packages_.Request(kDataPackage, kPackageCategory)) return -1;
  }
  if (packages_.IsFailed(kDataPackage)) return -1;
  if (!packages_.IsLoaded(kDataPackage)) return 0;
  PackageIndex* index = packages_.Find(kDataPackage);
  const void* data = index != nullptr ? index->GetData(file) : nullptr;
  const int32_t bytes = index != nullptr ? index->GetSize(file) : 0;
  if (data == nullptr || bytes <= 0 || bytes > capacity) return -1;
  std::memcpy(out, data, static_cast<size_t>(bytes));
  *size = bytes;
  return 1;
}

void GameClimaxComicHost::ReleaseData() {
  if (data_requested_ && packages_.IsRequested(kDataPackage)) packages_.Release(kDataPackage);
  data_requested_ = false;
}

void GameClimaxComicHost::Report(const char* event) {
  KtLog(KtLogLevel::kInfo, "%s", event);
  if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(event);
}

void GameClimaxComicHost::PlaySe(const char* cue) { sound_.PlaySe(cue, 1.0f); }
void GameClimaxComicHost::PlayVoice(const char* cue) { sound_.PlayVoice(cue, 1.0f); }
void GameClimaxComicHost::PlayBgm(const char* cue, float volume) { sound_.PlayBgm(cue, volume, 0, 0); }

ClimaxComicInput ReadClimaxComicInput(const PadInputManager& pad) {
  ClimaxComicInput in;
  in.cursor_move[0] = pad.GetCursorMoveX();
  in.cursor_move[1] = pad.GetCursorMoveY();
  in.shelf_right = pad.IsRightRepeatWheelUp();
  in.shelf_left = pad.IsLeftRepeatWheelDown();
  in.shelf_up = pad.IsDpadUpRepeat();
  in.shelf_down = pad.IsDpadDownRepeat();
  in.page_prev = pad.IsPagePrevRepeat();
  in.page_next = pad.IsPageNextRepeat();
  in.place = pad.IsButtonYTrigger();
  in.enlarge = pad.IsButtonXHeld();
  return in;
}
