#include "debug_menus/se_checker_panels.h"

#include "debug_menus/se_checker_table.h"
#include "media/game_sound_manager.h"

namespace {

struct ValueLabel {
  int32_t value;
  float x;
  const char16_t* label;
};

constexpr ValueLabel kTypeBanks[] = {{0, 510, u"なし"},     {1, 630, u"ＡＤＶ"}, {2, 790, u"裁判"},
                                     {3, 910, u"あいのり"}, {4, 1110, u"ＲＳＣ"}, {5, 1270, u"ミニゲーム"}};
constexpr ValueLabel kChapterBanks[] = {{-1, 510, u"なし"}, {0, 630, u"プロローグ"}, {1, 870, u"１章"},
                                        {2, 990, u"２章"},  {3, 1110, u"３章"},      {4, 1230, u"４章"},
                                        {5, 1350, u"５章"}, {6, 1470, u"６章"},      {7, 1590, u"エピローグ"}};
constexpr const char16_t* kRowLabels[] = {u"タイプバンク", u"章別バンク", u"チェック開始", u"終了"};

constexpr const char16_t* kListHelp[] = {u"↑↓：選択", u"Ｌ＋↑↓：１００個送り", u"Ｒ＋↑↓：１０個送り",
                                         u"○：再生",   u"△：停止",               u"□：全停止",
                                         u"×：終了"};

template <size_t N>
void AddValues(std::vector<CheckerLine>* lines, const ValueLabel (&values)[N], float y, int32_t current, int32_t none,
               int32_t ready) {
  for (const ValueLabel& value : values) {
    CheckerLine line;
    line.x = value.x;
    line.y = y;
    line.wide = value.label;
    if (value.value == current) line.color = ready != 0 || current == none ? kCheckerMagenta : kCheckerCyan;
    lines->push_back(line);
  }
}

}  // namespace

void SeCheckerBankTask::_AddLines(std::vector<CheckerLine>* lines) const {
  for (int32_t row = 0; row < kRowCount; ++row) {
    CheckerLine line;
    line.x = 210.0f;
    line.y = 340.0f + 60.0f * static_cast<float>(row);
    line.color = row == cursor ? kCheckerWhite : kCheckerGrey;
    line.wide = kRowLabels[row];
    lines->push_back(line);
  }
  AddValues(lines, kTypeBanks, 340.0f, typeBank, 0, typeReady);
  AddValues(lines, kChapterBanks, 400.0f, chapterBank, -1, chapterReady);
}

void SeCheckerSoundTask::Build() {
  GameSoundManager* sound = GameSoundManager::GetInstance();
  int32_t listed = 0;
  const int32_t rowCount = table_ != nullptr ? table_->GetCount() : 0;
  for (int32_t row = 0; row < rowCount && listed < kMaxCues; ++row) {
    const char* name = table_->GetName(row);
    if (!sound->IsSeCueLoaded(name)) continue;
    names[listed] = name;
    rows[listed] = row;
    loopMarks[listed] = 0;
    ++listed;
  }
  count.store(listed);
  list = CheckerListCursor{};
  visible = 1;
  pitchRatio = 1.0f;
  builds.fetch_add(1);
}

void SeCheckerSoundTask::_AddLines(std::vector<CheckerLine>* lines) const {
  AddCheckerListRows(lines, list.top, list.cursor, count.load(), [this](int32_t i) { return names[i]; },
                     [this, lines](int32_t i, CheckerLine line) {
                       line.x = 860.0f;
                       line.narrow = table_->GetNarrowDescription(rows[i]);
                       line.wide = table_->GetWideDescription(rows[i]);
                       if (line.narrow != nullptr || line.wide != nullptr) lines->push_back(line);
                       if (loopMarks[i] != 0) {
                         line.x = 1560.0f;
                         line.narrow = nullptr;
                         line.wide = u"←ループだった";
                         lines->push_back(line);
                       }
                     });
  for (size_t i = 0; i < sizeof kListHelp / sizeof kListHelp[0]; ++i) {
    CheckerLine line;
    line.x = 360.0f;
    line.y = 680.0f + 40.0f * static_cast<float>(i);
    line.wide = kListHelp[i];
    lines->push_back(line);
  }
}
