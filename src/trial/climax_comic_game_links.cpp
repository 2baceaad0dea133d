#include "trial/climax_comic_game_links.h"

#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/random.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "shell/game_server.h"
#include "shell/game_view_captures.h"
#include "shell/render_command_queue.h"
#include "tables/chapter_tables.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"
#include "text/game_font_manager.h"
#include "trial/minigame_break_overlay.h"
#include "world/characters/camera_manager.h"
#include "world/characters/view_camera_handover.h"

namespace {

constexpr int32_t kPackageCategory = 9;  // full-screen notices' load group
constexpr const char* kDataPackage = "wrd_data/climax_data.ktc";
constexpr int32_t kLockLine = 6;  // of "Adventure": the locked piece's hint
const char* const kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};

}  // namespace

// ---------------------------------------------------------------- host

GameClimaxComicHost::GameClimaxComicHost(GameSoundManager& sound, PackageManager& packages, FlashSlots& flash,
                                         ClimaxComicStory& story, int32_t language)
    : sound_(sound), packages_(packages), flash_(flash), story_(story), language_(language) {}

GameClimaxComicHost::~GameClimaxComicHost() {
  if (camera_held_) TakeGameCameraFromView(0);
  ReleaseStartCutin();
  ReleaseData();
}

int32_t GameClimaxComicHost::ChapterNumber() {
  const char* label = SaveData::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 1;
}

int32_t GameClimaxComicHost::GetVoice() { return SaveData::GetVoice(); }
void GameClimaxComicHost::SubVoice(int32_t damage) {
  SaveData::SubVoice(damage > 0 ? static_cast<uint32_t>(damage) : 0);
}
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
  KtMediaReport(event);
}

namespace {

// Camera 0 back to position and angles 0 (at the origin, looking along +z,
// where the comic's 3D slots stand). The logic thread aims it; the views
// take it at the next camera hand-over.
void AimCameraZeroAtTheComic() {
  CameraManager* cameras = CameraManager::GetInstance();
  GameCamera* camera = cameras != nullptr ? cameras->GetCamera(0) : nullptr;
  if (camera == nullptr) return;
  camera->Reset();
  KtCameraLookAt* look = camera->GetLookAt();
  look->SetEye(0.0f, 0.0f, 0.0f);
  look->SetTarget(0.0f, 0.0f, 1.0f);
  look->SetUp(0.0f, 1.0f, 0.0f);
  look->SetRoll(0.0f);
}

}  // namespace

void GameClimaxComicHost::ResetCamera() {
  GameServer* server = GameServer::GetInstance();
  if (server == nullptr) return;
  // The comic may open in a scene that set up no views: view 0 is drawn.
  server->captures().CreateViewTarget(0);
  AimCameraZeroAtTheComic();
  // The window frame puts the views back to the default camera each frame:
  // camera 0 drives view 0 for as long as the comic plays, not one frame.
  if (!camera_held_) HandGameCameraToView(0);
  camera_held_ = true;
}

void GameClimaxComicHost::PlaySe(const char* cue) { sound_.PlaySe(cue, 1.0f); }
void GameClimaxComicHost::PlayVoice(const char* cue) { sound_.PlayVoice(cue, 1.0f); }
void GameClimaxComicHost::PlayBgm(const char* cue, float volume) { sound_.PlayBgm(cue, volume, 0, 0); }

void GameClimaxComicHost::LoadStartCutin(const char* package) {
  start_cutin_ = std::make_unique<MinigameBreakOverlay>(overlay_host_, flash_);
  start_cutin_->Load(package);
}

void GameClimaxComicHost::StepStartCutin() {
  if (start_cutin_ != nullptr) start_cutin_->Update();
}

// A cut-in that could not load has ended too (the overlay logs it): the comic goes on without it.
int32_t GameClimaxComicHost::IsStartCutinFinished() {
  return start_cutin_ == nullptr || start_cutin_->IsDone() ? 1 : 0;
}

void GameClimaxComicHost::PlayStartCutinOut() {
  if (start_cutin_ != nullptr && !start_cutin_->HasFailed()) start_cutin_->PlayOut();
}

void GameClimaxComicHost::ReleaseStartCutin() { start_cutin_.reset(); }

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
