// The conversation window's players, plates, placement and labels; the
// message states are in trial_conversation_messages.cpp.
#include "trial_hud/trial_conversation_window.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

// The five protagonist sets' package words.
constexpr const char* kSets[5] = {"", "_dorvane", "_quensora", "_zelk", "_orisca"};
constexpr const char* kCharaSets[5] = {"", "_dorvane", "_dorvane", "_zelk", "_dorvane"};
constexpr const char* kPacks[2] = {"flash/trial/ktcpack/t_chara_name_%s.ktc", "flash/trial/ktcpack/t_chara_ico.ktc"};
constexpr int32_t kPriority[TrialConversationWindow::kPlayers] = {1000, 2010, 2010, 2010, 2010, 2030, 2100, 0, 0};

// The plates' labels, by the placement's number.
constexpr const char* kPlateLabels[] = {
    "fl_stop",        "fl_in",          "fl_out",         "fl_u_l_out",     "fl_u_l_in",      "fl_u_c_out",
    "fl_u_c_in",      "fl_u_r_out",     "fl_u_r_in",      "fl_d_l_out",     "fl_d_l_in",      "fl_d_c_out",
    "fl_d_c_in",      "fl_d_r_out",     "fl_d_r_in",      "fl_u_l_in_wait", "fl_u_c_in_wait", "fl_u_r_in_wait",
    "fl_d_l_in_wait", "fl_d_c_in_wait", "fl_d_r_in_wait", "fl_change_u",    "fl_change_d",    "fl_change"};
constexpr int32_t kPlateLabelCount = static_cast<int32_t>(sizeof(kPlateLabels) / sizeof(kPlateLabels[0]));

constexpr const char* kChildNames[TrialConversationWindow::kChildren] = {
    "p_t_kaiwa_title_kaisu_tx",      "_a_t_kaiwa_title_kaisu_tx_u",   "p_t_kaiwa_chara_name_000_jp",
    "p_t_kaiwa_chara_name_001_jp",   "p_t_kaiwa_chara_ico_000",       "p_t_kaiwa_chara_ico_001",
    "p_t_kaiwa_chara_name_u_000_jp", "p_t_kaiwa_chara_name_u_001_jp", "p_t_kaiwa_chara_ico_u_000",
    "p_t_kaiwa_chara_ico_u_001"};
constexpr int32_t kTitleChild = 4;  // children_'s value for the title picture

bool Is(const char* a, const char* b) { return a != nullptr && std::strcmp(a, b) == 0; }

void FormatPath(char (&out)[TrialHudElement::kPathSize], int32_t p, int32_t set, int32_t layout) {
  switch (p) {
    case 0:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_fl%s_%%s.ktc", kSets[set]);
      break;
    case 1:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_pl%s.ktc", kSets[set]);
      break;
    case 2:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_pl_cry%s.ktc", kSets[set]);
      break;
    case 3:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_pl_low%s.ktc", kSets[set]);
      break;
    case 4:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_event.ktc");
      break;
    case 5:
      std::snprintf(out, sizeof(out), "%s", layout == 1 ? "flash/trial/t_next_event_%s.ktc" : "flash/trial/t_next_%s.ktc");
      break;
    default:
      std::snprintf(out, sizeof(out), "flash/trial/t_kaiwa_chara%s_%%s.ktc", kCharaSets[set]);
      break;
  }
}

}  // namespace

TrialConversationWindow::TrialConversationWindow(FlashSlots& flash, TrialHudStory& story)
    : flash_(&flash), story_(&story) {
  layout_ = story.WindowLayout() == 1 ? 1 : 0;
  protagonist_set_ = story.ProtagonistSet();
  if (protagonist_set_ < 0 || protagonist_set_ > 4) protagonist_set_ = 0;
  _Request(kChara);
  _Request(kNamePack);
  _Request(kIconPack);
  _Request(kNext);
  if (layout_ == 0)
    for (int32_t p = 0; p <= 3; ++p) _Request(p);
  else
    _Request(kEventPlate);
}

void TrialConversationWindow::Release() {
  for (int32_t p = kPlate; p <= kEventPlate; ++p)
    if (players_[p].slot >= 0) flash_->RemoveDictionaryText(players_[p].slot, KtStringHash("kaiwa_message"));
  _ReleasePlates();
  for (int32_t p = 0; p <= kChara; ++p) _ReleasePlayer(p);
  for (int32_t p = kNamePack; p <= kIconPack; ++p) {
    if (players_[p].state >= 2) story_->ReleasePackage(players_[p].path);
    players_[p].state = 0;
  }
  for (int32_t& child : children_) child = -1;
}

int32_t TrialConversationWindow::IconNumber(int32_t speaker, bool plain_zero) {
  if (speaker == 40) return 1;
  if (speaker == 41) return 5;
  return speaker == 0 && !plain_zero ? 300 : speaker;
}

void TrialConversationWindow::_Play(int32_t p, const char* label) {
  if (players_[p].slot >= 0) flash_->GotoLabelName(players_[p].slot, label, 1);
}

int32_t TrialConversationWindow::IsPlayerReady(int32_t p) const {
  return p >= 0 && p < kPlayers && players_[p].state >= kReady ? 1 : 0;
}

int32_t TrialConversationWindow::IsSettled() const {
  for (int32_t p = 0; p <= kChara; ++p)
    if (players_[p].state >= 1 && players_[p].state <= kFlashLoading) return 0;
  for (int32_t p = kNamePack; p <= kIconPack; ++p)
    if (players_[p].state == 1 || players_[p].state == 2) return 0;
  return 1;
}

void TrialConversationWindow::_RefreshLayout() {
  const int32_t layout = story_->WindowLayout() == 1 ? 1 : 0;
  int32_t set = story_->ProtagonistSet();
  if (set < 0 || set > 4) set = protagonist_set_;
  if (layout == layout_ && set == protagonist_set_) return;
  if (message_ > kComplete) {
    story_->SetMessageStatus(2);
    return;
  }
  for (int32_t p = 0; p <= kNext; ++p)
    if (players_[p].state >= 1 && players_[p].state <= kFlashLoading) return;
  if (layout == 0 && layout_ == 0) {
    for (int32_t p : {0, 1, 2, 3, 6}) {
      _ReleasePlayer(p);
      _Request(p);
    }
    for (int32_t& child : children_) child = -1;
  } else if (layout == 1) {
    for (int32_t p : {0, 1, 2, 3, 5}) _ReleasePlayer(p);
    _Request(kEventPlate);
    _Request(kNext);
  } else {
    _ReleasePlayer(kEventPlate);
    _ReleasePlayer(kNext);
    for (int32_t p : {0, 1, 2, 3, 5}) _Request(p);
  }
  layout_ = layout;
  protagonist_set_ = set;
}

void TrialConversationWindow::_StepPlayers(bool* loading) {
  const float speed = story_->SpeedFactor();
  for (int32_t p = 0; p < kPlayers; ++p) {
    TrialHudElement& el = players_[p];
    if (el.state == 1 && p >= kNamePack) {
      std::snprintf(el.path, sizeof(el.path), kPacks[p - kNamePack], story_->LanguageWord());
      story_->RequestPackage(el.path);
      el.state = 2;
    } else if (el.state == 1) {
      el.state = kLoadFlash;
    } else if (el.state == 2 && p >= kNamePack) {
      if (story_->IsPackageLoaded(el.path)) el.state = kPackLoaded;
    } else if (el.state == kLoadFlash) {
      char format[TrialHudElement::kPathSize];
      FormatPath(format, p, protagonist_set_, layout_);
      el.Load(*flash_, format, story_->LanguageWord());
      el.state = kFlashLoading;
    } else if (el.state == kFlashLoading) {
      if (el.slot < 0 || flash_->IsFailed(el.slot)) {
        // A package that cannot be had leaves its part out rather than hold the story.
        el.Release(*flash_);
        el.state = kReady;
        continue;
      }
      if (!el.IsLoaded(*flash_)) {
        // The later players and the rest of the frame wait for this one.
        *loading = true;
        return;
      }
      if (p != kChara) flash_->SetPriority(el.slot, kPriority[p]);
      if (p == kFrame) flash_->ReserveSpriteLabels(el.slot, 20);
      if (p >= kPlate && p <= kEventPlate) flash_->CreateTextDictionary(el.slot, 1);
      if (p == kNext) flash_->SetPosition(el.slot, 80.0f, 10.0f);
      el.state = kReady;
    } else if ((el.state == kReady || el.state == kShown) && el.slot >= 0 && p <= kChara) {
      const bool always = p == kPlate || p == kEventPlate || p == kChara;
      if (always || (p != kNext && !flash_->IsPlayEnd(el.slot))) flash_->SetPlaySpeed(el.slot, speed);
      else if (p != kNext) flash_->SetPlaySpeed(el.slot, 1.0f);
      if (p == kChara && el.state == kShown) flash_->SetPriority(el.slot, kPriority[kChara]);
    }
  }
}

int32_t TrialConversationWindow::SetSpeaker(int32_t speaker) {
  _RefreshLayout();
  for (int32_t i = 0; i < kPlates; ++i)
    if (plate_states_[i] >= 1 && plate_states_[i] <= 2) return 1;
  if (plate_change_ != 0 || plate_update_ != 0) return 1;
  if (speaker == speakers_[plate_buffer_]) return 0;
  if (frame_open_ == 0) {
    if (chara_shown_ == 0 && players_[kChara].state >= kReady) {
      _Play(kChara, "fl_in");
      players_[kChara].state = kShown;
    }
    chara_shown_ = 1;
    const bool low = speaker == kNobody || story_->MessageStatus() == 32 || story_->ScriptFlag(117);
    if (players_[kChara].slot >= 0) flash_->SetPosition(players_[kChara].slot, 0.0f, low ? 400.0f : 0.0f);
  }
  if (speakers_[plate_buffer_] != -1) plate_buffer_ ^= 1;
  speakers_[plate_buffer_] = speaker;
  plate_states_[plate_buffer_] = plate_states_[plate_buffer_ + 2] = 1;
  plate_update_ = 1;
  return 0;
}

void TrialConversationWindow::_ReleasePlates() {
  for (int32_t i = 0; i < kPlates; ++i) {
    if (plate_names_[i][0] != '\0') story_->ReleasePackage(plate_names_[i]);
    plate_names_[i][0] = '\0';
    plate_states_[i] = 0;
  }
}

void TrialConversationWindow::_StepPlates() {
  for (int32_t i = 0; i < kPlates; ++i) {
    const int32_t buffer = i % 2;
    const int32_t speaker = speakers_[buffer];
    if (speaker == -1) continue;
    if (plate_states_[i] == 1) {
      const bool icon = i < 2;
      const TrialHudElement& pack = players_[icon ? kIconPack : kNamePack];
      // A pack still on its way: the plate waits for it (asked before, its
      // picture would be lost for this speaker).
      if (pack.state == 1 || pack.state == 2) continue;
      if (plate_names_[i][0] != '\0') story_->ReleasePackage(plate_names_[i]);
      const char* top = row_ == 0 ? "_u_" : "_";
      char entry[64];
      std::snprintf(entry, sizeof(entry), "t_kaiwa_chara_%s%s%03d.ktc", icon ? "ico" : "name", top,
                    icon ? IconNumber(speaker, story_->ScriptFlag(147)) : speaker);
      if (!story_->RequestPackedPackage(pack.path, entry, plate_names_[i], kPlateName)) plate_names_[i][0] = '\0';
      plate_states_[i] = 2;
    } else if (plate_states_[i] == 2 && i < 2) {
      const auto ready = [&](int32_t k) { return plate_names_[k][0] == '\0' || story_->IsPackageLoaded(plate_names_[k]); };
      if (plate_states_[i + 2] == 2 && ready(i) && ready(i + 2)) {
        plate_states_[i] = 3;
        plate_states_[i + 2] = 4;
      }
    } else if (plate_states_[i] == 3 && buffer == plate_buffer_) {
      _PlateLoaded(buffer);
    }
  }
}

void TrialConversationWindow::_PlateLoaded(int32_t buffer) {
  const int32_t other = buffer ^ 1;
  const bool top = row_ == 0;
  if (chara_shown_ == 0 && layout_ == 0) {
    if (IsPlayerReady(kFrame) == 0) return;
    if (players_[kFrame].slot >= 0) flash_->RebindTextures(players_[kFrame].slot);
    std::snprintf(title_, sizeof(title_), top ? "t_kaiwa_title_kaisu_tx_u_00%d_DXT1_%.2s.png" : "t_kaiwa_title_kaisu_tx_00%d_DXT1_%.2s.png",
                  story_->ChapterNumber() - 1, story_->LanguageWord());
    for (int32_t& child : children_) child = -1;
    // Current speaker on the row's "_000" children, the previous one on its "_001".
    const int32_t name0 = top ? 6 : 2, icon0 = top ? 8 : 4;
    children_[top ? 1 : 0] = kTitleChild;
    children_[name0] = buffer + 2;
    children_[icon0] = buffer;
    if (speakers_[other] != -1) {
      children_[name0 + 1] = other + 2;
      children_[icon0 + 1] = other;
      flash_->GotoLabelName(players_[kFrame].slot, top ? "fl_change_u" : "fl_change_d", 0);
      plate_change_ = 1;
    } else {
      plate_update_ = 0;
    }
  } else if (chara_shown_ != 0) {
    if (IsPlayerReady(kChara) == 0) return;
    const int32_t slot = players_[kChara].slot;
    if (slot >= 0) flash_->RebindTextures(slot);
    const char* current = protagonist_set_ == 0 ? "i_chara_name_002" : "i_chara_name_001";
    const char* previous = protagonist_set_ == 0 ? "i_chara_name_001" : "i_chara_name_002";
    flash_->SetChildPackageTexture(slot, current, plate_names_[buffer + 2], 0);
    if (speakers_[other] != -1) {
      flash_->SetChildPackageTexture(slot, previous, plate_names_[other + 2], 0);
      flash_->GotoLabelName(slot, "fl_change", 1);
      plate_change_ = 1;
    } else {
      plate_update_ = 0;
    }
  } else {
    plate_update_ = 0;
  }
  plate_states_[buffer] = 4;
}

bool TrialConversationWindow::IsPlateShown() const {
  const int32_t buffer = plate_buffer_;
  if (speakers_[buffer] == -1 || plate_states_[buffer] != 4 || plate_change_ != 0 || plate_update_ != 0) return false;
  if (chara_shown_ != 0 || layout_ != 0) return true;
  // In the frame: its name picture is on one of the children (a placement
  // that forgets the frame's images leaves the frame without it).
  for (const int32_t child : children_)
    if (child == buffer + 2) return true;
  return false;
}

void TrialConversationWindow::_ShowChildren() {
  const int32_t slot = players_[kFrame].slot;
  if (IsPlayerReady(kFrame) == 0 || slot < 0) return;
  for (int32_t k = 0; k < kChildren; ++k) {
    const int32_t source = children_[k];
    const bool has = source == kTitleChild || (source >= 0 && plate_names_[source][0] != '\0');
    flash_->SetChildVisible(slot, kChildNames[k], has ? 1 : 0);
    if (source == kTitleChild) flash_->SetChildTextureByName(slot, kChildNames[k], title_);
    else if (has) flash_->SetChildPackageTexture(slot, kChildNames[k], plate_names_[source], 0);
  }
}

int32_t TrialConversationWindow::SetPlacement(int32_t plate_kind, int32_t row, int32_t column, int32_t mode,
                                              int32_t play) {
  if (players_[layout_ == 1 ? kEventPlate : 3].state < kReady) return 0;
  if (plate_kind < 0 || plate_kind > 3 || row < 0 || row > 1 || column < -1 || column > 2) return 1;
  if (mode == 3) {
    mode = 0;
    change_out_ = 1;
  }
  if (plate_kind != plate_kind_) _Play(plate_kind_ + 1, "fl_stop");
  const int32_t old_column = column_;
  plate_kind_ = plate_kind;
  row_ = row;
  const int32_t plate = plate_kind_ + 1;
  if ((mode == 0 || mode == 1) && column >= 0) {
    _Play(plate, kPlateLabels[(row * 3 + column) * 2 + 3 + mode]);
  }
  if (mode == 1) {
    message_ = kRevealing;
    if (!story_->ScriptFlag(129)) for (int32_t& child : children_) child = -1;
    if (auto_shown_ != 0) _Play(kNext, "fl_auto_in");
  } else if (mode == 0) {
    column = -1;
    if (chara_shown_ != 0) {
      _Play(kChara, "fl_out");
      message_ = kClosing;
    }
    if (auto_shown_ != 0) _Play(kNext, "fl_auto_out");
  } else if (mode == 2 && column >= 0) {
    place_label_ = (row + 5) * 3 + column;
    if (play != 0) _Play(plate, kPlateLabels[place_label_]);
    if (plate_kind == 0 && old_column >= 0) {
      slide_kind_ = old_column * 3 + column;
      slide_frames_ = 0.0f;
    }
  }
  column_ = column;
  place_mode_ = mode;
  return 1;
}

void TrialConversationWindow::_Slide() {
  if (slide_kind_ < 0) return;
  slide_frames_ += 2.0f * story_->SpeedFactor();
  const float f = slide_frames_;
  float offset;
  switch (slide_kind_) {
    case 1: offset = f; break;
    case 2: offset = 2 * f; break;
    case 3: offset = 26 - f; break;
    case 5: offset = 26 + f; break;
    case 6: offset = 52 - 2 * f; break;
    case 7: offset = 52 - f; break;
    default: slide_kind_ = -1; return;
  }
  if (players_[kPlate].slot >= 0)
    flash_->GotoFrame(players_[kPlate].slot, static_cast<int32_t>((row_ == 0 ? 164 : 39) + offset), 0);
  if (f >= 26.0f) {
    if (place_label_ >= 0 && place_label_ < kPlateLabelCount) _Play(kPlate, kPlateLabels[place_label_]);
    slide_kind_ = -1;
  }
}

int32_t TrialConversationWindow::PlayWindowLabel(int32_t player, const char* label) {
  _RefreshLayout();
  if (player < 0 || player >= kPlayers || label == nullptr) return 0;
  if (layout_ == 1) {
    if (IsPlayerReady(kEventPlate) == 0 || IsPlayerReady(kChara) == 0) return 0;
    plate_kind_ = 3;
    row_ = 1;
  } else {
    for (int32_t p : {0, 1, 2, 3, 6})
      if (IsPlayerReady(p) == 0) return 0;
  }
  const bool in = Is(label, "fl_in"), out = Is(label, "fl_out");
  if (player == kPlate && layout_ == 0) {
    if (!in && !out) return 1;
    if (in) {
      _Play(kFrame, row_ == 0 ? "fl_in_u" : "fl_in_d");
      frame_open_ = 1;
      players_[kFrame].state = kShown;
    } else {
      const char* frame_out = change_out_ != 0 ? (row_ == 0 ? "fl_change_out_u" : "fl_change_out_d")
                                               : (row_ == 0 ? "fl_out_u" : "fl_out_d");
      _Play(kFrame, frame_out);
      change_out_ = 0;
      players_[kFrame].state = kLeaving;
    }
  } else {
    _Play(layout_ == 1 ? kEventPlate : player, label);
  }
  if (in) {
    reveal_.ResetCharCount();
    message_ = kRevealing;
  } else if (out) {
    if (layout_ == 1 && chara_shown_ != 0) _Play(kChara, "fl_out");
    if (auto_shown_ != 0) _Play(kNext, "fl_auto_out");
    message_ = kClosing;
    story_->SetMessageWaiting(true);
    story_->SetLineComplete(false);
  }
  return 1;
}

void TrialConversationWindow::EnableNextIndicator(int32_t on) {
  next_enabled_ = on;
  const int32_t slot = players_[kNext].slot;
  if (slot < 0) return;
  flash_->SetVisible(slot, on);
  if (on == 0) {
    flash_->GotoLabelName(slot, "fl_stop", 1);
    auto_shown_ = 0;
  }
}
