// The scrum debate's screen: loading, the commands, the wheel and the confirm.
#include "trial_hud/scrum_debate_hud.h"

#include <cstdio>
#include <initializer_list>

#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"

namespace {

struct ScrumPlayer {
  const char* path;  // null for a copy
  int32_t priority;
  int32_t source;  // the copy's source player, -1 for a package
  const char* instance;
};

constexpr ScrumPlayer kScrumPlayers[ScrumDebateHud::kPlayers] = {
    {"flash/trial/t_scm_topic_fl_%s.ktc", 2995, -1, nullptr},
    {"flash/trial/t_scm_chara_pl_l.ktc", 3000, -1, nullptr},
    {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"},
    {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"},
    {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"}, {nullptr, 3000, 1, "LEFT_ICON_COPY"},
    {"flash/trial/t_scm_chara_pl_r.ktc", 3000, -1, nullptr},
    {nullptr, 3000, 11, "RIGHT_ICON_COPY"}, {nullptr, 3000, 11, "RIGHT_ICON_COPY"},
    {nullptr, 3000, 11, "RIGHT_ICON_COPY"}, {nullptr, 3000, 11, "RIGHT_ICON_COPY"},
    {nullptr, 3000, 11, "RIGHT_ICON_COPY"}, {nullptr, 3000, 11, "RIGHT_ICON_COPY"},
    {nullptr, 3000, 11, "RIGHT_ICON_COPY"}, {nullptr, 3000, 11, "RIGHT_ICON_COPY"},
    {nullptr, 3000, 11, "RIGHT_ICON_COPY"},
    {"flash/event/t_scrum_start_%s.ktc", 3100, -1, nullptr},
    {"flash/trial/t_scrum_push_%s.ktc", 3000, -1, nullptr},
    {"flash/event/t_scrum_push_cutin_%s.ktc", 3100, -1, nullptr},
    {"flash/trial/t_scrum_push_ok.ktc", 3010, -1, nullptr},
    {nullptr, 3010, 24, "LAST_OK_COPY"}, {nullptr, 3010, 24, "LAST_OK_COPY"}, {nullptr, 3010, 24, "LAST_OK_COPY"},
    {"flash/trial/t_scrum_push_miss_%s.ktc", 3010, -1, nullptr},
    {nullptr, 3010, 28, "LAST_MISS_COPY"}, {nullptr, 3010, 28, "LAST_MISS_COPY"},
    {nullptr, 3010, 28, "LAST_MISS_COPY"},
    {"flash/trial/t_scrum_check_%s.ktc", 3100, -1, nullptr},
    {"flash/trial/t_scm_chara_cursor_r.ktc", 3100, -1, nullptr},
    {"flash/trial/t_scm_chara_speak_l.ktc", 2980, -1, nullptr},
    {"flash/trial/t_scm_chara_speak_r.ktc", 2980, -1, nullptr},
    {"flash/trial/t_scm_topic_%s.ktc", 2990, -1, nullptr},
    {"flash/trial/t_scm_team_pl_l.ktc", 3000, -1, nullptr},
    {"flash/trial/t_scm_team_pl_r.ktc", 3000, -1, nullptr},
    {"flash/trial/t_scm_voice_num.ktc", 3000, -1, nullptr},
    {"flash/trial/t_scm_jet_ef_l.ktc", 2970, -1, nullptr},
    {"flash/trial/t_scm_jet_ef_r.ktc", 2970, -1, nullptr},
};

constexpr const char* kTopicPackages[4] = {
    "flash/trial/program/t_scm_topic/t_scm_topic_tx_%03d_%s.ktc",
    "flash/trial/program/t_scm_topic_a/t_scm_topic_tx_grw_%03d_%s_DXT1.ktc",
    "flash/trial/program/t_scm_topic_a/t_scm_topic_loop_tx_%03d_%s_DXT1.ktc",
    "flash/trial/program/t_scm_topic_a/t_scm_topic_loop_tx_grw_%03d_%s_DXT1.ktc",
};

// (left x, y, right x) at k places below the first in play.
constexpr float kRowPlaces[ScrumDebateHud::kRows][3] = {
    {0, 0, 0},       {0, -100, 0},    {128, -200, 128}, {256, -300, 256}, {320, -400, 320},
    {320, -500, 320}, {320, -600, 320}, {320, -700, 320}, {320, -800, 320}, {320, -900, 320},
};

// Per pad icon set: the normal images of buttons 0-3, then the miss images.
constexpr int32_t kPushImages[4][8] = {
    {1, 9, 19, 27, 2, 10, 20, 28},
    {6, 14, 24, 32, 3, 11, 21, 29},
    {8, 16, 26, 34, 5, 13, 23, 31},
    {7, 15, 25, 33, 4, 12, 22, 30},
};

bool IsCopy(int32_t p) { return kScrumPlayers[p].source >= 0; }

}  // namespace

void ScrumDebateHud::RowPlace(int32_t k, float* left_x, float* y, float* right_x) {
  if (k < 0) k = 0;
  if (k >= kRows) k = kRows - 1;
  *left_x = kRowPlaces[k][0];
  *y = kRowPlaces[k][1];
  *right_x = kRowPlaces[k][2];
}

int32_t ScrumDebateHud::PushImage(int32_t icon_set, int32_t button, bool miss) {
  if (icon_set < 0 || icon_set > 3 || button < 0 || button > 3) return -1;
  return kPushImages[icon_set][button + (miss ? 4 : 0)];
}

const char* ScrumDebateHud::ConfirmVoice(int32_t player_character, int32_t speaker) {
  if (player_character == 15) {
    switch (speaker) {
      case 1: return "vic_Ostra_99_028";
      case 4: return "vic_Ostra_99_029";
      case 7: return "vic_Ostra_99_030";
      case 8: return "vic_Ostra_99_031";
      default: return "vic_Ostra_99_032";
    }
  }
  static constexpr const char* kVoices[kCharacters] = {
      "vic_Dorva_99_057", "vic_Dorva_99_044", "vic_Dorva_99_045", "vic_Dorva_99_057", "vic_Dorva_99_046",
      "vic_Dorva_99_047", "vic_Dorva_99_048", "vic_Dorva_99_049", "vic_Dorva_99_050", "vic_Dorva_99_051",
      "vic_Dorva_99_052", "vic_Dorva_99_053", "vic_Dorva_99_054", "vic_Dorva_99_055", "vic_Dorva_99_056",
      "vic_Dorva_99_057",
  };
  return speaker >= 0 && speaker < kCharacters ? kVoices[speaker] : nullptr;
}

const char* ScrumDebateHud::BindData(ScrumHudData* data) {
  data_ = nullptr;
  if (data == nullptr) return "no scrum data";
  if (data->rows < 1 || data->rows > kRows) return "the scrum data's row count is outside 1-10";
  if (data->statements > 2 * data->rows) return "the scrum data has more statements than two a row";
  bool taken[kRows] = {};
  for (int32_t i = 0; i < data->rows; ++i) {
    const int32_t position = data->initial_positions[i];
    if (position < 0 || position >= data->rows) return "a wheel position of the scrum data is outside its rows";
    // Two statements in one place would leave a place empty and the wheel one short.
    if (taken[position]) return "two right statements of the scrum data share a wheel position";
    taken[position] = true;
  }
  data_ = data;
  for (int32_t i = 0; i < kRows; ++i) {
    const bool in = i < data->rows;
    left_order_[i] = static_cast<int16_t>(in ? i : 0);
    right_order_[i] = initial_right_order_[i] = in ? data->initial_positions[i] : 0;
    right_large_[i] = left_large_[i] = 0;
    scroll_offset_[i][0] = scroll_offset_[i][1] = 0.0f;
    push_out_offset_[i][0] = push_out_offset_[i][1] = 0.0f;
  }
  current_left_row_ = right_top_ = 0;
  for (int32_t& flag : speaker_needed_) flag = 0;
  for (int32_t s = 0; s < data->statements; ++s) {
    const int32_t c = data->speakers[s];
    if (c >= 0 && c < kCharacters) speaker_needed_[(s % 2) * kCharacters + c] = 1;
  }
  for (int32_t& st : package_states_) st = 1;
  return nullptr;
}

int32_t ScrumDebateHud::_RightAt(int32_t position) const {
  for (int32_t j = 0; j < _Rows(); ++j)
    if (right_order_[j] == position) return j;
  return -1;
}

void ScrumDebateHud::_Play(int32_t p, const char* label) {
  if (players_[p].Has()) flash_->GotoLabelName(players_[p].slot, label, 1);
}

void ScrumDebateHud::_PlayRight(int32_t position, const char* label) {
  const int32_t row = _RightAt(position);
  if (row >= 0) _Play(kRightPlate + row, label);
}

void ScrumDebateHud::_SpeakerOffRight(int32_t jet) {
  if (right_speaker_shown_ == 0) return;
  _Play(kRightSpeaker, "fl_out");
  _Play(jet, "fl_out_01");
  right_speaker_shown_ = 0;
}

void ScrumDebateHud::Command(int32_t n) {
  switch (n) {
    case 0:
      for (TrialHudElement& player : players_)
        if (player.state == kNone) player.state = kRequested;
      failed_ = false;
      state_ = kOpen;
      break;
    case 1: state_ = kClose; break;
    case 2: _Play(kTopic, "fl_in"); break;
    case 3:
      _Play(kTopicFrame, "fl_in_topic");
      _Play(kTopic, "fl_out");
      _Play(kLeftTeam, "fl_in_01");
      _Play(kLeftJet, "fl_in_01");
      host_->PlaySe("Q7_SE_359");
      break;
    case 4:
      _Play(kRightTeam, "fl_in_01");
      _Play(kRightJet, "fl_in_01");
      host_->PlaySe("Q7_SE_359");
      break;
    case 5:
      for (int32_t p : {kLeftTeam, kRightTeam, kLeftJet, kRightJet}) _Play(p, "fl_out_01");
      _Play(kStartBanner, "fl_in");
      break;
    case 6: push_phase_ = 0; break;
    case 8: _LayOut(); break;
    case 9: _WheelStart(true); break;
    case 10: _WheelStart(false); break;
    case 11:
      for (int32_t i = 0; i < _Rows(); ++i) {
        _Play(kLeftPlate + i, "fl_out_s_02");
        _Play(kRightPlate + i, "fl_out_s_02");
        left_large_[i] = right_large_[i] = 0;
      }
      _Play(kLights, "fl_out");
      _Play(kTopicFrame, "fl_out_01");
      _SpeakerOffRight(kLeftJet);
      break;
    case 12:
      ++answered_count_;
      state_ = kAnswerRight;
      if (current_left_row_ < _Rows()) _Play(kLeftPlate + current_left_row_, "fl_tex_open");
      [[fallthrough]];
    case 13:
      if (_RightAt(right_top_) >= 0) {
        host_->PlaySe("Q7_SE_309");
        _PlayRight(right_top_, "fl_select_ok");
      }
      _SpeakerOffRight(kRightJet);
      if (n == 13) ++answered_count_;
      break;
    case 14:
      _Play(kTopicFrame, "fl_damage");
      if (_RightAt(right_top_) >= 0) {
        host_->PlaySe("Q7_SE_316");
        _PlayRight(right_top_, "fl_select_miss");
      }
      _SpeakerOffRight(kRightJet);
      state_ = kAnswerWrong;
      break;
    case 15:
      if (data_ != nullptr && _Step() >= 0 && _Step() % 2 == 0) {
        data_->progress[ScrumHudData::kLocked] = 0;
        input_frames_ = 0;
        focus_position_ = answered_count_ < _Rows() ? answered_count_ : _Rows() - 1;
      }
      break;
    case 16:
      _Play(kPushCutIn, "fl_in");
      _Play(kTopicFrame, "fl_in_topic");
      _Play(kLeftTeam, "fl_in_02");
      _Play(kRightTeam, "fl_in_02");
      _Play(kLeftJet, "fl_in_01");
      _Play(kRightJet, "fl_in_01");
      push_phase_ = 1;
      break;
    case 17:
      push_phase_ = 0;
      _Play(kTopicFrame, "fl_break");
      _Play(kLeftTeam, "fl_out_02");
      _Play(kRightTeam, "fl_out_02");
      _Play(kLeftJet, "fl_out_01");
      _Play(kRightJet, "fl_out_01");
      _Play(kLeftTeam, "fl_damage");
      break;
    case 18:
      push_phase_ = 0;
      _Play(kTopicFrame, "fl_out_01");
      _Play(kLeftTeam, "fl_out_02");
      _Play(kRightTeam, "fl_out_02");
      _Play(kLeftJet, "fl_out_01");
      _Play(kRightJet, "fl_out_01");
      push_button_ = -1;
      for (int32_t i = 0; i < kRows; ++i) right_order_[i] = initial_right_order_[i];
      break;
    case 19:
      _Play(kCursor, "fl_in");
      cursor_shown_ = 1;
      break;
    case 20:
      if (cursor_shown_ != 0) _Play(kCursor, "fl_out");
      cursor_shown_ = 0;
      break;
    case 21:
      _Play(kLeftSpeaker, "fl_in");
      _Play(kLeftJet, "fl_in_01");
      left_speaker_shown_ = 1;
      break;
    case 22:
      if (left_speaker_shown_ != 0) {
        _Play(kLeftSpeaker, "fl_out");
        _Play(kLeftJet, "fl_out_01");
      }
      left_speaker_shown_ = 0;
      break;
    case 23:
      if (right_speaker_shown_ == 0) {
        _Play(kRightSpeaker, "fl_in");
        _Play(kRightJet, "fl_in_01");
        right_speaker_shown_ = 1;
      }
      break;
    case 24: _SpeakerOffRight(kRightJet); break;
    default: break;
  }
}

void ScrumDebateHud::_LayOut() {
  for (int32_t i = 0; i < _Rows(); ++i) {
    right_order_[i] = initial_right_order_[i];
    float lx, y, rx;
    RowPlace(right_order_[i], &lx, &y, &rx);
    if (players_[kRightPlate + i].Has()) flash_->SetPosition(players_[kRightPlate + i].slot, rx, y);
    RowPlace(left_order_[i], &lx, &y, &rx);
    if (players_[kLeftPlate + i].Has()) flash_->SetPosition(players_[kLeftPlate + i].slot, -lx, y);
    right_large_[i] = right_order_[i] == 0 ? 1 : 0;
    _Play(kRightPlate + i, right_large_[i] != 0 ? "fl_in_l_01" : "fl_in_s_01");
    left_large_[i] = i == 0 ? 1 : 0;
    _Play(kLeftPlate + i, i == 0 ? "fl_in_l_01" : "fl_in_s_01");
  }
  focus_position_ = answered_count_ = current_left_row_ = right_top_ = 0;
  _Play(kTopicFrame, "fl_in_topic");
  _Play(kLights, "fl_in");
}

// The wheel turns only while running and with more than one statement left.
void ScrumDebateHud::_WheelStart(bool forward) {
  if (state_ != kRunning || right_top_ >= _Rows() - 1) return;
  if (forward) {
    _PlayRight(_Rows() - 1, "fl_out_s_02");
    const int32_t row = _RightAt(focus_position_);
    if (row >= 0) {
      _Play(kRightPlate + row, "fl_send_small");
      right_large_[row] = 0;
    }
  } else {
    _PlayRight(right_top_, "fl_out_l_02");
    const int32_t row = _RightAt(focus_position_ + 1);
    if (row >= 0) {
      _Play(kRightPlate + row, "fl_send_large");
      right_large_[row] = 1;
    }
  }
  for (auto& offset : scroll_offset_) offset[0] = offset[1] = 0.0f;
  scroll_frames_ = 0;
  _Play(kCursor, forward ? "fl_send_up" : "fl_send_down");
  host_->PlaySe("Q7_SE_358");
  state_ = forward ? kWheelForward : kWheelBack;
}

void ScrumDebateHud::_WheelStep() {
  const bool forward = state_ == kWheelForward;
  for (int32_t j = 0; j < _Rows(); ++j) {
    if (!forward && right_order_[j] <= right_top_) continue;  // only the plates below the top
    scroll_offset_[j][0] += forward ? 2.0f : -2.0f;
    scroll_offset_[j][1] += forward ? -10.0f : 10.0f;
  }
  if (++scroll_frames_ >= kWheelFrames) _WheelFinish();
}

// The turn's end: each statement in play one place on, the one off the end
// wrapped round; the progress array's wheel and the row's candidate follow.
void ScrumDebateHud::_WheelFinish() {
  const bool forward = state_ == kWheelForward;
  const int32_t last = _Rows() - 1;
  for (int32_t j = 0; j < _Rows(); ++j) {
    if (right_order_[j] < right_top_) continue;
    if (forward) {
      if (right_order_[j] >= last) {
        right_order_[j] = static_cast<int16_t>(right_top_);
        _Play(kRightPlate + j, "fl_in_l_02");
        right_large_[j] = 1;
      } else {
        ++right_order_[j];
      }
    } else {
      if (right_order_[j] <= right_top_) {
        right_order_[j] = static_cast<int16_t>(last);
        _Play(kRightPlate + j, "fl_in_s_02");
        right_large_[j] = 0;
      } else {
        --right_order_[j];
      }
    }
  }
  for (auto& offset : scroll_offset_) offset[0] = offset[1] = 0.0f;
  if (data_ != nullptr) {
    for (int32_t j = 0; j < _Rows(); ++j) data_->progress[ScrumHudData::kWheel + right_order_[j]] = 2 * j + 1;
    if (current_left_row_ < kRows && focus_position_ < kRows)
      data_->progress[ScrumHudData::kCandidate + current_left_row_] =
          data_->progress[ScrumHudData::kWheel + focus_position_];
  }
  state_ = kRunning;
}

void ScrumDebateHud::_LoadPackages() {
  const char* language = host_->LanguageWord();
  for (int32_t i = 0; i < kPackages; ++i) {
    if (package_states_[i] == 2) {
      if (host_->IsPackageLoaded(package_names_[i])) package_states_[i] = 3;
      return;
    }
    if (package_states_[i] != 1) continue;
    if (i < 4) {
      std::snprintf(package_names_[i], sizeof(package_names_[i]), kTopicPackages[i], host_->ChapterSaveNumber() - 1,
                    language);
    } else {
      const int32_t c = (i - 4) / 2, side = (i - 4) % 2;
      if (speaker_needed_[side * kCharacters + c] == 0) {
        package_states_[i] = 0;
        return;
      }
      const int32_t number = c == 0 && host_->StoryFlag(147) ? 16 : c;
      std::snprintf(package_names_[i], sizeof(package_names_[i]),
                    side == 0 ? "flash/trial/program/t_scm_chara_pl_l/t_scm_chara_pl_l_%03d.ktc"
                              : "flash/trial/program/t_scm_chara_pl_r/t_scm_chara_pl_r_%03d.ktc",
                    number);
    }
    host_->RequestPackage(package_names_[i]);
    package_states_[i] = 2;
    return;
  }
}

void ScrumDebateHud::_LoadPlayers() {
  const char* language = host_->LanguageWord();
  for (int32_t p = 0; p < kPlayers; ++p) {
    TrialHudElement& player = players_[p];
    const ScrumPlayer& row = kScrumPlayers[p];
    switch (player.state) {
      case kRequested:
        if (IsCopy(p)) {
          player.state = kCopyRequested;
        } else {
          player.Load(*flash_, row.path, language);
        }
        break;
      case kLoading:
        if (!player.Has() || flash_->IsFailed(player.slot)) {
          // Left out rather than waited on for ever; the debate learns it through IsFailed.
          KtLog(KtLogLevel::kError, "scrum HUD: \"%s\" cannot be loaded; it shows nothing", player.path);
          player.Release(*flash_);
          failed_ = true;
        } else if (player.IsLoaded(*flash_)) {
          flash_->SetPriority(player.slot, row.priority);
          if (p == kLeftPlate || p == kRightPlate) {
            flash_->ReserveSpriteLabels(player.slot, 6);
            flash_->CreateTextDictionary(player.slot, 2);
          } else {
            flash_->CreateTextDictionary(player.slot, 6);
            if (p == kTopicFrame) flash_->ReserveSpriteLabels(player.slot, 15);
            if (p == kLights) flash_->ReserveSpriteLabels(player.slot, 20);
          }
          player.state = kReady;
        }
        break;
      case kCopyRequested:
        if (players_[row.source].state == kReady) {
          player.slot = flash_->CreateInstance(players_[row.source].slot, row.instance, -1);
          player.state = kCopyLoading;
        } else if (players_[row.source].state == kNone) {
          player.state = kNone;  // its source was left out
        }
        break;
      case kCopyLoading:
        if (!player.Has() || flash_->IsFailed(player.slot)) {
          player.Release(*flash_);
          failed_ = true;
        } else if (player.IsLoaded(*flash_)) {
          flash_->SetPriority(player.slot, row.priority);
          flash_->ReserveSpriteLabels(player.slot, 6);
          flash_->CreateTextDictionary(player.slot, 2);
          player.state = kReady;
        }
        break;
      default: break;
    }
  }
}

bool ScrumDebateHud::_PlayersComplete() const {
  for (const TrialHudElement& player : players_)
    if (player.state >= kRequested && player.state <= kCopyLoading) return false;
  return true;
}

bool ScrumDebateHud::_PackagesComplete() const {
  for (int32_t st : package_states_)
    if (st == 1 || st == 2) return false;
  return true;
}

void ScrumDebateHud::_Text(int32_t p, const char* key, const char16_t* text) {
  if (players_[p].Has()) flash_->SetDictionaryText(players_[p].slot, KtStringHash(key), text != nullptr ? text : u"");
}

void ScrumDebateHud::_ClearText(int32_t p, const char* key) {
  if (players_[p].Has()) flash_->RemoveDictionaryText(players_[p].slot, KtStringHash(key));
}

void ScrumDebateHud::_Texts() {
  if (data_ == nullptr) return;
  const bool head_start = host_->IsSkillEquipped("HEAD_START_PUNCH");
  for (int32_t i = 0; i < _Rows(); ++i) {
    const bool readable = data_->progress[ScrumHudData::kAnswered + i] == 1 || (i == 0 && head_start);
    const char16_t* left = readable ? data_->left_texts[i] : host_->Text("CharacterName", 999);
    const bool left_large = left_large_[i] != 0;
    _Text(kLeftPlate + i, left_large ? "assert_l_000" : "assert_l_001", left);
    _ClearText(kLeftPlate + i, left_large ? "assert_l_001" : "assert_l_000");
    _Text(kRightPlate + i, right_large_[i] != 0 ? "assert_r_000" : "assert_r_001", data_->right_texts[i]);
  }
  _Text(kLeftTeam, "team_l_000", data_->team_names[0]);
  _Text(kRightTeam, "team_r_000", data_->team_names[1]);
}

void ScrumDebateHud::_Bookkeeping() {
  const int32_t step = _Step();
  if (data_ == nullptr || step < 0) return;
  if (right_top_ != focus_position_) {
    _PlayRight(right_top_, "fl_out_l_02");
    const int32_t row = _RightAt(focus_position_);
    if (row >= 0) {
      _Play(kRightPlate + row, "fl_in_l_02");
      right_large_[row] = 1;
    }
    right_top_ = focus_position_;
  }
  const int32_t left_row = step / 2 < _Rows() ? step / 2 : _Rows() - 1;
  if (current_left_row_ != left_row) {
    _Play(kLeftPlate + current_left_row_, "fl_out_l_02");
    if (current_left_row_ + 1 < _Rows()) {
      _Play(kLeftPlate + current_left_row_ + 1, "fl_in_l_02");
      left_large_[current_left_row_ + 1] = 1;
    }
    current_left_row_ = left_row;
    data_->progress[ScrumHudData::kCandidate + left_row] = data_->progress[ScrumHudData::kWheel + focus_position_];
  }
  const bool right_speaks = step % 2 == 1;
  // Only the plates below the top step aside, but every plate steps back: a
  // plate that has become the top since must not stay aside.
  for (int32_t j = 0; j < _Rows(); ++j) {
    float* offset = push_out_offset_[j];
    if (right_speaks && right_order_[j] > right_top_ && offset[0] < 200.0f) {
      offset[0] += 10.0f;
      offset[1] -= 3.0f;
    } else if (!right_speaks && offset[0] > 0.0f) {
      offset[0] -= 10.0f;
      offset[1] += 3.0f;
    }
  }
}

void ScrumDebateHud::_Place() {
  if (data_ == nullptr) return;
  for (int32_t j = 0; j < _Rows(); ++j) {
    float lx, y, rx;
    const int32_t p = right_order_[j];
    if (p >= right_top_ && players_[kRightPlate + j].Has()) {
      RowPlace(p - right_top_, &lx, &y, &rx);
      flash_->SetPosition(players_[kRightPlate + j].slot, rx + scroll_offset_[j][0] + push_out_offset_[j][0],
                          y + scroll_offset_[j][1] + push_out_offset_[j][1]);
    }
    const int32_t q = left_order_[j];
    if (q >= current_left_row_ && players_[kLeftPlate + j].Has()) {
      RowPlace(q - current_left_row_, &lx, &y, &rx);
      flash_->SetPosition(players_[kLeftPlate + j].slot, -lx, y);
    }
    // Portraits: the left statement of row j is record 2j, the right 2j + 1.
    const int32_t left_speaker = data_->speakers[2 * j], right_speaker = data_->speakers[2 * j + 1];
    if (left_speaker >= 0 && left_speaker < kCharacters && package_states_[4 + 2 * left_speaker] == 3 &&
        players_[kLeftPlate + j].Has())
      flash_->SetChildPackageTexture(players_[kLeftPlate + j].slot, "p_t_scm_assert_pl_l_000",
                                     package_names_[4 + 2 * left_speaker], 0);
    if (right_speaker >= 0 && right_speaker < kCharacters && package_states_[5 + 2 * right_speaker] == 3 &&
        players_[kRightPlate + j].Has())
      flash_->SetChildPackageTexture(players_[kRightPlate + j].slot, "p_t_scm_assert_pl_r_000",
                                     package_names_[5 + 2 * right_speaker], 0);
  }
  // The topic's pictures: its text on the topic (packages 0 and 1), its loop on the frame (2 and 3).
  struct TopicPicture {
    int32_t player;
    const char* child;
    int32_t package;
  };
  static constexpr TopicPicture kTopicPictures[] = {{kTopic, "p_t_scm_topic_tx_000", 0},
                                                    {kTopic, "_a_t_scm_topic_tx_grw_000", 1},
                                                    {kTopic, "p_t_scm_topic_tx_grw", 1},
                                                    {kTopicFrame, "_a_t_scm_topic_loop_tx_dummy", 2},
                                                    {kTopicFrame, "_a_t_scm_topic_loop_tx_grw_dummy", 3}};
  for (const TopicPicture& picture : kTopicPictures)
    if (package_states_[picture.package] == 3 && players_[picture.player].Has())
      flash_->SetChildPackageTexture(players_[picture.player].slot, picture.child, package_names_[picture.package], 0);
  if (players_[kLights].Has()) {
    char name[48];
    for (int32_t j = 0; j < kRows; ++j) {
      std::snprintf(name, sizeof(name), "_a_t_scm_voice_num_light_on_%03d", j);
      flash_->SetChildVisible(players_[kLights].slot, name, j == current_left_row_ ? 1 : 0);
      if (j >= _Rows()) {
        std::snprintf(name, sizeof(name), "p_t_scm_voice_num_light_base_%03d", j);
        flash_->SetChildVisible(players_[kLights].slot, name, 0);
      }
    }
  }
  if (miss_flash_frames_ > 0) --miss_flash_frames_;
  if (players_[kPush].Has()) {
    const int32_t slot = players_[kPush].slot;
    if (push_button_ < 0) {
      flash_->SetChildVisible(slot, "p_scrum_push_button", 0);
    } else {
      flash_->SetChildVisible(slot, "p_scrum_push_button", 1);
      flash_->SetTextureItem(slot, 1, PushImage(host_->PadIconSet(), push_button_, miss_flash_frames_ > 0));
    }
  }
  if (push_wait_counter_ != 0 && ++push_wait_counter_ >= 60) {
    _Play(kPush, "fl_wait");
    push_wait_counter_ = 0;
  }
}

void ScrumDebateHud::_Input() {
  if (data_ == nullptr) return;
  const int32_t step = _Step();
  if (data_->progress[ScrumHudData::kSuspended] != 0 || !host_->IsPlaying() || step < 0 || step % 2 != 0 ||
      data_->progress[ScrumHudData::kLocked] != 0)
    return;
  ++input_frames_;
  const ScrumHudInput input = host_->ReadInput();
  if (!input.y) {
    if (input.up_repeat) {
      Command(9);
    } else if (input.down_repeat) {
      Command(10);
    }
    return;
  }
  if (input_frames_ >= kConfirmFrames && !host_->IsStatementInProgress()) _Confirm();
}

void ScrumDebateHud::_Confirm() {
  if (state_ == kWheelForward || state_ == kWheelBack) _WheelFinish();
  host_->StopVoices();
  host_->ClearFloatingTexts();
  data_->timer = 60.0f;
  host_->PlaySe("Q7_SE_360");
  data_->progress[ScrumHudData::kLocked] = 1;
  if (cursor_shown_ != 0) _Play(kCursor, "fl_out");
  const int32_t row = current_left_row_;
  const int32_t chosen = data_->progress[ScrumHudData::kCandidate + row];
  data_->progress[ScrumHudData::kConfirmed + row] = chosen;
  if (chosen >= 0 && chosen < data_->statements) {
    const char* voice = ConfirmVoice(host_->PlayerCharacter(), data_->speakers[chosen]);
    if (voice != nullptr) host_->PlayVoice(voice);
  }
}

void ScrumDebateHud::Update() {
  switch (state_) {
    case kOpen: state_ = kLoadingAll; break;
    case kLoadingAll:
      _LoadPackages();
      _LoadPlayers();
      if (_PackagesComplete() && _PlayersComplete()) state_ = kTexts;
      break;
    case kTexts:
      _Texts();
      host_->SetHudBusy(0);
      state_ = kStarting;
      break;
    case kStarting: state_ = kRunning; break;
    case kRunning:
    case kWheelForward:
    case kWheelBack:
      if (state_ != kRunning) _WheelStep();
      _Texts();
      _Bookkeeping();
      _Place();
      _Input();
      break;
    case kAnswerRight:
    case kAnswerWrong:
      if (!players_[kTopicFrame].Has() || flash_->IsPlayEnd(players_[kTopicFrame].slot)) state_ = kRunning;
      break;
    case 10: state_ = kClose; break;
    case kClose: state_ = 12; break;
    case 12:
      Release();
      state_ = kOff;
      break;
    default: break;
  }
}

void ScrumDebateHud::SetJetEffect(int32_t side, int32_t kind) {
  static constexpr const char* kLabels[4] = {"fl_burst", "fl_in_02", "fl_out_02", "fl_out_01"};
  if (side < 0 || side > 1 || kind < 0 || kind > 3) return;
  _Play(side == 0 ? kLeftJet : kRightJet, kLabels[kind]);
}

void ScrumDebateHud::SetPushButton(int32_t button) {
  if (!players_[kPush].Has() || button == push_button_ || button < -1 || button > 3) return;
  if (button < 0) {
    _Play(kPush, "fl_out");
    _Play(kOk, "fl_stop");
  } else {
    _Play(kPush, "fl_in");
    push_wait_counter_ = 1;
  }
  push_button_ = button;
}

void ScrumDebateHud::ShowPushResult(bool ok) {
  _Play(kPush, "fl_press");
  if (ok) {
    _Play(kOk + ok_copy_, "fl_in");
    ok_copy_ = (ok_copy_ + 1) % 4;
  } else {
    _Play(kMiss + miss_copy_, "fl_in");
    miss_copy_ = (miss_copy_ + 1) % 4;
    miss_flash_frames_ = 8;
  }
  push_wait_counter_ = 1;
}

void ScrumDebateHud::SetSlide(float percent) {
  const float x = percent * -960.0f / 100.0f;
  for (int32_t p : {kTopicFrame, kLeftTeam, kRightTeam, kLeftJet, kRightJet})
    if (players_[p].Has()) flash_->SetPosition(players_[p].slot, x, 0.0f);
}

bool ScrumDebateHud::IsIdle() const {
  for (int32_t p : {kTopicFrame, kStartBanner, kPushCutIn})
    if (players_[p].Has() && !flash_->IsPlayEnd(players_[p].slot)) return false;
  return state_ == kRunning;
}

bool ScrumDebateHud::IsSettled() const { return _PlayersComplete(); }

void ScrumDebateHud::Release() {
  // Copies go before their sources.
  for (int32_t p = kPlayers - 1; p >= 0; --p) players_[p].Release(*flash_);
  for (int32_t i = 0; i < kPackages; ++i) {
    if (package_states_[i] == 0) continue;
    if (package_names_[i][0] != '\0' && host_->IsPackageRequested(package_names_[i]))
      host_->ReleasePackage(package_names_[i]);
    package_states_[i] = 0;
  }
}
