#include "tables/resident_table_set.h"

void ResidentTableSet::GetSingles(TableClass* (&out)[kSingleCount]) {
  TableClass* const singles[kSingleCount] = {
      &chapter,
      &save_scene,
      &kotodama,
      &techou,
      &skill,
      &position,
      &person,
      &map,
      &grand_map,
      &level,
      &kousoku,
      &item,
      &friendship,
      &facility,
      &city_status,
      &sound_gallery,
      &movie_gallery,
      &shinmitsu_event,
      &kisekae,
      &casino,
      &techou_map,
      &vodeza_date,
      &help,
      &help_button,
      &help_button_win,
      &mode,
      &mode_chapter,
      &event_gallery,
      &artwork,
      &result,
      &vote,
      &tutorial,
      &tutorial_button,
      &tutorial_button_win,
      &tutorial_graphics,
      &back_log_cosplay,
  };
  for (int32_t i = 0; i < kSingleCount; ++i) out[i] = singles[i];
}

void ResidentTableSet::GetAll(TableClass* (&out)[kTableCount]) {
  TableClass* singles[kSingleCount];
  GetSingles(singles);
  int32_t n = 0;
  for (int32_t i = 0; i < kSingleCount; ++i) {
    out[n++] = singles[i];
    if (i == 19) {
      for (CasinoDifficultyTable& table : casino_difficulty) out[n++] = &table;
    } else if (i == 29) {
      for (ResultRankTable& table : result_rank) out[n++] = &table;
    }
  }
}
