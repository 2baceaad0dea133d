#pragma once
// The 46 resident tables as the manager holds them.
#include <cstdint>

#include "tables/casino_tables.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"
#include "tables/handbook_tables.h"
#include "tables/help_tables.h"
#include "tables/map_tables.h"
#include "tables/trial_tables.h"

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
