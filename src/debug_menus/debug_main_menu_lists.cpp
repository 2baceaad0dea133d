#include "debug_menus/debug_main_menu_lists.h"

#include "shell/mode_dispatcher.h"

namespace {

using A = DebugMainAction;
using S = DebugOptionShape;

}  // namespace

// Row 0's label follows the test play (DebugMainStoryLabel).
const DebugMainRow kDebugMainRows[kDebugMainRowCount] = {
    {u"ハジメカラ", A::kStory, kGameModeStory, 1},
    {u"チャプターセレクト", A::kChapters, 0, 0},
    {u"サクセスモード", A::kMode, kGameModeSuccess, 4},
    {u"ＲＰＧモード", A::kMode, kGameModeRpg, 4},
    {u"あいのりモード", A::kMode, kGameModeVodeza, 3},
    {u"ノベル（工事中）", A::kMode, kGameModeNovel, 1},
    {u"オプション（工事中）", A::kOptions, 0, 0},
    {u"ＥＸＴＲＡ", A::kExtra, 0, 0},
};

const DebugMainRow kDebugExtraRows[kDebugExtraRowCount] = {
    {u"イベントギャラリー（工事中）", A::kMode, kGameModeEventGallery, 0},
    {u"ムービーギャラリー（工事中）", A::kMode, kGameModeMovieGallery, 0},
    {u"アートワークギャラリー（工事中）", A::kMode, kGameModeArtWorkGallery, 0},
    {u"サウンドギャラリー（工事中）", A::kMode, kGameModeSoundGallery, 0},
    {u"ツイルボックス", A::kPrizeMachine, 0, 0},
    {u"自動販売機（工事中）", A::kNothing, 0, 0},
    {u"カジノ", A::kCasinoScript, 0, 0},
    {u"シンミツイベント（工事中）", A::kMode, kGameModeShinmitsuEvent, 0},
    {u"ＳＥチェッカー", A::kMode, kGameModeSeChecker, 0},
    {u"ボイスチェッカー", A::kMode, kGameModeVoiceChecker, 0},
};

const char16_t* DebugMainStoryLabel(int32_t has_continue) {
  return has_continue != 0 ? u"ツヅキカラ" : u"ハジメカラ";
}

const char16_t* const kDebugChapterKindLabels[kDebugChapterKindCount] = {
    u"チャプターの最初から始める",
    u"非日常編から始める",
    u"学級裁判から始める",
    u"学級裁判の最高成績を確認する",
};

int32_t DebugChapterWindowKinds(const DebugChapter& chapter, int32_t kinds[kDebugChapterKindCount]) {
  int32_t count = 0;
  kinds[count++] = kDebugChapterStart;
  if (chapter.scripts[kDebugChapterAbnormal] != nullptr) kinds[count++] = kDebugChapterAbnormal;
  if (chapter.scripts[kDebugChapterTrial] != nullptr) kinds[count++] = kDebugChapterTrial;
  if (chapter.has_score) kinds[count++] = kDebugChapterScore;
  return count;
}

const DebugOptionRow kDebugOptionRows[kDebugOptionRowCount] = {
    {"bgmvol", u"ＢＧＭ音量", S::kLevel, 1, 10, {}, {}, {}},
    {"sevol", u"ＳＥ音量", S::kLevel, 1, 10, {}, {}, {}},
    {"voicevol", u"ボイス音量", S::kLevel, 1, 10, {}, {}, {}},
    {"textspd", u"文字表示速度", S::kLevel, 1, 10, {}, {}, {}},
    {"targetspd", u"照準移動速度", S::kSpeed, 1, 5, {}, {}, {}},
    {"shakesw", u"移動時の画面揺れ", S::kTwoWay, 0, 1, {u"あり", u"なし"}, {1, 0}, {1060.0f, 1260.0f}},
    {"updownsw", u"視線の上下操作", S::kTwoWay, 0, 1, {u"通常", u"反転"}, {0, 1}, {1060.0f, 1260.0f}},
    {"slidesw", u"移動操作", S::kTwoWay, 0, 1, {u"Briselvekto", u"ＦＰＳ"}, {0, 1}, {1020.0f, 1220.0f}},
    {"optionreset", u"初期設定に戻す", S::kReset, 0, 0, {}, {}, {}},
};
