#include "trial/climax_comic_game.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <utility>

#include "kernel/log.h"
#include "save/save_data.h"

namespace {

constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kPlayPageSlotsLast = 19;
constexpr int32_t kBreakSlot = 21;
constexpr int32_t kTimeUpSlot = 24;
constexpr int32_t kOkSlot = 12, kNgSlot = 13, kHintSlot = 10, kCursorSlot = 11, kBubbleSlot = 9;
constexpr int32_t kReplaySlot = 20, kCrackSlot = 22, kBreakScreenSlot = 23, kPageAnimSlot = 25, kPageCopySlot = 26;
constexpr int32_t kDamageBySecondDifficulty[3] = {500, 1000, 2000};
constexpr int32_t kPhaseKindComic = 7;

void Label(char* out, size_t size, const char* base, int32_t n) { std::snprintf(out, size, "%s%02d", base, n); }

// Set by a test's thread, read by the logic thread.
std::atomic<bool> g_time_held{false};

}  // namespace

void ClimaxComicGame::HoldTime(bool hold) { g_time_held.store(hold); }
bool ClimaxComicGame::IsTimeHeld() { return g_time_held.load(); }

ClimaxComicHost::~ClimaxComicHost() = default;

TrialPhaseRecord* ClimaxComicHost::PhaseRecord() {
  // Nobody keeps the phase: the record goes nowhere.
  static TrialPhaseRecord scratch;
  scratch = TrialPhaseRecord{};
  return &scratch;
}

ClimaxComicGame::~ClimaxComicGame() { _ReleaseAll(); }

void ClimaxComicGame::SetTexts(const char* const* labels, const char16_t* const* texts) {
  labels_ = labels;
  texts_ = texts;
  text_count_ = 0;
  text_2000_ = -1;
  while (labels_ != nullptr && text_count_ < kTextEntries && labels_[text_count_] != nullptr) {
    if (text_2000_ < 0 && std::strcmp(labels_[text_count_], "2000") == 0) text_2000_ = text_count_;
    ++text_count_;
  }
  // Without it nothing tells the slots' texts from the pieces' names.
  if (text_2000_ < 0) KtLog(KtLogLevel::kWarning, "climax comic: the label list has no \"2000\"; no slot texts");
}

bool ClimaxComicGame::Update(const ClimaxComicInput& input) {
  switch (state_) {
    case 0:
      return false;
    case 1:
    case 2:
    case 3:
    case 4:
      _StartCutin();
      break;
    case 5:
    case 6:
    case 7:
      _Setup();
      if (state_ == 7) {
        _Hearts();
        _Timer();
        _PageDisplay();
        _MoveShelf(input);
        _CurrentPiece();
        _ShelfDisplay();
        _Texts();
      }
      break;
    case 8:
      _Play(input);
      break;
    case 9:
    case 10:
    case 25:
    case 26:
      _End();
      break;
    default:
      _Replay();
      break;
  }
  return state_ != 0;
}

void ClimaxComicGame::_StartCutin() {
  char name[96];
  switch (state_) {
    case 1:
      std::snprintf(name, sizeof(name), "flash/event/t_climax_start_%2s.ktc", host_.LanguageWord());
      host_.LoadStartCutin(name);
      cutin_loaded_ = 1;
      _ChooseHearts();
      _Request(0, 14);
      data_loaded_ = 1;
      pieces_loaded_ = 1;
      state_ = 2;
      break;
    case 2:
      host_.StepStartCutin();
      _LoadFlash();
      if (state_ != 2) return;  // a slot failed
      for (int32_t s = 0; s <= 14; ++s) {
        if (load_[s] != 4) return;
      }
      _Request(15, kPlayPageSlotsLast);
      _Request(kBreakSlot, kBreakSlot);
      host_.HideLoadingScreen();
      host_.ResetCamera();
      flash_.Play(0, "fl_in");
      flash_.Play3D(0, "Init");
      host_.PlaySe("Q7_SE_447");
      state_ = 3;
      break;
    case 3:
      host_.StepStartCutin();
      state_ = 4;
      break;
    default:
      state_ = 5;
      break;
  }
}

void ClimaxComicGame::_ChooseHearts() {
  // One heart is 2000 of the gauge. Only these three maxima occur; another
  // takes the look of the next lower one.
  static constexpr int32_t kMaxima[3] = {10000, 14000, 20000};
  static constexpr int32_t kCounts[3] = {5, 7, 10};
  const int32_t max_voice = host_.GetMaxVoice();
  heart_look_ = 0;
  for (int32_t look = 2; look > 0; --look) {
    if (max_voice >= kMaxima[look]) {
      heart_look_ = look;
      break;
    }
  }
  if (max_voice != kMaxima[heart_look_]) {
    KtLog(KtLogLevel::kWarning, "climax comic: a maximum voice of %d, shown as %d", max_voice, kMaxima[heart_look_]);
  }
  heart_count_ = kCounts[heart_look_];
}

bool ClimaxComicGame::_DataReady() {
  if (data_loaded_ == 1) {
    char file[48];
    std::snprintf(file, sizeof(file), "climax_data_%d.dat", host_.ChapterNumber());
    static constexpr int32_t kCapacity = 4096;
    uint8_t bytes[kCapacity];
    int32_t size = 0;
    const int32_t loaded = host_.LoadData(file, bytes, kCapacity, &size);
    if (loaded == 0) return false;
    char reason[160] = "not found";
    if (loaded < 0 || size < 0 || size > kCapacity ||
        !ReadClimaxData(bytes, static_cast<size_t>(size), &data_, reason, sizeof(reason))) {
      char line[256];
      std::snprintf(line, sizeof(line), "climax comic: %s: %s", file, reason);
      _Fail(line);
      return false;
    }
    data_loaded_ = 2;
    char package[96];
    const int32_t chapter = host_.ChapterNumber();
    if (chapter == 4) {
      std::snprintf(package, sizeof(package), "flash/climax/ktcpack/climax_koma_%02d_%s.ktc", chapter,
                    host_.LanguageWord());
    } else {
      std::snprintf(package, sizeof(package), "flash/climax/ktcpack/climax_koma_%02d.ktc", chapter);
    }
    flash_.LoadPieces(package, chapter, data_.header.piece_count);
  }
  if (data_loaded_ != 2) return false;
  if (pieces_loaded_ == 1 && flash_.ArePiecesFailed() != 0) {
    _Fail("climax comic: the piece pictures did not load");
    return false;
  }
  if (pieces_loaded_ == 1 && flash_.ArePiecesLoaded() != 0) pieces_loaded_ = 2;
  return pieces_loaded_ == 2;
}

void ClimaxComicGame::_Setup() {
  if (state_ == 5) {
    const bool slots = _LoadFlash();
    if (state_ != 5 || !_DataReady() || !slots) return;
    const int32_t n = data_.header.piece_count;
    for (int32_t i = 0; i < n; ++i) order_[i] = i;
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j < n; ++j) {
        if ((host_.Random31() & 1) != 0) std::swap(order_[i], order_[j]);
      }
    }
    const int32_t ponder = host_.SkillChange("PONDER");
    remaining_ = ponder >= 0 ? data_.header.time_limit * ponder * kFramesPerSecond / 100
                             : data_.header.time_limit * kFramesPerSecond;
    const int32_t difficulty = host_.FirstDifficulty();
    for (int32_t p = 0; p < n; ++p) {
      lock_[p] = difficulty >= 0 && difficulty <= 2 ? data_.pieces[p].lock[difficulty] : 0;
      lock_state_[p] = lock_[p] != 0 ? 1 : 0;
      placed_[p] = 0;
    }
    const int32_t love = host_.SkillChange("TWO_DIMENSIONAL_LOVE");
    int32_t given = love > 0 ? love * data_.header.slot_count / 100 : 0;
    if (given != 0) {
      int32_t free_pieces[ClimaxData::kMaxPieces];
      int32_t count = 0;
      for (int32_t i = 0; i < n; ++i) {
        if (lock_[order_[i]] == 0) free_pieces[count++] = order_[i];
      }
      for (int32_t j = 0; j < count; ++j) {
        for (int32_t k = 0; k < count; ++k) {
          if ((host_.Random31() & 1) != 0) std::swap(free_pieces[j], free_pieces[k]);
        }
      }
      // The skill may ask for more than the shelf has free.
      if (given > count) given = count;
      for (int32_t i = 0; i < given; ++i) {
        placed_[free_pieces[i]] = 1;
        if (free_pieces[i] < data_.header.slot_count) filled_[free_pieces[i]] = 1;
      }
      placed_count_ = given;
    }
    shelf_ = 0;
    while (shelf_ < n - 1 && placed_[order_[shelf_]] != 0) ++shelf_;
    _Opening();
    state_ = 6;
    return;
  }
  host_.StepStartCutin();
  if (host_.IsStartCutinFinished() == 0) return;
  if (state_ == 6) {
    host_.PlayStartCutinOut();
    state_ = 7;
    return;
  }
  host_.ReleaseStartCutin();
  cutin_loaded_ = 0;
  host_.PlayBgm("Q7_BGM_045", 1.0f);
  state_ = 8;
  _Report("playing, piece %d on the shelf", order_[shelf_]);
}

void ClimaxComicGame::_Play(const ClimaxComicInput& input) {
  _LoadFlash();
  if (state_ != 8) return;
  if (remaining_ == 0) {
    result_ = kResultTimeUp;
    _Request(kTimeUpSlot, kTimeUpSlot);
    state_ = 25;
    return;
  }
  if (host_.GetVoice() == 0) {
    result_ = kResultVoiceGone;
    state_ = 9;
    return;
  }
  switch (judging_) {
    case 0:
      if (!IsTimeHeld()) --remaining_;
      _Hearts();
      _Timer();
      _TurnPages(input);
      _PageDisplay();
      _MoveCursor(input);  // and the hit test under it
      _MoveShelf(input);
      _CurrentPiece();
      _ShelfDisplay();
      _Texts();
      break;
    case 1:
      if (_FlyBullet()) judging_ = 2;
      break;
    default:
      _Judge();
      break;
  }
}

void ClimaxComicGame::_Judge() {
  char label[16];
  const ClimaxSlotRecord& slot = data_.slots[focused_ >= 0 ? focused_ : 0];
  switch (judging_) {
    case 2:
      if (order_[shelf_] == slot.correct_piece) {
        placed_[order_[shelf_]] = 1;
        filled_[focused_] = 1;
        flash_.Play(kOkSlot, "fl_in");
        host_.PlaySe("Q7_SE_310");
        ++placed_count_;
        judging_ = 3;
        _Report("slot %d filled", focused_);
      } else {
        flash_.Play(kNgSlot, "fl_in");
        host_.PlaySe("Q7_SE_311");
        judging_ = 4;
        _Report("piece %d is wrong for slot %d", order_[shelf_], focused_);
      }
      break;
    case 3: {
      if (flash_.IsPlayEnd(kOkSlot) == 0) return;
      bool all = true;
      for (int32_t s = 0; s < data_.header.slot_count; ++s) all = all && filled_[s] != 0;
      if (all) {
        result_ = kResultSolved;
        flash_.Play(kBreakSlot, "fl_in");
        host_.PlaySe("Q7_SE_448");
        host_.PlayVoice("vic_Dorva_99_091");
        state_ = 9;
      }
      judging_ = 0;
      flash_.Play(kHintSlot, "fl_in");
      flash_.Play(kCursorSlot, "fl_in");
      focused_ = -1;
      break;
    }
    default: {
      if (flash_.IsPlayEnd(kNgSlot) == 0) return;
      const int32_t second = host_.SecondDifficulty();
      int32_t damage = kDamageBySecondDifficulty[second >= 0 && second <= 2 ? second : 1];
      if (host_.SkillChange("VIABILITY") >= 0) damage = damage * 8 / 10;
      host_.PlaySe("Q7_SE_316");
      host_.SubVoice(damage);
      judging_ = 0;
      Label(label, sizeof(label), "fl_in_", slot.bubble);
      flash_.Play(kBubbleSlot, label);
      flash_.Play(kHintSlot, "fl_in");
      break;
    }
  }
}

void ClimaxComicGame::_End() {
  _LoadFlash();
  switch (state_) {
    case 9:
      _PageDisplay();
      if (host_.HeroVariant() == 1) {
        flash_.SetPartPicture(kBreakSlot, "i_hero_00", "hero_01.png");
        flash_.SetPartPicture(kBreakSlot, "i_hero_01", "hero_01.png");
      }
      if (flash_.IsPlayEnd(kBreakSlot) == 0) return;
      if (result_ != kResultSolved) host_.StartFade(1, 30.0f);
      state_ = 10;
      break;
    case 25:
      if (load_[kTimeUpSlot] != 4) return;
      flash_.Play(kTimeUpSlot, "fl_in");
      state_ = 26;
      break;
    case 26:
      if (flash_.IsPlayEnd(kTimeUpSlot) == 0) return;
      host_.StartFade(1, 30.0f);
      state_ = 10;
      break;
    default:  // 10
      if (host_.IsFading() != 0) return;
      if (result_ != kResultSolved) {
        _ReleaseAll();
        state_ = 0;
        return;
      }
      for (int32_t s = 1; s < kSlots; ++s) {
        if (load_[s] != 0) flash_.Release(s);
        load_[s] = 0;
      }
      _Request(kPageAnimSlot, kPageCopySlot);
      TrialPhaseRecord* record = host_.PhaseRecord();
      *record = TrialPhaseRecord{};
      record->kind = kPhaseKindComic;
      record->time_tenths = remaining_ * 10 / kFramesPerSecond;
      record->value = data_.header.time_limit * kFramesPerSecond;
      record->time_frames = remaining_;
      record->first_difficulty = static_cast<uint8_t>(host_.FirstDifficulty());
      record->second_difficulty = static_cast<uint8_t>(host_.SecondDifficulty());
      state_ = 11;
      break;
  }
}

void ClimaxComicGame::_Replay() {
  const bool ready = _LoadFlash();
  if (state_ == 0) return;
  const ClimaxReplayPage& page = data_.replay[replay_page_];
  char label[16];
  switch (state_) {
    case 11:
      replay_loaded_ = replay_wanted_ = 0;
      _Request(kReplaySlot, kReplaySlot);
      _Request(kCrackSlot, kBreakScreenSlot);
      host_.SetReplay(1);
      host_.PlayBgm("Q7_BGM_085", 1.0f);
      state_ = 12;
      break;
    case 12:
      if (!ready) return;
      replay_page_ = replay_panel_ = replay_wait_ = 0;
      host_.StartFade(0, 30.0f);
      flash_.Play(kPageAnimSlot, "fl_in");
      flash_.Play(kPageCopySlot, "fl_in");
      flash_.Play3D(kPageCopySlot, "fl_in");
      host_.PlaySe("Q7_SE_007");
      state_ = 13;
      break;
    case 13:
      if (flash_.Is3DEnd(kPageCopySlot) == 0) return;
      std::snprintf(label, sizeof(label), "fl_in_%d", replay_panel_);
      flash_.Play(kReplaySlot, label);
      replay_wait_ = page.panels[replay_panel_];
      state_ = 14;
      break;
    case 14:
      if (flash_.IsPlayEnd(kReplaySlot) == 0) return;
      if (replay_wait_ < ClimaxReplayPage::kSceneBase) {
        if (--replay_wait_ < 1) {
          ++replay_panel_;
          state_ = 17;
        }
      } else {
        script_wait_ = replay_wait_ - ClimaxReplayPage::kSceneBase;
        state_ = 15;
      }
      break;
    case 15:
      if (--script_wait_ < 1) {
        host_.JumpToNumberLabel(replay_page_ * 10 + replay_panel_);
        state_ = 16;
      }
      break;
    case 16:
      if (host_.TakeSceneDone() == 0) return;
      ++replay_panel_;
      state_ = 17;
      break;
    case 17:
      if (replay_panel_ <= page.last_panel) {
        state_ = 13;
      } else if (replay_page_ + 1 < data_.header.replay_page_count) {
        host_.RequestCapture();
        state_ = 18;
      } else {
        state_ = 20;
      }
      break;
    case 18:
      if (flash_.IsPlayEnd(kReplaySlot) == 0 || host_.IsCaptureDone() == 0) return;
      flash_.Play(kReplaySlot, "fl_stop");
      flash_.TextureRemap(kPageAnimSlot, 0, 2, 0);
      flash_.Play3D(kPageAnimSlot, "fl_out");
      replay_counter_ = 0;
      replay_wanted_ = ++replay_page_;
      state_ = 19;
      break;
    case 19:
      if (++replay_counter_ == 6) {
        flash_.Play3D(kPageCopySlot, "fl_in");
        host_.PlaySe("Q7_SE_007");
      }
      if (flash_.IsPlayEnd(kPageAnimSlot) == 0 || !ready) return;
      replay_panel_ = 0;
      state_ = 13;
      break;
    case 20:
      host_.ClearCrash();
      state_ = 21;
      break;
    case 21:
      if (host_.IsCrashReady() == 0) return;
      host_.PlaySe("Q7_SE_327");
      flash_.SetLayer(kCrackSlot, -2);
      flash_.Play(kCrackSlot, "fl_in");
      host_.SetReplay(0);
      state_ = 22;
      break;
    case 22:
      if (flash_.IsPlayEnd(kCrackSlot) == 0) return;
      flash_.Play(kReplaySlot, "fl_stop");
      flash_.Play(kCrackSlot, "fl_stop");
      host_.StartCrash(0, 960.0f, 540.0f);
      flash_.Play(kBreakScreenSlot, "fl_in");
      state_ = 23;
      break;
    case 23:
      if (flash_.IsPlayEnd(kCrackSlot) == 0 || host_.IsCrashReady() == 0) return;
      state_ = 24;
      break;
    case 24:
      host_.StartFade(1, 1.0f);
      state_ = 27;
      break;
    default:  // 27
      if (host_.IsFading() != 0) return;
      _ReleaseAll();
      state_ = 0;
      break;
  }
}

void ClimaxComicGame::_Report(const char* format, int32_t a, int32_t b) {
  char event[96] = "climax comic: ";
  const size_t head = std::strlen(event);
  std::snprintf(event + head, sizeof(event) - head, format, a, b);
  host_.Report(event);
}

void ClimaxComicGame::_Fail(const char* reason) {
  KtLog(KtLogLevel::kError, "%s", reason);
  host_.StoryError(reason);
  result_ = kResultFailed;
  _ReleaseAll();
  state_ = 0;
}

void ClimaxComicGame::_ReleaseAll() {
  for (int32_t s = 0; s < kSlots; ++s) {
    if (load_[s] != 0) flash_.Release(s);
    load_[s] = 0;
  }
  if (data_loaded_ != 0) host_.ReleaseData();
  if (pieces_loaded_ != 0) flash_.ReleasePieces();
  if (cutin_loaded_ != 0) host_.ReleaseStartCutin();
  cutin_loaded_ = 0;
  data_loaded_ = pieces_loaded_ = 0;
}
