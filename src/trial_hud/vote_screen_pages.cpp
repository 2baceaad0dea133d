// The vote screen's two pages: the selection (the grid, the cursor, the
// countdown, the chapter's rules for a vote) and the tally (the bars
// counting up, the winner's portrait and name).
#include <cstdio>
#include <initializer_list>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/vote_screen.h"

namespace {

constexpr int32_t kLastChapter = 5;
constexpr int32_t kOneVoteChapter = 4;
constexpr int32_t kOneVoteCharacter = 1;
constexpr int32_t kWarnSeconds = 5;
constexpr int32_t kResultWait = 120;
constexpr const char* kMoveSe = "Q7_SE_367";
constexpr const char* kVoteSe = "Q7_SE_368";
constexpr const char* kTimeUpSe = "Q7_SE_332";
constexpr const char* kRefusal = "vic_Dorva_99_036";
constexpr const char* kLanguageWords[7] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};
constexpr const char* kPortraitChildren[4] = {"p_tohyo_chara", "p_tohyo_chara_mask", "p_tohyo_chara_shadow",
                                              "p_tohyo_ef"};
constexpr const char* kDigitChildren[7] = {"p_time_num_000", "p_time_num_001", "p_time_num_002", "p_time_num_003",
                                           "p_time_num_004", "p_time_num_005", "p_time_num_006"};
enum SelectPlayer { kSStart, kSFrame, kSGrid, kSCursor, kSButton, kSPortrait, kSName, kSTime, kSTitle, kSTimeUp };
enum ResultPlayer { kRBg, kRPortrait, kRName, kRFrame, kRBars, kRError };

const char* Word(int32_t language) { return language >= 0 && language < 7 ? kLanguageWords[language] : "OTHER"; }

}  // namespace

// ===== The selection page

void VoteScreen::_OpenSelect() {
  select_.state = 1;
  select_.chapter = _Chapter(chapter_label_);
  for (int32_t cell = 0; cell < vote::kCells; ++cell) {
    char label[16];
    std::snprintf(label, sizeof(label), "char%03d", vote::kCellCharacters[cell]);
    select_.dead[cell] = host_.IsCharaAlive(label) ? 0 : 1;
  }
  select_.time_left = row_.seconds * vote::kFrameRate;
  select_.column = select_.row = -1;
  select_.warned = 0;
  select_.delay = 0;
  select_.allow_any = allow_any_;
}

void VoteScreen::_StepSelect() {
  Select& s = select_;
  int32_t* p = s.players;
  if (s.state > 1) _DrawSelect();
  switch (s.state) {
    case 1: {
      s.time_up = 0;
      const int32_t players[10] = {resources_.Player(VoteResources::kStart_), resources_.FrameCopy(0),
                                   resources_.Player(VoteResources::kGrid), resources_.Player(VoteResources::kCursor),
                                   resources_.Player(VoteResources::kButton), resources_.PortraitCopy(0),
                                   resources_.Player(VoteResources::kName), resources_.Player(VoteResources::kTime),
                                   resources_.Player(VoteResources::kTitle), resources_.Player(VoteResources::kTimeUp)};
      for (int32_t i = 0; i < 10; ++i) p[i] = players[i];
      _Apply(0);
      s.state = 2;
      break;
    }
    case 2:
      _Play(p[kSStart], "fl_in");
      _Play(p[kSFrame], "fl_in");
      s.state = 3;
      break;
    case 3:
      if (!_Ended(p[kSStart])) break;
      for (int32_t i : {kSGrid, kSCursor, kSButton, kSPortrait, kSName, kSTime, kSTitle}) _Play(p[i], "fl_in");
      s.state = 4;
      host_.Report("vote: choosing");
      break;
    case 4:
      if (!_Ended(p[kSGrid]) || !_Ended(p[kSTime])) break;
      _SelectInput();
      // The timer runs after the input: a vote on the last frame is still a time-up.
      --s.time_left;
      if (s.warned == 0 && s.time_left <= kWarnSeconds * vote::kFrameRate) {
        _Play(p[kSTime], "fl_rd_wait");
        s.warned = 1;
      }
      if (s.time_left <= 0) {
        s.state = 8;
        host_.PlaySe(kTimeUpSe);
        _Play(p[kSTimeUp], "fl_in");
        host_.Report("vote: time up");
      }
      break;
    case 5:
      if (_Ended(p[kSGrid])) s.state = 6;
      break;
    case 6:
      if (--s.delay <= 0) {
        _Play(p[kSGrid], "fl_happyo");
        s.state = 7;
      }
      break;
    case 7:
      if (_Ended(p[kSGrid])) s.state = 9;
      break;
    case 8:
      if (!_Ended(p[kSTimeUp])) break;
      _Play(p[kSTimeUp], "fl_stop");
      s.time_up = 1;
      s.state = 10;
      break;
    case 9:
      if (_Ended(p[kSFrame])) s.state = 10;
      break;
    case 10:
      s.state = 0;
      break;
    default:
      break;
  }
  if (s.state > 1) _DrawSelect();
}

void VoteScreen::_SelectInput() {
  Select& s = select_;
  const VoteInput keys = host_.ReadInput();
  bool moved = false;
  if (s.row < 0) {
    if (keys.up || keys.down || keys.left || keys.right || keys.wheel_up || keys.wheel_down) {
      s.row = s.column = 0;
      moved = true;
    }
  } else {
    int32_t cell = GetCell();
    if (keys.wheel_up) {
      cell = cell == 0 ? vote::kCells - 1 : cell - 1;
      moved = true;
    } else if (keys.wheel_down) {
      cell = cell == vote::kCells - 1 ? 0 : cell + 1;
      moved = true;
    } else if (keys.right && (s.column < 3 || keys.right_trigger)) {
      s.column = s.column < 3 ? s.column + 1 : 0;
      cell = GetCell();
      moved = true;
    } else if (keys.left && (s.column > 0 || keys.left_trigger)) {
      s.column = s.column > 0 ? s.column - 1 : 3;
      cell = GetCell();
      moved = true;
    } else if (keys.up && (s.row > 0 || keys.up_trigger)) {
      s.row = s.row > 0 ? s.row - 1 : 3;
      cell = GetCell();
      moved = true;
    } else if (keys.down && (s.row < 3 || keys.down_trigger)) {
      s.row = s.row < 3 ? s.row + 1 : 0;
      cell = GetCell();
      moved = true;
    }
    s.row = cell / 4;
    s.column = cell % 4;
  }
  const int32_t cell = GetCell();
  if (moved) {
    host_.PlaySe(kMoveSe);
    char label[16];
    std::snprintf(label, sizeof(label), "fl_%03d", cell);
    _Play(s.players[kSCursor], label);
    resources_.SetPortrait(0, cell);
    char line[48];
    std::snprintf(line, sizeof(line), "vote: cursor on cell %d", cell);
    host_.Report(line);
  }
  if (keys.decide == 0) return;
  char line[48];
  // In the fifth chapter only one student takes the vote (unless the story allows any).
  if (s.chapter != kOneVoteChapter || vote::kCellCharacters[cell] == kOneVoteCharacter || s.allow_any > 0) {
    s.state = 6;
    host_.PlaySe(kVoteSe);
    _Play(s.players[kSCursor], "fl_ok");
    _Play(s.players[kSGrid], "fl_ok");
    _Play(s.players[kSButton], "fl_press");
    s.delay = vote::kFrameRate + s.time_left / 8;
    std::snprintf(line, sizeof(line), "vote: cell %d voted", cell);
  } else {
    host_.PlayVoice(kRefusal);
    std::snprintf(line, sizeof(line), "vote: cell %d refused", cell);
  }
  host_.Report(line);
}

void VoteScreen::_DrawSelect() {
  const Select& s = select_;
  const int32_t grid = s.players[kSGrid], portrait = s.players[kSPortrait], name = s.players[kSName];
  const int32_t time = s.players[kSTime];
  if (grid >= 0) {
    for (int32_t cell = 0; cell < vote::kCells; ++cell) {
      char child[16];
      std::snprintf(child, sizeof(child), "p_dead_%03d", cell);
      flash_.SetChildVisible(grid, child, s.dead[cell]);
    }
    if (s.chapter > 0) flash_.SetChildTextureByName(grid, "p_tohyo_dorvane", "t_tohyo_chara_frame_006_2.png");
  }
  if (portrait >= 0) {
    const char* image = resources_.GetPortrait(0);
    for (const char* child : kPortraitChildren) flash_.SetChildVisible(portrait, child, image != nullptr ? 1 : 0);
    if (image != nullptr) flash_.SetChildPackageTexture(portrait, kPortraitChildren[0], image, 0);
  }
  if (name >= 0) {
    const int32_t language = host_.TextLanguage();
    for (int32_t line = 1; line <= 2; ++line) {
      char child[24], picture[48];
      std::snprintf(child, sizeof(child), "p_t_tohyo_name_%d", line);
      std::snprintf(picture, sizeof(picture), "t_tohyo_name_tx_%03d_%d_%s.png", GetCell(), line, Word(language));
      flash_.SetChildTextureByName(name, child, picture);
    }
    if (language == 2 || language == 3) flash_.SetChildVisible(name, "p_t_tohyo_name_2", 0);
  }
  if (time >= 0) {
    const uint32_t frames = static_cast<uint32_t>(s.time_left);
    const bool jitter = s.state == 4 && frames % vote::kFrameRate != 0;
    int32_t digits[7];
    vote::TimeDigits(frames, jitter ? host_.RandomIntRange(-5, 5) : 0, digits);
    for (int32_t i = 0; i < 7; ++i) {
      char picture[32];
      std::snprintf(picture, sizeof(picture), "t_tohyo_time_num_%03d.png", digits[i]);
      flash_.SetChildTextureByName(time, kDigitChildren[i], picture);
    }
  }
}

// ===== The tally page

void VoteScreen::_OpenResult(int32_t choice) {
  result_.state = 1;
  result_.chapter = _Chapter(chapter_label_);
  result_.choice = choice;
  result_.tally = vote::CountVotes(row_, result_.chapter, choice);
  result_.wait_frames = 0;
  for (int32_t& shown : ticks_shown_) shown = -1;
}

void VoteScreen::_StepResult() {
  Result& r = result_;
  int32_t* p = r.players;
  const bool last = r.chapter == kLastChapter;
  switch (r.state) {
    case 1: {
      const int32_t players[6] = {resources_.Player(VoteResources::kResultBg), resources_.PortraitCopy(1),
                                  resources_.Player(VoteResources::kResultName), resources_.FrameCopy(1),
                                  resources_.Player(VoteResources::kBars), resources_.Player(VoteResources::kError)};
      for (int32_t i = 0; i < 6; ++i) p[i] = players[i];
      _Apply(1);
      resources_.SetPortrait(1, r.tally.winner_cell);
      r.state = 2;
      break;
    }
    case 2:
      host_.PlaySe(last ? "Q7_SE_465" : "Q7_SE_369_d");
      _Play(p[kRBg], "fl_in");
      _Play(p[kRFrame], "fl_in");
      r.state = 3;
      break;
    case 3: {
      // A portrait that can never load is left out rather than waited for.
      char path[96];
      std::snprintf(path, sizeof(path), "flash/trial/program/chara_img/t_tohyo_chara_img_%03d.ktc",
                    r.tally.winner_cell);
      const bool portrait = resources_.GetPortrait(1) != nullptr || host_.IsPackageFailed(path);
      if (!_Ended(p[kRBg]) || !portrait) break;
      _Play(p[kRName], "fl_in");
      _Play(p[kRBars], "fl_in");
      r.state = 4;
      break;
    }
    case 4:
      if (!_Ended(p[kRBars])) break;
      _Play(p[kRPortrait], "fl_count");
      _Play(p[kRBars], "fl_count");
      r.state = 5;
      break;
    case 5: {
      if (!_Ended(p[kRBars])) break;
      if (last) {
        _Play(p[kRError], "fl_in");
      } else {
        _Play(p[kRPortrait], "fl_happyo");
        if (p[kRName] >= 0) {
          const char* word = Word(host_.TextLanguage());
          for (int32_t line = 1; line <= 2; ++line) {
            char child[24], picture[48];
            std::snprintf(child, sizeof(child), "p_t_tohyo_name_%d", line);
            std::snprintf(picture, sizeof(picture), "t_tohyo_name_tx_%03d_%d_%s.png", r.tally.winner_cell, line, word);
            flash_.SetChildTextureByName(p[kRName], child, picture);
          }
        }
        if (p[kRBars] >= 0) {
          for (int32_t tick = 0; tick < 16; ++tick) {
            char child[24];
            std::snprintf(child, sizeof(child), "p_memori_%d_%03d", r.tally.winner_cell, tick);
            flash_.SetChildTextureByName(p[kRBars], child, "t_tosen_memori_001.png");
          }
        }
      }
      r.wait_frames = 0;
      r.state = 6;
      char line[48];
      std::snprintf(line, sizeof(line), "vote: tally, winner cell %d", r.tally.winner_cell);
      host_.Report(line);
      break;
    }
    case 6:
      if (r.wait_frames <= kResultWait) {
        ++r.wait_frames;
      } else if (host_.ReadInput().any != 0) {
        r.state = 7;
      }
      break;
    case 7:
      _Play(p[kRFrame], "fl_out");
      r.state = 8;
      break;
    case 8:
      if (!_Ended(p[kRFrame])) break;
      resources_.ReleasePortrait(1);
      r.state = 0;
      host_.Report("vote: tally closed");
      break;
    default:
      break;
  }
  if (r.state >= 2) _DrawResult();
}

void VoteScreen::_DrawResult() {
  const Result& r = result_;
  const int32_t portrait = r.players[kRPortrait], bars = r.players[kRBars], name = r.players[kRName];
  const bool last = r.chapter == kLastChapter;
  if (bars >= 0 && r.chapter > 0)
    flash_.SetChildTextureByName(bars, "p_tosen_dorvane", "t_tosen_memori_chara_006_2.png");
  if (portrait >= 0) {
    const char* image = last ? nullptr : resources_.GetPortrait(1);
    for (int32_t i = 0; i < 3; ++i) flash_.SetChildVisible(portrait, kPortraitChildren[i], image != nullptr ? 1 : 0);
    if (image != nullptr) flash_.SetChildPackageTexture(portrait, kPortraitChildren[0], image, 0);
  }
  if (name >= 0) {
    if (last) flash_.SetVisible(name, 0);
    const int32_t language = host_.TextLanguage();
    if (language == 2 || language == 3) flash_.SetChildVisible(name, "p_t_tohyo_name_2", 0);
  }
  if (bars < 0) return;
  // Each bar shows its first `votes` ticks; only the bars whose count changed are told.
  for (int32_t bar = 0; bar < vote::kCells; ++bar) {
    const int32_t votes = r.tally.votes[vote::kCellCharacters[bar]];
    if (ticks_shown_[bar] == votes) continue;
    for (int32_t tick = 0; tick < 16; ++tick) {
      char child[24];
      std::snprintf(child, sizeof(child), "p_memori_%d_%03d", bar, tick);
      flash_.SetChildVisible(bars, child, tick < votes ? 1 : 0);
    }
    ticks_shown_[bar] = votes;
  }
}
