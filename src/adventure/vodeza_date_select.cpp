#include "adventure/vodeza_date_select.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "adventure/adv_ui_sound.h"
#include "adventure/vodeza_host.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "tables/map_tables.h"

namespace {

constexpr const char* kPackages[4] = {"flash/vodeza/vodeza_dot_filter_base.ktc", "flash/vodeza/vodeza_dot_filter.ktc",
                                      "flash/vodeza/vodeza_date_list_%s.ktc", "flash/vodeza/vodeza_date_view_%s.ktc"};
constexpr int32_t kPriorities[4] = {3000, 3050, 3100, 3200};
constexpr int32_t kSpriteLabels = 20;
constexpr int32_t kDictionary = 9;
constexpr float kBaseColour[4] = {1.0f, 198.0f / 255.0f, 60.0f / 255.0f, 1.0f};
constexpr const char* kHighlights[5] = {"p_ef_000", "p_ef_001", "p_ef_002", "p_ef_003", "p_ef_004"};
constexpr const char* kTextKeys[5] = {"date_text_000", "date_text_001", "date_text_002", "date_text_003",
                                      "date_text_004"};
constexpr int32_t kDescriptionLine = 10;
constexpr int32_t kPlaceTexture = 32;

}  // namespace

void VodezaDateRows::Add(const char* label, int32_t destination, int32_t view_key, int32_t result) {
  if (count >= kCapacity) return;
  Row& row = rows[count++];
  std::snprintf(row.label, sizeof(row.label), "%s", label != nullptr ? label : "");
  row.destination = destination;
  row.view_key = view_key;
  row.result = result;
}

VodezaDateRows VodezaDateRows::FromTable() {
  VodezaDateRows out;
  for (DataTableRow row = VodezaDateTable::FirstRow(); row; row.Next())
    out.Add(VodezaDateTable::GetLabel(row), VodezaDateTable::GetSaveNo(row), VodezaDateTable::GetArea(row),
            VodezaDateTable::GetMapId(row));
  return out;
}

void VodezaDateSelect::Open() {
  host_.RequestScreenCapture();
  state_ = 1;
}

bool VodezaDateSelect::IsClosed() {
  host_.UnfreezeScreen();
  return state_ == 0;
}

int32_t VodezaDateSelect::GetResult() {
  for (int32_t i = 0; i < rows_.count; ++i)
    if (rows_.rows[i].destination == cursor_) result_ = rows_.rows[i].result;
  return result_;
}

int32_t VodezaDateSelect::GetViewKey() const {
  char label[32];
  std::snprintf(label, sizeof(label), "VodezaDate%03d", cursor_);
  for (int32_t i = 0; i < rows_.count; ++i)
    if (std::strcmp(rows_.rows[i].label, label) == 0) return rows_.rows[i].view_key;
  return 0;
}

bool VodezaDateSelect::_LoadAll() {
  bool all = true;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (load_states_[i] == 1) {
      char path[128];
      std::snprintf(path, sizeof(path), kPackages[i], host_.GetLanguageWord());
      slots_[i] = flash_.Load(path, kLoadGroup, -1);
      load_states_[i] = 2;
    }
    if (load_states_[i] == 2 && flash_.IsFailed(slots_[i])) {
      char text[160];
      std::snprintf(text, sizeof(text), "the date list's flash \"%s\" cannot load", kPackages[i]);
      host_.FailStory(text);
      return false;
    }
    if (load_states_[i] == 2 && flash_.IsLoaded(slots_[i])) {
      flash_.SetLayer(slots_[i], -2);
      flash_.SetPriority(slots_[i], kPriorities[i]);
      flash_.ReserveSpriteLabels(slots_[i], kSpriteLabels);
      flash_.CreateTextDictionary(slots_[i], kDictionary);
      load_states_[i] = 3;
    }
    all = all && load_states_[i] == 3;
  }
  if (all) state_ = 3;
  return true;
}

void VodezaDateSelect::_PlayView(const char* prefix) {
  char label[16];
  std::snprintf(label, sizeof(label), "%s_%03d", prefix, cursor_);
  flash_.GotoLabelName(slots_[kView], label, 1);
}

void VodezaDateSelect::_HandleInput(const VodezaInput& input) {
  previous_view_key_ = view_key_;
  if (input.decide) {
    sound_.PlaySe("Q7_SE_001", 1.0f);
    state_ = 6;
    return;
  }
  if (MoveVodezaCursor(input, kDestinations, &cursor_)) {
    sound_.PlaySe("Q7_SE_005", 1.0f);
    view_key_ = GetViewKey();
    char event[40];
    std::snprintf(event, sizeof(event), "date list: destination %d", cursor_);
    host_.Report(event);
  }
  if (view_key_ != previous_view_key_) _PlayView("fl_in");
}

void VodezaDateSelect::_UpdateParts() {
  flash_.SetTextureRemap(slots_[kBase], 0, 2, 0);
  flash_.SetColor(slots_[kBase], kBaseColour[0], kBaseColour[1], kBaseColour[2], kBaseColour[3]);
  const int32_t list = slots_[kList];
  for (const char* part : kHighlights) flash_.SetChildVisible(list, part, 0);
  flash_.SetChildVisible(list, kHighlights[cursor_], 1);
  for (const char* part : {"p_scroll", "p_scroll_base", "p_scroll_base_shadow"}) flash_.SetChildVisible(list, part, 0);
  for (int32_t i = 0; i < kDestinations; ++i)
    flash_.SetDictionaryText(list, KtStringHash(kTextKeys[i]), host_.GetVodezaText(i));
  flash_.SetDictionaryText(list, KtStringHash("date_setumei"), host_.GetVodezaText(kDescriptionLine + cursor_));

  const int32_t view = slots_[kView];
  const int32_t walker = host_.GetWalker();
  const int32_t pictures = flash_.GetTextureCount(view);
  if (walker >= 0 && 2 * walker + 1 < pictures) {
    flash_.SetChildTextureIndex(view, "p_chara_walk_00", 2 * walker);
    flash_.SetChildTextureIndex(view, "p_chara_walk_01", 2 * walker + 1);
  } else if (!walker_warned_) {
    KtLog(KtLogLevel::kWarning, "date list: walker %d has no pictures among the view's %d", walker, pictures);
    walker_warned_ = true;
  }
  flash_.SetChildTextureIndex(view, "p_view_texture", kPlaceTexture + cursor_);
  flash_.SetChildTextureIndex(view, "p_button", 2);
}

void VodezaDateSelect::Update(const VodezaInput& input) {
  switch (state_) {
    case 1:
      if (!host_.IsCaptureDone()) break;
      host_.FreezeScreen();
      for (int32_t& s : load_states_) s = 1;
      cursor_ = 0;
      view_key_ = previous_view_key_ = GetViewKey();
      result_ = -1;
      host_.ShowLoadingScreen();
      state_ = 2;
      break;
    case 2:
      if (!_LoadAll()) {
        host_.HideLoadingScreen();
        Release();
        state_ = 0;
        return;
      }
      if (state_ == 3) host_.HideLoadingScreen();
      break;
    case 3:
      for (int32_t i : {kBase, kFilter, kList}) flash_.GotoLabelName(slots_[i], "fl_in", 1);
      _PlayView("fl_in");
      state_ = 4;
      break;
    case 4:
      if (!flash_.IsPlayEnd(slots_[kList])) break;
      flash_.GotoLabelName(slots_[kList], "fl_wait", 1);
      state_ = 5;
      host_.Report("date list: choosing");
      break;
    case 5:
      _HandleInput(input);
      break;
    case 6:
      flash_.GotoLabelName(slots_[kFilter], "fl_out", 1);
      flash_.GotoLabelName(slots_[kList], "fl_ok", 1);
      _PlayView("fl_ok");
      state_ = 7;
      break;
    case 7:
      if (!flash_.IsPlayEnd(slots_[kList]) || !flash_.IsPlayEnd(slots_[kView])) break;
      flash_.GotoLabelName(slots_[kBase], "fl_stop", 1);
      Release();
      state_ = 0;
      {
        char event[48];
        std::snprintf(event, sizeof(event), "date list: closed on destination %d", cursor_);
        host_.Report(event);
      }
      return;
    default:
      return;
  }
  if (state_ >= 3) _UpdateParts();
}

void VodezaDateSelect::Release() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    if (slots_[i] >= 0) flash_.Release(slots_[i]);
    slots_[i] = -1;
    load_states_[i] = 0;
  }
}
