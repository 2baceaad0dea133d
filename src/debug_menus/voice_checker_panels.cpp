#include "debug_menus/voice_checker_panels.h"

#include "media/game_sound_manager.h"

namespace {

struct Help {
  float x;
  float y;
  const char16_t* text;
};

constexpr Help kGroupHelp[] = {{360, 680, u"↑↓：選択"},
                               {360, 720, u"Ｒ＋↑↓：１０個送り"},
                               {360, 760, u"Ｌ＋↑↓：１００個送り"},
                               {360, 800, u"○：一覧"},
                               {360, 840, u"×：終了"}};
constexpr Help kVoiceHelp[] = {{360, 680, u"↑↓：選択"},
                               {360, 720, u"Ｒ＋↑↓：１０個送り"},
                               {360, 760, u"Ｌ＋↑↓：１００個送り"},
                               {360, 800, u"○：再生"},
                               {360, 840, u"△：停止"},
                               {360, 880, u"□：プリロード"},
                               {360, 920, u"×：終了"},
                               {760, 760, u"start：ポーズ"},
                               {760, 800, u"select：ポーズ解除"},
                               {760, 840, u"右スティック→：高速"},
                               {760, 880, u"右スティック←：低速"},
                               {760, 920, u"左スティック↓↑：等速"}};

template <size_t N>
void AddHelp(std::vector<CheckerLine>* lines, const Help (&help)[N]) {
  for (const Help& h : help) {
    CheckerLine line;
    line.x = h.x;
    line.y = h.y;
    line.wide = h.text;
    lines->push_back(line);
  }
}

}  // namespace

void VoiceCheckerNameTask::_AddLines(std::vector<CheckerLine>* lines) const {
  AddCheckerListRows(
      lines, list.top, list.cursor, rows != nullptr ? rowCount : 0,
      [this](int32_t i) { return rows[i].count > 0 ? rows[i].names[0] : nullptr; }, [](int32_t, CheckerLine) {});
  AddHelp(lines, kGroupHelp);
}

void VoiceCheckerVoiceTask::_AddLines(std::vector<CheckerLine>* lines) const {
  AddCheckerListRows(
      lines, list.top, list.cursor, rows != nullptr ? rowCount : 0, [this](int32_t i) { return rows[i]; },
      [](int32_t, CheckerLine) {});
  AddHelp(lines, kVoiceHelp);
  GameSoundManager::GetInstance()->DrawPlayerStatus(status_, static_cast<int32_t>(sizeof status_));
  CheckerLine line;
  line.x = 1360.0f;
  line.y = 240.0f;
  line.narrow = status_;
  lines->push_back(line);
}
