#include "trial_minigames/anagram_game.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "resource/game_shader_set.h"
#include "trial/minigame_overlay_host.h"
#include "trial_minigames/anagram_table.h"
#include "trial_minigames/catch_game_tables.h"

namespace {

// The controller interface's module state.
char g_stage[64] = "stage000";
int32_t g_mascot_allowed = 0;
int32_t g_failed = 0;
int32_t g_mascot_caught = 0;
char g_error[160] = {};

constexpr int32_t kFontSlot = 3;

}  // namespace

void SetAnagramStage(const char* label) {
  std::snprintf(g_stage, sizeof(g_stage), "%s", label != nullptr ? label : "");
}
void SetAnagramMascotItem(int32_t allowed) { g_mascot_allowed = allowed; }
int32_t HasAnagramFailed() { return g_failed; }
int32_t WasAnagramMascotCaught() { return g_mascot_caught; }
const char* GetAnagramError() { return g_error; }

void RunAnagram(AnagramHost& host) {
  host.PrepareScreen();
  g_mascot_caught = 0;
  AnagramGame game(host, g_stage, g_mascot_allowed != 0);
  do {
    host.WaitNextFrame();
    if (host.IsQuitting()) break;
  } while (game.Frame());
  g_failed = game.HasFailed() ? 1 : 0;
  g_mascot_caught = game.WasMascotCaught() ? 1 : 0;
  std::snprintf(g_error, sizeof(g_error), "%s", game.GetError());
}

AnagramGame::AnagramGame(AnagramHost& host, const char* stage, bool mascot_allowed)
    : host_(host),
      flash_(host.GetFlash()),
      mascot_allowed_(mascot_allowed),
      banner_(host.GetOverlayHost(), host.GetFlash()),
      closing_(host.GetOverlayHost(), host.GetFlash()) {
  std::snprintf(stage_, sizeof(stage_), "%s", stage != nullptr ? stage : "");
  std::snprintf(package_, sizeof(package_), "minigame/anagram/anagram_%s.KTC", host.GetLanguageWord());
  host_.RequestPackage(package_);
}

AnagramGame::~AnagramGame() {
  if (!torn_down_) _Teardown();
  for (int32_t* slot : {&frame_slot_, &concentrate_slot_, &ok_slot_, &ng_slot_, &mascot_slot_, &timeup_slot_, &cutin_slot_}) {
    if (*slot != -1) flash_.Release(*slot);
    *slot = -1;
  }
  camera_.Destroy();
  bg_.Destroy();
  wave_.Destroy();
  spot_.Destroy();
  cursor_.Destroy(flash_);
  hud_.Destroy(flash_);
  answer_panel_.Destroy(host_);
  question_.Destroy(host_);
  answer_.Unload();
}

void AnagramGame::_EndBrokenData(const char* what) {
  KtLog(KtLogLevel::kError, "anagram: %s: the game cannot run on this data", what);
  std::snprintf(error_, sizeof(error_), "%s", what);
  failed_ = true;
  _Teardown();
  state_ = kReleasing;
}

void AnagramGame::_Goto(int32_t slot, const char* label) {
  if (slot != -1) flash_.GotoLabelName(slot, label, 1);
}

bool AnagramGame::_IsPlaying(int32_t slot) { return slot != -1 && !flash_.IsPlayEnd(slot); }

AnagramGauges AnagramGame::_Gauges() {
  return {host_.GetVoice(), host_.GetVoiceMax(), host_.GetConcentration(), host_.GetConcentrationMax()};
}

bool AnagramGame::_Setup() {
  size_t size = 0;
  const void* image = host_.GetPackageFile(package_, "anagram.dat", &size);
  AnagramTable stages;
  if (image == nullptr || !stages.Load(image, size, "anagram.dat")) return _EndBrokenData("anagram.dat"), false;
  const DataTableRow row = stages.FindRow(stage_);
  if (!row.IsValid()) return _EndBrokenData(stage_), false;
  const char* answer_file = AnagramTable::GetAnswerFile(row);
  image = host_.GetPackageFile(package_, answer_file != nullptr ? answer_file : "", &size);
  if (image == nullptr || !answer_.Load(image, size, answer_file)) return _EndBrokenData("the answer file"), false;
  image = host_.GetPackageFile(package_, "spot.dat", &size);
  CatchGameSpotTable spots;
  if (image == nullptr || !spots.Load(image, size)) return _EndBrokenData("spot.dat"), false;
  const DataTableRow spot_row = spots.FindRow(_Skill("INTUITION_OF_GOD") ? CatchGameSpotTable::kWithSkillRow
                                                                          : CatchGameSpotTable::kWithoutSkillRow);
  if (!spot_row.IsValid()) return _EndBrokenData("the spot row"), false;
  const int32_t first = host_.GetFirstDifficulty(), second = host_.GetSecondDifficulty();
  if (first < 0 || first > 2 || second < 0 || second > 2) return _EndBrokenData("the difficulty"), false;

  std::snprintf(background_, sizeof(background_), "%s",
                AnagramTable::GetBackground(row) != nullptr ? AnagramTable::GetBackground(row) : "");
  int64_t time = int64_t(AnagramTable::GetPlayTime(row)) * 60;
  // Skill changes are signed: a negative one must not wrap to a huge time.
  if (_Skill("PONDER")) time = time * host_.GetSkillDelta("PONDER") / 100;
  initial_time_ = uint32_t(time > 0 ? time : 0);
  time_left_ = float(initial_time_);
  warning_time_ = uint32_t(AnagramTable::GetWarningTime(row)) * 60;
  kinds_ = AnagramTable::GetKinds(row);
  items_ = AnagramTable::GetItems(row);
  miss_damage_ = AnagramTable::GetMissDamage(row, first);
  transforms_ = AnagramTable::GetTransforms(row, first) ? 1 : 0;
  spot_threshold_ = AnagramTable::GetSpotThreshold(row, first);
  spot_open_cost_ = AnagramTable::GetSpotOpenCost(row, first);
  spot_running_cost_ = AnagramTable::GetSpotRunningCost(row, first);
  question_line_ = AnagramTable::GetQuestionText(row);
  letters_to_find_ = 0;
  for (AnagramAnswerCursor r(&answer_, 0); r.IsValid(); r.Next()) letters_to_find_ += r.IsPreDisplayEmpty() == 0 ? 1 : 0;
  letters_found_ = 0;
  if (letters_to_find_ == 0 || letters_to_find_ > AnagramAnswerPanel::kSlots || AnagramAnswerCursor(&answer_, 0).IsPreDisplayEmpty())
    return _EndBrokenData("the answer's letters"), false;

  camera_.Request();
  bg_.Request();
  cursor_.Request();
  pool_.ForbidMascot();
  pool_.SetTransforms(transforms_);
  Kt2ResourceFile* items = host_.GetPackageResource(package_, "item.srd");
  pool_.SetResources(items, kFontSlot);
  pool_.SetShaders(GetGamePixelShader(kGamePsAnagramItemBase), GetGamePixelShader(kGamePsAnagramItemFont),
                   GetGamePixelShader(kGamePsAnagramItemFontNoMask));
  uint32_t mask_width = 0, mask_height = 0;
  const uint8_t* mask = host_.GetMaskTexels(items, &mask_width, &mask_height);
  pool_.SetHitMask(mask, mask_width, mask_height);
  if (!pool_.Setup(items_, &answer_, kinds_, AnagramTable::GetSpeed(row, second))) return _EndBrokenData("the letter counts"), false;
  wave_.Request();
  spot_.Request(CatchGameSpotTable::GetMinRadius(spot_row), CatchGameSpotTable::GetMaxRadius(spot_row),
                CatchGameSpotTable::GetInitialSpeed(spot_row), CatchGameSpotTable::GetShrinkSpeed(spot_row));

  // Screens from the stage package: name.sfl with name.srd.
  auto load = [&](const char* name, auto&& loader) {
    char sfl[64], srd[64];
    std::snprintf(sfl, sizeof(sfl), "%s.sfl", name);
    std::snprintf(srd, sizeof(srd), "%s.srd", name);
    size_t data_size = 0;
    const void* data = host_.GetPackageFile(package_, sfl, &data_size);
    loader(data, data_size, host_.GetPackageResource(package_, srd));
  };
  static const char* const kHearts[] = {"t_catch_ht_5", "t_catch_ht_7", "t_catch_ht_10"};
  static const char* const kStars[] = {"t_catch_sk_5", "t_catch_sk_7", "t_catch_sk_10"};
  const auto level = [](int32_t l) { return l < 0 ? 0 : l > 2 ? 2 : l; };
  const char* const hud_names[] = {"t_catch_status_base", kHearts[level(host_.GetVoiceLevel())],
                                   kStars[level(host_.GetConcentrationLevel())], "t_catch_time"};
  for (int32_t p = 0; p < AnagramStatusHud::kPlayers; ++p)
    load(hud_names[p], [&](const void* d, size_t n, Kt2ResourceFile* t) { hud_.Load(flash_, p, d, n, t); });
  hud_.Setup(warning_time_, host_.GetVoiceLevel(), host_.GetConcentrationLevel());
  load("t_catch_anagram", [&](const void* d, size_t n, Kt2ResourceFile* t) { answer_panel_.Load(flash_, d, n, t); });
  answer_panel_.Setup(&answer_, kFontSlot);
  load("t_catch_mondai", [&](const void* d, size_t n, Kt2ResourceFile* t) { question_.Load(flash_, d, n, t); });
  question_.Setup(host_.GetText(44, question_line_));

  std::snprintf(background_package_, sizeof(background_package_), "minigame/anagram/%s.KTC", background_);
  std::snprintf(font_package_, sizeof(font_package_), "trial_font/game_font20_%s.ktc", host_.GetLanguageWord());
  host_.RequestPackage(background_package_);
  host_.RequestPackage(font_package_);

  struct Named {
    const char* name;
    int32_t* slot;
  };
  const Named players[] = {{"t_catch_frame", &frame_slot_}, {"t_catch_concentrate", &concentrate_slot_},
                           {"t_catch_ok", &ok_slot_},       {"t_catch_ng", &ng_slot_},
                           {"t_grimbaul_get", &mascot_slot_}, {"t_timeup", &timeup_slot_}};
  for (const Named& p : players)
    load(p.name, [&](const void* d, size_t n, Kt2ResourceFile* t) {
      *p.slot = d != nullptr ? flash_.LoadFromMemory(d, n, t, nullptr, 0, nullptr, -1) : -1;
    });
  ok_playing_ = ng_playing_ = mascot_playing_ = false;

  const char* chara = host_.GetPlayerCharaLabel();
  const char* cutin = chara != nullptr && std::strcmp(chara, "char000") == 0
                          ? (host_.GetScriptFlag(147) ? "flash/event/t_kai_cutin_%s.ktc" : "flash/event/t_kai_cutin_boushi_%s.ktc")
                          : "flash/event/t_kai_cutin_velmarn_%s.ktc";
  std::snprintf(cutin_package_, sizeof(cutin_package_), cutin, host_.GetLanguageWord());
  cutin_slot_ = flash_.Load(cutin_package_, 13, -1);
  return true;
}

void AnagramGame::_StepParts() {
  camera_.Step(host_);
  bg_.Step(host_);
  cursor_.Step(flash_);
  pool_.Step(host_);
  wave_.Step(host_);
  spot_.Step(host_);
  hud_.Step(flash_);
  answer_panel_.Step(host_);
  question_.Step(host_);
}

bool AnagramGame::_ArePartsIdle() const {
  return camera_.IsIdle() && bg_.IsIdle() && cursor_.IsIdle() && wave_.IsIdle() && spot_.IsIdle() &&
         pool_.IsIdle() && hud_.IsIdle() && answer_panel_.IsIdle() && question_.IsIdle();
}

bool AnagramGame::_IsReady() {
  if (!_ArePartsIdle()) return false;
  for (int32_t slot : {frame_slot_, concentrate_slot_, ok_slot_, ng_slot_, mascot_slot_, timeup_slot_, cutin_slot_}) {
    if (slot != -1 && !flash_.IsLoaded(slot) && !flash_.IsFailed(slot)) return false;
  }
  if (!host_.IsPackageLoaded(background_package_)) return false;
  if (!font_ready_ && host_.IsPackageLoaded(font_package_)) font_ready_ = host_.InstallFont(font_package_);
  return font_ready_;
}

void AnagramGame::_Start() {
  camera_.Start();
  char name[64];
  std::snprintf(name, sizeof(name), "%s.dat", background_);
  size_t size = 0;
  const void* keys = host_.GetPackageFile(package_, name, &size);
  std::snprintf(name, sizeof(name), "%s.srd", background_);
  bg_.SetData(keys, size, host_.GetPackageResource(background_package_, name));
  size_t cursor_size = 0;
  const void* cursor = host_.GetPackageFile(package_, "t_catch_cursor.sfl", &cursor_size);
  cursor_.Load(flash_, cursor, cursor_size, host_.GetPackageResource(package_, "t_catch_cursor.srd"));
  pool_.PlaceItems();
  pool_.Start();
  wave_.SetTexture(host_.GetPackageResource(package_, "wave.srd"));
  spot_.SetTexture(host_.GetPackageResource(package_, "spot.srd"));
  hud_.Show(flash_, uint32_t(time_left_), _Gauges());
  answer_panel_.Show(host_, _Skill("INITIAL_A"));
  question_.Show(host_);
  struct Place {
    int32_t slot, layer, priority;
  };
  for (const Place& p : {Place{frame_slot_, -2, 150}, Place{concentrate_slot_, 0, 0}, Place{ok_slot_, -2, 200},
                         Place{ng_slot_, -2, 200}, Place{mascot_slot_, -2, 200}, Place{timeup_slot_, -2, 300},
                         Place{cutin_slot_, -2, 300}}) {
    if (p.slot == -1) continue;
    flash_.SetLayer(p.slot, p.layer);
    flash_.SetPriority(p.slot, p.priority);
  }
  _Goto(frame_slot_, "fl_in");
}

void AnagramGame::_StartPlay() {
  wave_.Start(host_, _Skill("SPARK_IT") ? 5.0f : 10.0f);
  cursor_.Appear(flash_);
  hud_.TimerIn(flash_);
}

void AnagramGame::_Teardown() {
  torn_down_ = true;
  host_.PostStopSe("Q7_SE_314");
  camera_.Release();
  bg_.Release();
  cursor_.Release();
  pool_.Release();
  wave_.Release();
  spot_.Release();
  hud_.Release();
  answer_panel_.Release(host_);
  question_.Hide(host_);
  for (int32_t* slot : {&frame_slot_, &concentrate_slot_, &ok_slot_, &ng_slot_, &mascot_slot_, &timeup_slot_, &cutin_slot_}) {
    if (*slot != -1) flash_.Release(*slot);
    *slot = -1;
  }
}

void AnagramGame::_ReleasePackages() {
  answer_.Unload();
  if (background_package_[0] != '\0') host_.ReleasePackage(background_package_);
  if (font_ready_) host_.ReleaseFont();
  font_ready_ = false;
  if (font_package_[0] != '\0') host_.ReleasePackage(font_package_);
  host_.ReleasePackage(package_);
}

// The written record of a won or skipped game.
static AnagramResult MakeResult(float time_left, uint32_t initial_time, AnagramHost& host) {
  AnagramResult result;
  result.tenths = uint32_t(std::ceil(double(time_left) * 10.0 / 60.0));
  result.initial_time = initial_time;
  result.time_left = uint32_t(time_left);
  result.first_difficulty = uint8_t(host.GetFirstDifficulty());
  result.second_difficulty = uint8_t(host.GetSecondDifficulty());
  return result;
}

bool AnagramGame::Frame() {
  switch (state_) {
    case kLoading:
      if (host_.IsPackageFailed(package_)) {
        _EndBrokenData(package_);
        break;
      }
      if (!host_.IsPackageLoaded(package_)) return true;
      if (!_Setup()) break;
      {
        size_t size = 0;
        const void* data = host_.GetPackageFile(package_, "t_phase_start_hirameki.sfl", &size);
        banner_.LoadFromMemory(data, size, host_.GetPackageResource(package_, "t_phase_start_hirameki.srd"));
      }
      state_ = kPreparing;
      return true;
    case kPreparing:
      _StepParts();
      banner_.Update();
      if (host_.IsPackageFailed(background_package_) || host_.IsPackageFailed(font_package_)) {
        _EndBrokenData("a stage package");
        break;
      }
      if (!_IsReady() || banner_.GetState() < MinigameBreakOverlay::kDone) break;
      closing_.Load();
      host_.FadeIn(60.0f);
      _Start();
      banner_.PlayOut();
      counter_ = 0;
      state_ = kIntro;
      break;
    case kIntro:
      _Refill(1);
      _UpdateWorld(false, 1.0f / 60.0f);
      ++counter_;
      _StepParts();
      banner_.Update();
      if (!banner_.IsDone() || counter_ < 60) break;
      banner_.Release();
      if (_Skill("INITIAL_A")) {
        _CatchFirstLetter();
        state_ = kFirstLetter;
      } else {
        _StartPlay();
        counter_ = 0;
        state_ = kReveal;
      }
      break;
    case kFirstLetter:
      _Refill(1);
      _UpdateWorld(false, 1.0f / 60.0f);
      if (pool_.HasArrived()) {
        pool_.AcceptLetter();
        host_.PostSe("Q7_SE_002");
        ++letters_found_;
        _StartPlay();
        counter_ = 0;
        state_ = kReveal;
      }
      break;
    case kReveal:
      _Refill(1);
      _UpdateWorld(true, 1.0f / 60.0f);
      ++counter_;
      if (!closing_.IsIdle() || counter_ < 30) break;
      answer_panel_.Reveal(host_, letters_found_);
      if (mascot_allowed_) pool_.AllowMascot();
      state_ = kNormal;
      host_.Report("anagram: playing");
      break;
    case kNormal:
    case kSpot:
    case kConcentration:
    case kSpotConcentration:
      _PlayStates();
      return true;  // the play states step the parts themselves
    case kChecking:
      if (host_.IsGuideTrigger()) _ToggleGuide();
      _UpdateWorld(false, 1.0f / 60.0f);
      _CheckAnswer();
      break;
    case kMascotPause:
      if (++counter_ >= 60) {
        if (return_state_ == kConcentration || return_state_ == kSpotConcentration) host_.PostSe("Q7_SE_314");
        state_ = return_state_;
      }
      break;
    case kHelp:
      // The help viewer is the menus' own; here it closes at once.
      if (return_state_ == kConcentration || return_state_ == kSpotConcentration) host_.PostSe("Q7_SE_314");
      host_.SetWorldPaused(false);
      state_ = return_state_;
      break;
    case kSolved:
      _Refill(1);
      _UpdateWorld(false, 1.0f / 60.0f);
      if (++counter_ >= 60) _ShowSolvedCutin();
      break;
    case kCutIn:
      if (!_IsPlaying(cutin_slot_)) state_ = kShatter;
      break;
    case kShatter:
      if (!host_.GetOverlayHost().IsShatterReady()) break;
      _Teardown();
      closing_.PlayCrack();
      state_ = kReleasing;
      break;
    case kTimeUp:
      if (_IsPlaying(timeup_slot_)) break;
      closing_.PlayGameOver();
      state_ = kGameOver;
      break;
    case kGameOver:
      _Refill(1);
      _UpdateWorld(false, 1.0f / 60.0f);
      if (!closing_.IsIdle()) break;
      _Teardown();
      state_ = kReleasing;
      break;
    case kReleasing:
      _StepParts();
      closing_.Update();
      if (!_ArePartsIdle()) return true;
      _ReleasePackages();
      state_ = kClosing;
      return true;
    case kClosing:
      closing_.Update();
      if (!closing_.IsIdle()) return true;
      if (!failed_) host_.WriteResult(MakeResult(time_left_, initial_time_, host_));
      closing_.Destroy();
      banner_.Destroy();
      state_ = kEnded;
      return false;
    default:
      return false;
  }
  if (state_ != kLoading && state_ != kReleasing && state_ != kClosing && state_ != kEnded) {
    if (state_ != kIntro && state_ != kPreparing) _StepParts();
    closing_.Update();
  }
  return true;
}
