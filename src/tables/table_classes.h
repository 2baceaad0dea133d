#pragma once
// The resident table set: one class per ".dat" file of the common resident
// package, each with its column list (table_classes.cpp) and the typed
// accessors of its rows. GameResidentManager owns one instance of each (an
// array of 4 casino difficulty tables and of 6 result-rank tables: 46 tables)
// and loads them all at once.
//
// Game code reaches the manager's instance through the class: FindRow (label)
// and FirstRow give a DataTableRow, and the accessors read from it. An
// accessor on a null row, or on a column the file lacks, gives 0 / null.
// Text accessors read a text id and look it up in the global text-table set
// (null before it exists).
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class GameResidentManager;

// The manager's instance of the class, and its rows by label and from the top.
#define Q7_RESIDENT_TABLE_ENTRY_POINTS(Class)      \
 public:                                           \
  Class();                                         \
  static const TableClassInfo kInfo;               \
  static Class* Get(GameResidentManager* manager); \
  static DataTableRow FindRow(const char* label);  \
  static DataTableRow FirstRow();                  \
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }

// Column names that carry names of the sample game's cast (its protagonist's
// family name, its mascot and the sixteen members of the vote): they must
// match its data files.
inline constexpr const char* kPersonGainedInfoExtraColumns[2] = {"獲得情報１（ヴェスカ）", "獲得情報２（ヴェスカ）"};
inline constexpr const char* kResultMedalColumn = "クオラメダル算出値";
inline constexpr const char* kVoteMemberColumns[16] = {
    "ヴェスカ・ノリム", "タルヴィ・オセン", "クエロ・ミナシュ", "ドラヴェ・ユスタ",
    "ペルノ・ザキエ",   "オルメ・ティセン", "ソヴィラ・ケム",   "ハルゼ・ムイラ",
    "リュスカ・ベノ",   "ゼンバ・クォル",   "ミラヴォ・テシャ", "ナスコ・ヴィレ",
    "フェロダ・ヌク",   "エルヴァ・ソンネ", "グリモ・タヴィ",   "ウェスタ・ロミュ",
};

class ChapterTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ChapterTable)
  static const char16_t* GetDisplayName(const DataTableRow& row) { return row.GetWideString(1); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  static const char16_t* GetSaveSubtitle(const DataTableRow& row) { return row.GetText(3, 23); }
  static const char* GetStartScript(const DataTableRow& row) { return row.GetString(4); }
  static const char* GetAbnormalDaysScript(const DataTableRow& row) { return row.GetString(5); }
  static bool HasAbnormalDaysScript(const DataTableRow& row) { return row.IsNonEmpty(5); }
  static const char* GetClassTrialScript(const DataTableRow& row) { return row.GetString(6); }
  static bool HasClassTrialScript(const DataTableRow& row) { return row.IsNonEmpty(6); }
  static const char* GetFreeTimeScript(const DataTableRow& row) { return row.GetString(7); }
  // "スコア画面" is exactly "有り".
  static bool HasScoreScreen(const DataTableRow& row);
};

class SaveSceneTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SaveSceneTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetSaveSubtitle(const DataTableRow& row) { return row.GetText(2, 23); }
};

class KotodamaTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KotodamaTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char* GetChapter(const DataTableRow& row) { return row.GetString(2); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(3, 4); }
  static const char16_t* GetLieName(const DataTableRow& row) { return row.GetText(4, 5); }
  static const char16_t* GetDescription1(const DataTableRow& row) { return row.GetText(5, 6); }
  static const char16_t* GetDescription2(const DataTableRow& row) { return row.GetText(6, 7); }
  static const char16_t* GetDescription3(const DataTableRow& row) { return row.GetText(7, 8); }
  // 0 "画像１", 1 "画像２", anything else "画像３".
  static const char* GetImageName(const DataTableRow& row, int32_t i);
};

class TechouTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TechouTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetHelpText(const DataTableRow& row) { return row.GetText(2, 15); }
  static const char16_t* GetUnselectableText(const DataTableRow& row) { return row.GetText(3, 15); }
  static int16_t GetPositionX(const DataTableRow& row) { return row.GetS16(4); }
  static int16_t GetPositionY(const DataTableRow& row) { return row.GetS16(5); }
};

class SkillTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SkillTable)
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(1, 13); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetPurchaseCost(const DataTableRow& row) { return row.GetU16(3); }
  static uint32_t GetExchangeCost(const DataTableRow& row) { return row.GetU32(4); }
  static uint16_t GetEquipSlots(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetDebateType(const DataTableRow& row) { return row.GetU16(6); }
  static int16_t GetEquipGroup(const DataTableRow& row) { return row.GetS16(7); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(8, 14); }
  static int16_t GetDelta(const DataTableRow& row) { return row.GetS16(10); }
};

class PositionTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(PositionTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetDisplayName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char* GetMap(const DataTableRow& row) { return row.GetString(3); }
  static float GetX(const DataTableRow& row) { return row.GetF32(4); }
  static float GetY(const DataTableRow& row) { return row.GetF32(5); }
  static const char* GetSelectLink(const DataTableRow& row) { return row.GetString(6); }
};

class PersonTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(PersonTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetHeight(const DataTableRow& row) { return row.GetText(3, 19); }
  static const char16_t* GetWeight(const DataTableRow& row) { return row.GetText(4, 19); }
  static const char16_t* GetChest(const DataTableRow& row) { return row.GetText(5, 19); }
  static const char16_t* GetBloodType(const DataTableRow& row) { return row.GetText(6, 19); }
  static const char16_t* GetBirthday(const DataTableRow& row) { return row.GetText(7, 19); }
  static const char16_t* GetLikes(const DataTableRow& row) { return row.GetText(8, 19); }
  static const char16_t* GetDislikes(const DataTableRow& row) { return row.GetText(9, 19); }
  static const char16_t* GetNote1(const DataTableRow& row) { return row.GetText(10, 21); }
  static const char16_t* GetNote2(const DataTableRow& row) { return row.GetText(11, 21); }
  static const char* GetGainedSkill(const DataTableRow& row) { return row.GetString(12); }
  // i = 0..4: "獲得情報１" .. "獲得情報５"; other i: null.
  static const char16_t* GetGainedInfo(const DataTableRow& row, int32_t i);
  // i = 0, 1: the protagonist's own two gained-information columns; other i: null.
  static const char16_t* GetGainedInfoExtra(const DataTableRow& row, int32_t i);
  static bool ShowsBackLogFace(const DataTableRow& row) { return row.GetFlag(20); }
};

class MapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(MapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetAreaName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetMapName(const DataTableRow& row) { return row.GetWideString(3); }
  static const char* GetType(const DataTableRow& row) { return row.GetString(4); }
};

class GrandMapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(GrandMapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
};

// No label column: first-row access and the experience search only.
class LevelTable : public TableClass {
 public:
  LevelTable();
  static const TableClassInfo kInfo;
  static LevelTable* Get(GameResidentManager* manager);
  static DataTableRow FirstRow();
  // The row with the largest "経験値" not above `value` (the last of equal
  // ones); the first row when none qualifies; a null row for an empty table.
  static DataTableRow FindByExperience(uint32_t value);
  static uint32_t GetLevel(const DataTableRow& row) { return row.GetU32(0); }
  static uint32_t GetExperience(const DataTableRow& row) { return row.GetU32(1); }
  static uint16_t GetSpeech(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetConcentration(const DataTableRow& row) { return row.GetU16(3); }
};

class KousokuTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KousokuTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetPage(const DataTableRow& row) { return row.GetU16(2); }
  static const char16_t* GetText(const DataTableRow& row) { return row.GetText(3, 18); }
};

class ItemTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ItemTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 11); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(3, 12); }
  static uint32_t GetCasinoCoins(const DataTableRow& row) { return row.GetU32(4); }
  static bool IsYashiin(const DataTableRow& row) { return row.GetFlag(5); }
  static bool CanBeGiven(const DataTableRow& row) { return row.GetFlag(6); }
};

class FriendshipTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(FriendshipTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static uint32_t GetRequiredFriendship(const DataTableRow& row) { return row.GetU32(3); }
  // As LevelTable::FindByExperience, on "必要な親密度".
  static DataTableRow FindByFriendship(uint32_t value);
};

class FacilityTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(FacilityTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetWideString(3); }
  static uint32_t GetPrice(const DataTableRow& row) { return row.GetU32(4); }
  static uint16_t GetPriceZeros(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetLevel(const DataTableRow& row) { return row.GetU16(6); }
  static double GetEarnings(const DataTableRow& row) { return row.GetF64(7); }
  static double GetTouchMoney(const DataTableRow& row) { return row.GetF64(8); }
};

// Keyed by "段階名".
class CityStatusTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(CityStatusTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetMaxMoneyDigits(const DataTableRow& row) { return row.GetU16(2); }
  static uint16_t GetDigitShift(const DataTableRow& row) { return row.GetU16(3); }
  static const char* GetImage(const DataTableRow& row) { return row.GetString(4); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(5); }
};

class SoundGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(SoundGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 38); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(3); }
  static uint16_t GetLoopAtEnd(const DataTableRow& row) { return row.GetU16(4); }
};

class MovieGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(MovieGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 39); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetFileName(const DataTableRow& row) { return row.GetString(4); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(5); }
};

class ShinmitsuEventTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ShinmitsuEventTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 37); }
  static const char* GetCharacter(const DataTableRow& row) { return row.GetString(3); }
  static uint16_t GetTargetCharacter(const DataTableRow& row) { return row.GetU16(4); }
  static uint16_t GetMode(const DataTableRow& row) { return row.GetU16(5); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(6); }
  static const char* GetScriptFile(const DataTableRow& row) { return row.GetString(7); }
  static const char* GetStartLabel(const DataTableRow& row) { return row.GetString(8); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(9); }
  static uint16_t GetChapter(const DataTableRow& row) { return row.GetU16(10); }
};

class KisekaeTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(KisekaeTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 16); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(3, 17); }
  static uint32_t GetCasinoCoins(const DataTableRow& row) { return row.GetU32(4); }
  static const char* GetSelectVoice(const DataTableRow& row) { return row.GetString(5); }
  static const char* GetVolumeVoice(const DataTableRow& row) { return row.GetString(6); }
  static const char* GetBackgroundBase(const DataTableRow& row) { return row.GetString(7); }
  // The colour of "map", "kotodama", "present", "tsushinbo", "kousoku" or
  // "system" (exact names); 0xFFFFFF for any other name or null.
  static uint32_t GetScreenColor(const DataTableRow& row, const char* screen);
};

class CasinoTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(CasinoTable)
  // Also the number of the game's difficulty table.
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(2); }
  static const char* GetDifficultyFile(const DataTableRow& row) { return row.GetString(3); }
  // "normal" or "hard" (exact); 0 / null for anything else.
  static uint32_t GetUnlockScore(const DataTableRow& row, const char* difficulty);
  static const char16_t* GetUnlockText(const DataTableRow& row, const char* difficulty);
};

// Four tables, each named by a Casino row and stored at that row's "セーブNo".
// Its slots differ from list positions: "名前" is slot 1, "セーブNo" slot 2.
class CasinoDifficultyTable : public TableClass {
 public:
  static constexpr int32_t kCount = 4;
  CasinoDifficultyTable();
  static const TableClassInfo kInfo;
  // Element 0-3 of the manager's array; null outside.
  static CasinoDifficultyTable* GetTable(int32_t number);
  static CasinoDifficultyTable* GetTable(GameResidentManager* manager, int32_t number);
  // The table of the Casino row of `casinoLabel`, then its row by label / its
  // first row; a null row when the casino label is unknown.
  static DataTableRow FindRow(const char* casinoLabel, const char* label);
  static DataTableRow FirstRow(const char* casinoLabel);
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetWideString(1); }
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(2); }
  // Element i of "スコア" / "倍率"; 0 beyond the column's elements.
  static uint32_t GetScore(const DataTableRow& row, int32_t i);
  static float GetRate(const DataTableRow& row, int32_t i);
  // How many of "スコア" elements 1-9, in order, are not above `score`
  // (unsigned), stopping at the first that is: 0-9.
  static int32_t GetScoreLevel(const DataTableRow& row, uint32_t score);
};

class TechouMapTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TechouMapTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static int16_t GetArea(const DataTableRow& row) { return row.GetS16(2); }
  static const char16_t* GetMapName(const DataTableRow& row) { return row.GetText(3, 9); }
  static uint16_t GetMapX(const DataTableRow& row) { return row.GetU16(4); }
  static uint16_t GetMapY(const DataTableRow& row) { return row.GetU16(5); }
  static uint16_t GetAddedMap(const DataTableRow& row) { return row.GetU16(6); }
  static int16_t GetDisplayType(const DataTableRow& row) { return row.GetS16(7); }
  static int16_t GetDisplayOrder(const DataTableRow& row) { return row.GetS16(8); }
  static int16_t GetJumpMap(const DataTableRow& row) { return row.GetS16(9); }
  static int16_t GetJumpPosition(const DataTableRow& row) { return row.GetS16(10); }
  static int16_t GetParentJumpPosition(const DataTableRow& row) { return row.GetS16(11); }
};

class VodezaDateTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(VodezaDateTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static int16_t GetArea(const DataTableRow& row) { return row.GetS16(2); }
  static uint16_t GetMapId(const DataTableRow& row) { return row.GetU16(3); }
};

class HelpTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpTable)
  static const char16_t* GetMessage(const DataTableRow& row) { return row.GetText(2, 27); }
  // The same id in the help-mode names.
  static const char16_t* GetModeName(const DataTableRow& row) { return row.GetText(2, 25); }
  static const char16_t* GetMessageQwerty(const DataTableRow& row) { return row.GetText(3, 27); }
  static const char16_t* GetMessageAzerty(const DataTableRow& row) { return row.GetText(4, 27); }
  static const char* GetFirstButtonLabel(const DataTableRow& row) { return row.GetString(5); }
  static const char* GetTutorialLabel(const DataTableRow& row) { return row.GetString(6); }
  static bool HasTutorial(const DataTableRow& row) { return row.IsNonEmpty(6); }
};

// HelpButtonTable and HelpButtonWinTable share their columns.
class HelpButtonColumns : public TableClass {
 public:
  static int16_t GetNumber(const DataTableRow& row) { return row.GetS16(1); }
  static int16_t GetKeyKind(const DataTableRow& row) { return row.GetS16(2); }
  static int16_t GetButton1(const DataTableRow& row) { return row.GetS16(3); }
  static int16_t GetButton2(const DataTableRow& row) { return row.GetS16(4); }
  static const char16_t* GetMessage(const DataTableRow& row) { return row.GetText(5, 26); }

 protected:
  using TableClass::TableClass;
};

class HelpButtonTable : public HelpButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpButtonTable)
};

class HelpButtonWinTable : public HelpButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(HelpButtonWinTable)
};

class ModeTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ModeTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
};

class ModeChapterTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ModeChapterTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
};

class EventGalleryTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(EventGalleryTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 36); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetScriptFile(const DataTableRow& row) { return row.GetString(4); }
  static const char* GetStartLabel(const DataTableRow& row) { return row.GetString(5); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(6); }
  static uint16_t GetChapter(const DataTableRow& row) { return row.GetU16(7); }
};

class ArtworkTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ArtworkTable)
  static uint16_t GetSaveNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetName(const DataTableRow& row) { return row.GetText(2, 35); }
  static const char* GetThumbnail(const DataTableRow& row) { return row.GetString(3); }
  static const char* GetImage(const DataTableRow& row) { return row.GetString(4); }
  static uint16_t GetUnlockMedals(const DataTableRow& row) { return row.GetU16(5); }
};

class ResultTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(ResultTable)
  static uint16_t GetMedalValue(const DataTableRow& row) { return row.GetU16(1); }
  // Difficulty 0 "ヤサシイ", 1 "フツウ", anything else "イジワル".
  static float GetRankS(const DataTableRow& row, int32_t difficulty);
  static float GetRankA(const DataTableRow& row, int32_t difficulty);
  static uint32_t GetMisstatementPoints(const DataTableRow& row) { return row.GetU32(8); }
  static uint32_t GetRetryPoints(const DataTableRow& row) { return row.GetU32(9); }
};

// Six tables, element k from "ResultRankChapter<k+1>.dat".
class ResultRankTable : public TableClass {
 public:
  static constexpr int32_t kCount = 6;
  ResultRankTable();
  static const TableClassInfo kInfo;
  // Element 0-5 of the manager's array; null outside.
  static ResultRankTable* GetTable(int32_t number);
  static ResultRankTable* GetTable(GameResidentManager* manager, int32_t number);
  // The table of chapter "セーブNo" − 1 of the Chapter row of `chapterLabel`;
  // a null row when that label is unknown or its number is outside 1-6.
  static DataTableRow FindRow(const char* chapterLabel, const char* label);
  static DataTableRow FirstRow(const char* chapterLabel);
  static const char* GetLabel(const DataTableRow& row) { return row.GetString(0); }
  static uint16_t GetNo(const DataTableRow& row) { return row.GetU16(1); }
  static uint32_t GetExcellent(const DataTableRow& row) { return row.GetU32(2); }
  static uint32_t GetGood(const DataTableRow& row) { return row.GetU32(3); }
  static uint32_t GetFair(const DataTableRow& row) { return row.GetU32(4); }
  static uint32_t GetHiddenRoute(const DataTableRow& row) { return row.GetU32(5); }
};

class VoteTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(VoteTable)
  static uint16_t GetCulprit(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetTimeSeconds(const DataTableRow& row) { return row.GetU16(2); }
  // Member 1-15 reads slot member + 3; any other value slot 3.
  static uint16_t GetVotes(const DataTableRow& row, int32_t member);
  static uint16_t GetConfiscatedMedals(const DataTableRow& row) { return row.GetU16(19); }
};

class TutorialTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialTable)
  static uint16_t GetNumber(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetTitle(const DataTableRow& row) { return row.GetU16(2); }
  static const char* GetFirstButtonLabel(const DataTableRow& row) { return row.GetString(3); }
  // i = 1-4: "使用画像ラベル2" .. "使用画像ラベル5"; anything else "使用画像ラベル1".
  static const char* GetImageLabel(const DataTableRow& row, int32_t i);
  static bool SwapsDecideButton(const DataTableRow& row) { return row.GetFlag(9); }
};

// TutorialButtonTable and TutorialButtonWinTable share their columns.
class TutorialButtonColumns : public TableClass {
 public:
  static uint16_t GetAccessNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char16_t* GetText(const DataTableRow& row) { return row.GetText(2, 31); }

 protected:
  using TableClass::TableClass;
};

class TutorialButtonTable : public TutorialButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialButtonTable)
};

class TutorialButtonWinTable : public TutorialButtonColumns {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialButtonWinTable)
};

class TutorialGraphicsTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(TutorialGraphicsTable)
  static uint16_t GetAccessNo(const DataTableRow& row) { return row.GetU16(1); }
  static const char* GetFlashName(const DataTableRow& row) { return row.GetString(2); }
  static uint16_t GetTitle(const DataTableRow& row) { return row.GetU16(3); }
  static const char16_t* GetDescription(const DataTableRow& row) { return row.GetText(4, 33); }
  // i = 1-9: "詳細テキスト2" .. "詳細テキスト10"; anything else "詳細テキスト1".
  static const char16_t* GetDetailText(const DataTableRow& row, int32_t i);
};

class BackLogCosplayTable : public TableClass {
  Q7_RESIDENT_TABLE_ENTRY_POINTS(BackLogCosplayTable)
  static uint16_t GetExpression(const DataTableRow& row) { return row.GetU16(1); }
  static uint16_t GetCosplayTarget(const DataTableRow& row) { return row.GetU16(2); }
};

#undef Q7_RESIDENT_TABLE_ENTRY_POINTS

// The 46 tables of the manager, in the order they are declared, built and
// loaded (destroyed in reverse).
struct ResidentTableSet {
  static constexpr int32_t kSingleCount = 36;
  static constexpr int32_t kTableCount = kSingleCount + CasinoDifficultyTable::kCount + ResultRankTable::kCount;

  ChapterTable chapter;
  SaveSceneTable save_scene;
  KotodamaTable kotodama;
  TechouTable techou;
  SkillTable skill;
  PositionTable position;
  PersonTable person;
  MapTable map;
  GrandMapTable grand_map;
  LevelTable level;
  KousokuTable kousoku;
  ItemTable item;
  FriendshipTable friendship;
  FacilityTable facility;
  CityStatusTable city_status;
  SoundGalleryTable sound_gallery;
  MovieGalleryTable movie_gallery;
  ShinmitsuEventTable shinmitsu_event;
  KisekaeTable kisekae;
  CasinoTable casino;
  CasinoDifficultyTable casino_difficulty[CasinoDifficultyTable::kCount];
  TechouMapTable techou_map;
  VodezaDateTable vodeza_date;
  HelpTable help;
  HelpButtonTable help_button;
  HelpButtonWinTable help_button_win;
  ModeTable mode;
  ModeChapterTable mode_chapter;
  EventGalleryTable event_gallery;
  ArtworkTable artwork;
  ResultTable result;
  ResultRankTable result_rank[ResultRankTable::kCount];
  VoteTable vote;
  TutorialTable tutorial;
  TutorialButtonTable tutorial_button;
  TutorialButtonWinTable tutorial_button_win;
  TutorialGraphicsTable tutorial_graphics;
  BackLogCosplayTable back_log_cosplay;

  // The single tables in order: entries 0-19 come before the casino
  // difficulty tables, 20-29 before the result ranks, 30-35 after them.
  void GetSingles(TableClass* (&out)[kSingleCount]);
  // Every table, in the order above (singles, then the arrays where they stand).
  void GetAll(TableClass* (&out)[kTableCount]);
};
