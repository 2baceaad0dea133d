#pragma once
// Progress of the save image: where the story stands (chapter, save point,
// player character, worn costume, each kept as a data-table save number), the
// level with its experience curve, the skill capacity, the friendship points,
// the play time and whether a story is in progress. SaveData inherits these
// accessors (SaveData::AddExperience).
#include <cstdint>

struct SaveProgress {
  static constexpr int32_t kMaxExperience = 168500;
  static constexpr uint16_t kMaxSkillCapacity = 99;
  static constexpr uint16_t kMaxFriendshipPoints = 999;
  // What GetNextLevelExperience answers when no row has the next level.
  static constexpr int32_t kNoNextLevel = 99999;

  // Setters store the save number of the label's row; label getters answer
  // the label of the first row with the stored number, or null.
  static void SetChapter(const char* label);  // ChapterTable
  static const char* GetChapterLabel();
  static void SetSavePoint(const char* label);  // SaveSceneTable
  static const char* GetSavePointLabel();
  static void SetPlayerChara(const char* label);  // PersonTable
  static const char* GetPlayerCharaLabel();
  static void SetCostume(const char* label);  // KisekaeTable: the worn costume
  static const char* GetCostumeLabel();

  static uint16_t GetLevel();
  static int32_t GetExperience();
  // Experience up to 168500, then the level rule: the LevelTable row with the
  // largest required experience not above it (the later of equal ones, the
  // first row when none qualifies) gives the level; a higher level is stored
  // and becomes the skill capacity (at most 99). Never lowers the level.
  // AddExperience requests the level-99 achievement when it rises from 98.
  static void AddExperience(uint32_t n);
  static void SetExperience(uint32_t n);
  // The experience of the LevelTable row of level + 1; 99999 when none.
  static int32_t GetNextLevelExperience();

  // The limit of the summed costs of the equipped skills; 16-bit, at most 99.
  static uint16_t GetSkillCapacity();
  static void AddSkillCapacity(int32_t n);
  static void SetSkillCapacity(int32_t n);

  // The skill shop's currency; 16-bit, at most 999. Sub has no floor: the
  // shop compares before it sells.
  static uint16_t GetFriendshipPoints();
  static void AddFriendshipPoints(int32_t n);
  static void SetFriendshipPoints(int32_t n);
  static void SubFriendshipPoints(int32_t n);

  // Stored play time plus the 1/60 s ticks since the play-time stamp; the
  // image is not changed.
  static uint64_t GetPlayTimeTicks();
  // 1 when the script name of story-script state 0 (1 for Alt) names a ".wrd".
  static int32_t HasStoryInProgress();
  static int32_t HasStoryInProgressAlt();
};
