#include "debug_menus/debug_title_menu_lists.h"

namespace {

constexpr DebugMenuEntry kTopMenu[kDebugTopMaxEntries] = {
    {u"デバッグ用メニュー", kDebugTopMainMenu}, {u"デバッグ用ロード", kDebugTopLoad},
    {u"スクリプト確認", kDebugTopScript},       {u"ミニゲーム確認", kDebugTopMinigame},
    {u"製品版確認", kDebugTopProduct},
};

constexpr DebugListRow kBrainDriveRows[] = {
    {u"ブレインstage000", 0, "stage000"}, {u"ブレインstage001", 1, "stage001"}, {u"ブレインstage002", 2, "stage002"},
    {u"ブレインstage003", 3, "stage003"}, {u"ブレインstage004", 4, "stage004"}, {u"ブレインstage005", 5, "stage005"},
    {u"ブレインstage006", 6, "stage006"}, {u"ブレインstage007", 7, "stage007"}, {u"ブレインstage008", 8, "stage008"},
};

constexpr DebugListRow kAnagramRows[] = {
    {u"アナグラムstage000", 0, "stage000"},   {u"アナグラムstage001", 1, "stage001"},
    {u"アナグラムstage002", 2, "stage002"},   {u"アナグラムstage003", 3, "stage003"},
    {u"アナグラムstage004", 4, "stage004"},   {u"アナグラムstage005", 5, "stage005"},
    {u"アナグラムstage006", 6, "stage006"},   {u"アナグラムstage007", 7, "stage007"},
    {u"アナグラムstage008", 8, "stage008"},   {u"アナグラムstage009", 9, "stage009"},
    {u"アナグラムstage010", 10, "stage010"},  {u"アナグラムstage011", 11, "stage011"},
    {u"アナグラムstage012", 12, "stage012"},  {u"パブ用アナグラム", 13, "stage999"},
};

constexpr DebugListRow kImaginationRows[] = {
    {u"発掘stage000", 0, "stage000"}, {u"発掘stage001", 1, "stage001"}, {u"発掘stage002", 2, "stage002"},
    {u"発掘stage003", 3, "stage003"}, {u"発掘stage004", 4, "stage004"}, {u"発掘stage005", 5, "stage005"},
    {u"発掘stage006", 6, "stage006"}, {u"発掘stage007", 7, "stage007"}, {u"発掘stage008", 8, "stage008"},
    {u"発掘stage009", 9, "stage009"},
};

constexpr DebugListRow kCasinoRows[] = {
    {u"換金所", kDebugCasinoPayout, nullptr},
    {u"景品交換所", kDebugCasinoPrizeExchange, nullptr},
    {u"ＳＡＲＮ　ＲＵＮ", kDebugCasinoSarnRun, nullptr},
    {u"ＳＡＫＥ　ＮＯ　ＴＵＫＡＭＩＤＯＲＩ", kDebugCasinoSalmonGrab, nullptr},
    {u"お宝発見！モノリス", kDebugCasinoMonolith, nullptr},
    {u"スロットマシン（reel00）", 5, "reel00"},
    {u"スロットマシン（reel01）", 6, "reel01"},
    {u"スロットマシン（reel02）", 7, "reel02"},
    {u"スロットマシン（reel10あいのり）", 8, "reel10"},
};

template <typename T, int32_t N>
constexpr int32_t CountOf(const T (&)[N]) {
  return N;
}

}  // namespace

const DebugMenuEntry kDebugMinigameMenu[kDebugMinigameCount] = {
    {u"ブレインドライブ", 0}, {u"閃きアナグラムVer3.0", 1}, {u"発掘イマジネーション", 2}, {u"脱出ゲーム", 3},
    {u"理論武装", 4},         {u"カジノ", 5},               {u"６章金庫", 6},
};

const char16_t* const kDebugMinigameSkipLabels[2] = {u"ミニゲームスキップ OFF", u"ミニゲームスキップ ON"};

const DebugMenuEntry kDebugProductMenu[kDebugProductCount] = {
    {u"製品版タイトルへ", 0},
    {u"製品版メインメニューへ(全開放)", 1},
    {u"製品版ロゴから開始", 2},
};

// The stage number and the opponent met there.
const DebugMenuEntry kDebugTheoryStageMenu[kDebugTheoryStageCount] = {
    {u"1: オスケル", 0}, {u"2: ヴィルナ", 1}, {u"3: タムス", 2}, {u"4: ペルドラ", 3}, {u"5: ルヴィク", 4}, {u"6: ソニエ", 5},
};

int32_t DebugTitleTopEntries(int32_t level, const DebugMenuEntry* entries[kDebugTopMaxEntries]) {
  static constexpr int32_t kLevel1[] = {kDebugTopScript, kDebugTopMinigame, kDebugTopProduct};
  static constexpr int32_t kAll[] = {0, 1, 2, 3, 4};
  static constexpr int32_t kOther[] = {kDebugTopMainMenu, kDebugTopLoad};
  const int32_t* kinds = kOther;
  int32_t count = CountOf(kOther);
  if (level == 1) {
    kinds = kLevel1;
    count = CountOf(kLevel1);
  } else if (level == 999) {
    kinds = kAll;
    count = CountOf(kAll);
  }
  for (int32_t i = 0; i < count; ++i) entries[i] = &kTopMenu[kinds[i]];
  return count;
}

DebugListTable DebugTitleList(int32_t list) {
  switch (list) {
    case kDebugListBrainDrive:
      return {kBrainDriveRows, CountOf(kBrainDriveRows)};
    case kDebugListAnagram:
      return {kAnagramRows, CountOf(kAnagramRows)};
    case kDebugListImagination:
      return {kImaginationRows, CountOf(kImaginationRows)};
    case kDebugListCasino:
      return {kCasinoRows, CountOf(kCasinoRows)};
    default:
      return {nullptr, 0};
  }
}

DebugPanelGeometry DebugPanelGeometryOf(DebugTitlePanel panel, int32_t rows) {
  const float half = 30.0f * float(rows);
  switch (panel) {
    case DebugTitlePanel::kTop:
      return {780.0f - half, 740.0f - half, 780.0f + half};
    case DebugTitlePanel::kMinigame:
      return {560.0f, 520.0f, 980.0f};
    case DebugTitlePanel::kProduct:
      return {680.0f, 640.0f, 860.0f};
    case DebugTitlePanel::kTheoryStage:
      return {680.0f, 640.0f, 1040.0f};
    case DebugTitlePanel::kList:
      return {620.0f - half, 580.0f - half, 620.0f + half};
    case DebugTitlePanel::kTitle:
    case DebugTitlePanel::kCount:
      break;
  }
  return {0.0f, 0.0f, 0.0f};
}
