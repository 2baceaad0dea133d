#include "trial_hud/vote_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kPortraitFormat = "flash/trial/program/chara_img/t_tohyo_chara_img_%03d.ktc";
constexpr int32_t kLastChapter = 5;  // the sixth chapter: the player's vote is not counted
constexpr int32_t kMaxTicks = 16;

const char* Word(int32_t language) { return language >= 0 && language < 7 ? kLanguageWords[language] : "OTHER"; }

// Writes `value` from its ones digit up into digits[first..first+count).
void WriteNumber(uint32_t value, int32_t* digits, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    digits[i] = static_cast<int32_t>(value % 10);
    value /= 10;
    if (value == 0) break;
  }
}

}  // namespace

// ===== Pure rules

int32_t vote::CellOf(int32_t character) {
  for (int32_t cell = 0; cell < kCells; ++cell)
    if (kCellCharacters[cell] == character) return cell;
  return -1;
}

void vote::TimeDigits(uint32_t frames, int32_t jitter, int32_t digits[7]) {
  for (int32_t i = 0; i < 7; ++i) digits[i] = 0;
  const uint32_t minutes = frames / (60u * kFrameRate) % 100u;
  const uint32_t seconds = frames / kFrameRate % 60u;
  int32_t thousandths = static_cast<int32_t>((frames % kFrameRate) * 1000u / kFrameRate);
  // The jitter would leave three digits near a second's ends: held within 0-999.
  if (thousandths != 0) thousandths = std::clamp(thousandths + jitter, 0, 999);
  WriteNumber(static_cast<uint32_t>(thousandths), digits, 3);
  WriteNumber(seconds, digits + 3, 2);
  WriteNumber(minutes, digits + 5, 2);
}

vote::Tally vote::CountVotes(const VoteRow& row, int32_t chapter, int32_t choice) {
  Tally tally;
  for (int32_t n = 0; n < kCells; ++n) tally.votes[n] = std::clamp(row.votes[n], 0, kMaxTicks);
  if (chapter != kLastChapter && choice >= 0 && choice < kCells) {
    int32_t& votes = tally.votes[kCellCharacters[choice]];
    votes = std::min(votes + 1, kMaxTicks);
  }
  const int32_t winner = CellOf(row.winner);
  tally.winner_cell = winner >= 0 ? winner : 15;
  return tally;
}

// ===== VoteResources

const char* const VoteResources::kPaths[vote::kPackages] = {
    "flash/trial/t_tohyo_frame.ktc",       "flash/trial/t_tohyo_start_%s.ktc",  "flash/trial/t_tohyo_chara_%s.ktc",
    "flash/trial/t_tohyo_cursor.ktc",      "flash/trial/t_tohyo_bt_%s.ktc",     "flash/trial/t_tohyo_chara_img_%s.ktc",
    "flash/trial/t_tohyo_name_%s.ktc",     "flash/trial/t_tohyo_time.ktc",      "flash/trial/t_tohyo_title_%s.ktc",
    "flash/trial/t_tohyo_timeup_%s.ktc",   "flash/trial/t_tosen_bg_%s.ktc",     "flash/trial/t_tosen_name_%s.ktc",
    "flash/trial/t_tosen_memori_%s.ktc",   "flash/trial/t_tosen_error_%s.ktc"};

void VoteResources::Request() {
  ReleaseAll();
  for (int32_t i = 0; i < vote::kPackages; ++i) {
    players_[i] = -1;
    player_states_[i] = 1;
  }
  SetPortrait(0, 0);
  state_ = kStart;
}

void VoteResources::_SetUp(int32_t slot) {
  flash_.SetDraw3D(slot, 1);
  flash_.ReserveSpriteLabels(slot, kOverrideRecords);
}

void VoteResources::Update() {
  switch (state_) {
    case kStart:
      for (int32_t& s : player_states_) s = 1;
      state_ = kLoading;
      break;
    case kLoading: {
      bool all = true;
      for (int32_t i = 0; i < vote::kPackages; ++i) {
        int32_t& slot = players_[i];
        if (player_states_[i] == 1) {
          char path[128];
          std::snprintf(path, sizeof(path), kPaths[i], Word(host_.TextLanguage()));
          slot = flash_.Load(path, kGroup, -1);
          player_states_[i] = 2;
          if (slot < 0) {
            KtLog(KtLogLevel::kError, "vote screen: no player for \"%s\"; it shows nothing", path);
            player_states_[i] = 3;
          }
        } else if (player_states_[i] == 2) {
          if (flash_.IsFailed(slot)) {
            // A package that can never load leaves its player out rather than holding the vote.
            KtLog(KtLogLevel::kError, "vote screen: \"%s\" cannot be loaded; it shows nothing", kPaths[i]);
            flash_.Release(slot);
            slot = -1;
            player_states_[i] = 3;
          } else if (flash_.IsLoaded(slot)) {
            _SetUp(slot);
            player_states_[i] = 3;
          }
        }
        all = all && player_states_[i] == 3;
      }
      if (all) state_ = kCopying;
      break;
    }
    case kCopying: {
      bool ready = true;
      for (int32_t i = 0; i < 2; ++i) {
        for (auto [copy, source, set_up] : {std::tuple{&frame_copies_[i], kFrame, &copies_set_up_[0][i]},
                                            std::tuple{&portrait_copies_[i], kPortrait, &copies_set_up_[1][i]}}) {
          if (*copy < 0 && players_[source] >= 0) *copy = flash_.CreateInstance(players_[source], nullptr, -1);
          if (*copy < 0 || flash_.IsFailed(*copy)) continue;
          // A copy is made on the window thread: settings posted before it
          // exists would find no player, so it takes its 3D drawing once made.
          if (!flash_.IsLoaded(*copy)) {
            ready = false;
          } else if (!*set_up) {
            _SetUp(*copy);
            *set_up = true;
          }
        }
      }
      if (ready) state_ = kReady;
      break;
    }
    case kRelease:
      ReleaseAll();
      break;
    default:
      break;
  }
}

void VoteResources::ReleaseAll() {
  // The copies go before the players they draw with.
  for (int32_t* copy : {&frame_copies_[0], &frame_copies_[1], &portrait_copies_[0], &portrait_copies_[1]}) {
    if (*copy >= 0) flash_.Release(*copy);
    *copy = -1;
  }
  for (auto& kind : copies_set_up_) kind[0] = kind[1] = false;
  for (int32_t i = 0; i < vote::kPackages; ++i) {
    if (players_[i] >= 0) flash_.Release(players_[i]);
    players_[i] = -1;
    player_states_[i] = 0;
  }
  ReleasePortrait(0);
  ReleasePortrait(1);
  state_ = kNone;
}

void VoteResources::SetPortrait(int32_t slot, int32_t number) {
  slot &= 1;
  char name[256];
  std::snprintf(name, sizeof(name), kPortraitFormat, number);
  if (portrait_requested_[slot] && std::strcmp(name, portraits_[slot]) == 0) return;
  ReleasePortrait(slot);
  std::snprintf(portraits_[slot], sizeof(portraits_[slot]), "%s", name);
  host_.RequestPackage(portraits_[slot]);
  portrait_requested_[slot] = true;
}

void VoteResources::ReleasePortrait(int32_t slot) {
  slot &= 1;
  if (portrait_requested_[slot]) host_.ReleasePackage(portraits_[slot]);
  portrait_requested_[slot] = false;
}

const char* VoteResources::GetPortrait(int32_t slot) {
  slot &= 1;
  if (!portrait_requested_[slot] || !host_.IsPackageLoaded(portraits_[slot])) return nullptr;
  return portraits_[slot];
}

// ===== VoteScreen

VoteScreen::VoteScreen(FlashSlots& flash, VoteScreenHost& host) : flash_(flash), host_(host), resources_(flash, host) {
  std::fill(std::begin(select_.players), std::end(select_.players), -1);
  std::fill(std::begin(result_.players), std::end(result_.players), -1);
  host_.HoldCourtCamera(true);
}

VoteScreen::~VoteScreen() {
  resources_.ReleaseAll();
  host_.HoldCourtCamera(false);
}

void VoteScreen::RequestResources() { resources_.Request(); }

void VoteScreen::Open(int32_t kind, int32_t mode, const char* chapter_label, int32_t allow_any) {
  std::snprintf(chapter_label_, sizeof(chapter_label_), "%s", chapter_label != nullptr ? chapter_label : "");
  kind_ = kind;
  mode_ = mode;
  allow_any_ = allow_any;
  if (kind == 0) select_run_ = 1;
  if (kind == 1) result_run_ = 1;
}

bool VoteScreen::IsDone(int32_t kind) const {
  if (kind == 0) return select_run_ == 0;
  if (kind == 1) return result_run_ == 0;
  return false;
}

int32_t VoteScreen::_Chapter(const char* label) {
  const int32_t number = host_.ChapterSaveNumber(label);
  const int32_t chapter = number >= 1 && number <= 6 ? number - 1 : 0;
  if (!host_.FindVoteRow(chapter + 1, &row_)) {
    // A chapter without its row votes for 50 seconds and shows no votes.
    KtLog(KtLogLevel::kWarning, "vote screen: the vote table has no row \"CHAPTER%d_VOTE\"", chapter + 1);
    row_ = VoteRow{};
  }
  return chapter;
}

void VoteScreen::Update() {
  switch (select_run_) {
    case 1:
      _OpenSelect();
      select_run_ = 2;
      break;
    case 2:
      _StepSelect();
      if (select_.state == 0) select_run_ = 3;
      break;
    case 3:
      select_run_ = 4;
      break;
    case 4:
      select_run_ = 0;
      break;
    default:
      break;
  }
  switch (result_run_) {
    case 1:
      _OpenResult(select_.row < 0 ? 0 : GetCell());
      result_run_ = 2;
      break;
    case 2:
      _StepResult();
      if (result_.state == 0) result_run_ = 3;
      break;
    case 3:
      result_run_ = 4;
      break;
    case 4:
      result_run_ = 0;
      break;
    default:
      break;
  }
  resources_.Update();
}

void VoteScreen::_Play(int32_t slot, const char* label) {
  if (slot >= 0) flash_.GotoLabel(slot, KtStringHash(label), 1);
}

bool VoteScreen::_Ended(int32_t slot) const { return slot < 0 || flash_.IsPlayEnd(slot); }

void VoteScreen::_Apply(int32_t kind) {
  const bool select = kind == 0;
  const int32_t* players = select ? select_.players : result_.players;
  const int32_t count = select ? 10 : 6;
  const float* position = select ? select_.position : result_.position;
  const float* rotation = select ? select_.rotation : result_.rotation;
  const float* scale = select ? select_.scale : result_.scale;
  const int32_t base = select ? select_.priority_base : result_.priority_base;
  const int32_t layer = select ? select_.layer : result_.layer;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t slot = players[i];
    if (slot < 0) continue;
    flash_.SetLayer(slot, layer);
    flash_.SetPriority(slot, base + i);
    // The page's vectors are the player's own placement: the flash's extra 3D
    // transform stays off, so that placement alone puts the page in the scene.
    host_.PlacePlayer(slot, position, rotation, scale);
    flash_.SetDepthTest(slot, 0);
  }
}

void VoteScreen::SetLayer(int32_t kind, int32_t layer) {
  (kind == 0 ? select_.layer : result_.layer) = layer;
  _Apply(kind);
}

void VoteScreen::SetPriorityBase(int32_t kind, int32_t base) {
  (kind == 0 ? select_.priority_base : result_.priority_base) = base;
  _Apply(kind);
}

void VoteScreen::SetPositionVector(int32_t kind, const float* xyzw) {
  std::memcpy(kind == 0 ? select_.position : result_.position, xyzw, 4 * sizeof(float));
  _Apply(kind);
}

void VoteScreen::SetRotationVector(int32_t kind, const float* xyzw) {
  std::memcpy(kind == 0 ? select_.rotation : result_.rotation, xyzw, 4 * sizeof(float));
  _Apply(kind);
}

void VoteScreen::SetScaleVector(int32_t kind, const float* xyzw) {
  std::memcpy(kind == 0 ? select_.scale : result_.scale, xyzw, 4 * sizeof(float));
  _Apply(kind);
}

void VoteScreen::SetVisible(int32_t kind, int32_t visible) {
  if (kind != 0) return;
  for (int32_t slot : select_.players)
    if (slot >= 0) flash_.SetVisible(slot, visible);
}
