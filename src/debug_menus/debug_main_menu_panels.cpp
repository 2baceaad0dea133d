#include "debug_menus/debug_main_menu_panels.h"

#include "media/game_sound_manager.h"
#include "shell/front_text_layer.h"

namespace {

constexpr float kMessageX = 120.0f;
constexpr float kMessageY = 80.0f;
constexpr uint32_t kMessageYellow = 0xff20e0e0u;

const char* const kPanelNames[int32_t(DebugMainPanel::kCount)] = {
    "DbgMainMenuTask", "DbgChapterTask", "DbgChapterWindowTask", "DbgScoreTask",
    "DbgOptionTask",   "DbgExtraTask",   "DbgMessageTask",
};

void Add(std::vector<CheckerLine>* lines, float x, float y, uint32_t color, const char16_t* wide) {
  if (wide == nullptr) return;
  CheckerLine line;
  line.x = x;
  line.y = y;
  line.color = color;
  line.wide = wide;
  lines->push_back(line);
}

float Row(float first, int32_t row) { return first + kDebugMainRowPitch * float(row); }
// Every row's text is white: the cursor's row is marked by its bar.
uint32_t RowColor(const DebugMainPanelUpdate&, int32_t) { return kDebugMainWhite; }

constexpr float kBarAbove = 8.0f;
constexpr float kBarBelow = 40.0f;

// "＜", ten squares filled below the value, "＞".
void AddLevelBar(std::vector<CheckerLine>* lines, float y, int32_t value) {
  Add(lines, 960.0f, y, kDebugMainWhite, u"＜");
  for (int32_t i = 0; i < 10; ++i)
    Add(lines, 1000.0f + 40.0f * float(i), y, i < value ? kDebugMainMagenta : kDebugMainGrey, u"■");
  Add(lines, 1400.0f, y, kDebugMainWhite, u"＞");
}

// "＜slw", five squares with only the value's own one set, "fst＞".
void AddSpeedBar(std::vector<CheckerLine>* lines, float y, int32_t value) {
  Add(lines, 960.0f, y, kDebugMainWhite, u"＜slw");
  for (int32_t i = 0; i < 5; ++i)
    Add(lines, 1100.0f + 40.0f * float(i), y, i + 1 == value ? kDebugMainMagenta : kDebugMainGrey, u"■");
  Add(lines, 1356.0f, y, kDebugMainWhite, u"fst＞");
}

void AddOptionLines(const DebugMainPanelUpdate& state, std::vector<CheckerLine>* lines) {
  Add(lines, kDebugOptionTitleX, kDebugOptionTitleY, kDebugMainWhite, u"オプション");
  for (int32_t row = 0; row < kDebugOptionRowCount; ++row) {
    const DebugOptionRow& option = kDebugOptionRows[row];
    const float y = Row(kDebugOptionRowsY, row);
    Add(lines, kDebugOptionLabelX, y, RowColor(state, row), option.label);
    const int32_t value = row < kDebugOptionValueRows ? state.options[row] : 0;
    switch (option.shape) {
      case DebugOptionShape::kLevel:
        AddLevelBar(lines, y, value);
        break;
      case DebugOptionShape::kSpeed:
        AddSpeedBar(lines, y, value);
        break;
      case DebugOptionShape::kTwoWay:
        for (int32_t c = 0; c < 2; ++c)
          Add(lines, option.choice_x[c], y, value == option.choice_values[c] ? kDebugMainMagenta : kDebugMainWhite,
              option.choices[c]);
        break;
      case DebugOptionShape::kReset:
        break;
    }
  }
  Add(lines, 960.0f + state.note.x, 540.0f + state.note.y, kDebugMainWhite, state.note.text);
}

}  // namespace

void AddDebugMainPanelLines(const DebugMainPanelUpdate& state, std::vector<CheckerLine>* lines) {
  if (state.visible == 0) return;
  const bool has_chapter =
      state.chapter_index >= 0 && state.chapter_index < state.chapter_count && state.chapter_index < kDebugMaxChapters;
  switch (state.panel) {
    case DebugMainPanel::kMain: {
      CheckerLine heading;
      heading.x = kDebugMainHeadingX;
      heading.y = kDebugMainHeadingY;
      heading.narrow = "DbgMainMenu";
      lines->push_back(heading);
      for (int32_t row = 0; row < kDebugMainRowCount; ++row)
        Add(lines, kDebugMainRowsX, Row(kDebugMainRowsY, row), RowColor(state, row),
            row == 0 ? DebugMainStoryLabel(state.has_continue) : kDebugMainRows[row].label);
      break;
    }
    case DebugMainPanel::kChapter:
      for (int32_t row = 0; row < state.chapter_count && row < kDebugMaxChapters; ++row)
        Add(lines, kDebugMainRowsX, Row(kDebugChapterListY, row), RowColor(state, row), state.chapter_names[row]);
      break;
    case DebugMainPanel::kChapterWindow:
      for (int32_t row = 0; row < state.window_row_count && row < kDebugChapterKindCount; ++row) {
        const int32_t kind = state.window_kinds[row];
        if (kind >= 0 && kind < kDebugChapterKindCount)
          Add(lines, kDebugMainRowsX, Row(kDebugMainRowsY, row), RowColor(state, row), kDebugChapterKindLabels[kind]);
      }
      break;
    case DebugMainPanel::kScore:
      if (has_chapter) Add(lines, kDebugScoreX, 240.0f, kDebugMainWhite, state.chapter_names[state.chapter_index]);
      Add(lines, kDebugScoreX, 280.0f, kDebugMainWhite, u"最高成績");
      break;
    case DebugMainPanel::kOption:
      AddOptionLines(state, lines);
      break;
    case DebugMainPanel::kExtra:
      for (int32_t row = 0; row < kDebugExtraRowCount; ++row)
        Add(lines, kDebugMainRowsX, Row(kDebugExtraRowsY, row), RowColor(state, row), kDebugExtraRows[row].label);
      break;
    case DebugMainPanel::kMessage:
      if (state.message[0] != '\0') {
        CheckerLine line;
        line.x = kMessageX;
        line.y = kMessageY;
        line.color = kMessageYellow;
        line.narrow = state.message;  // ASCII
        lines->push_back(line);
      }
      break;
    case DebugMainPanel::kCount:
      break;
  }
}

bool DebugMainPanelBar(const DebugMainPanelUpdate& state, DebugMainBar* bar) {
  if (state.visible == 0 || state.cursor < 0) return false;
  float left = kDebugMainRowsX, right = 0.0f, first = kDebugMainRowsY;
  int32_t rows = 0;
  switch (state.panel) {
    case DebugMainPanel::kMain:
      right = 1060.0f;  // the longest label's width from x 660, as the extra panel's bar
      rows = kDebugMainRowCount;
      break;
    case DebugMainPanel::kChapter:
      right = 960.0f;
      first = kDebugChapterListY;
      rows = state.chapter_count < kDebugMaxChapters ? state.chapter_count : kDebugMaxChapters;
      break;
    case DebugMainPanel::kChapterWindow:
      right = 1160.0f;
      rows = state.window_row_count;
      break;
    case DebugMainPanel::kOption:
      left = 360.0f;
      right = 1560.0f;
      first = kDebugOptionRowsY;
      rows = kDebugOptionRowCount;
      break;
    case DebugMainPanel::kExtra:
      right = 1060.0f;
      first = kDebugExtraRowsY;
      rows = kDebugExtraRowCount;
      break;
    case DebugMainPanel::kScore:
    case DebugMainPanel::kMessage:
    case DebugMainPanel::kCount:
      return false;
  }
  if (state.cursor >= rows) return false;
  const float line = Row(first, state.cursor);
  *bar = DebugMainBar{left, line - kBarAbove, right, line + kBarBelow};
  return true;
}

void DebugMainPanelTask::PrePhase3() {
  if (visible == 0) return;
  DebugMainBar bar{};
  if (DebugMainPanelBar(state_, &bar)) {
    FrontTextLayer layer;
    if (layer.Begin()) {
      layer.FillRect(bar.left, bar.top, bar.right, bar.bottom, kDebugMainRed);
      layer.End();
    }
  }
  CheckerPanel::PrePhase3();
}

const char* DebugMainPanelTask::NameOf(DebugMainPanel panel) {
  const int32_t i = static_cast<int32_t>(panel);
  return i >= 0 && i < int32_t(DebugMainPanel::kCount) ? kPanelNames[i] : "";
}

DebugMainPanelTask::DebugMainPanelTask(KtTask* parent, DebugMainPanel panel) : CheckerPanel(parent, NameOf(panel)) {
  state_.panel = panel;
}

void DebugMainPanelTask::Apply(const DebugMainPanelUpdate& update) {
  state_ = update;
  visible = update.visible;
  state_.se = nullptr;
  if (update.apply_volumes == 0 && update.se == nullptr) return;
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (sound == nullptr) return;
  // The option values are levels 0-10; the master volumes 0.0-1.0.
  if ((update.apply_volumes & DebugMainPanelUpdate::kBgm) != 0)
    sound->SetBgmMasterVolume(float(update.volumes[0]) / 10.0f);
  if ((update.apply_volumes & DebugMainPanelUpdate::kSe) != 0) {
    sound->SetJingleMasterVolume(float(update.volumes[1]) / 10.0f);
    sound->SetSeMasterVolume(float(update.volumes[1]) / 10.0f);
  }
  if ((update.apply_volumes & DebugMainPanelUpdate::kVoice) != 0)
    sound->SetVoiceMasterVolume(float(update.volumes[2]) / 10.0f);
  if (update.se != nullptr) sound->PlaySe(update.se, 1.0f);
}
