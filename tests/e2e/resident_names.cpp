// Prints the names the game asks the resident data for, one a line, so that the
// data tests compare a data build with the game's own lists:
//   package NAME   the resident packages GameResidentManager requests (US English)
//   table FILE     the tables it loads by a fixed name (the casino difficulty
//                  tables are named by the rows of Casino.dat instead)
//   text FILE      the 50 text tables of the language package
#include <cstdio>

#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/resident_table_set.h"
#include "tables/stx_table.h"

int main() {
  std::printf("package %s\n", GameResidentManager::kCommonPackage);
  std::printf("package ");
  std::printf(GameResidentManager::kLanguagePackageFormat, GameResidentManager::GetLanguageCode(kResidentLanguageEnglish));
  std::printf("\n");
  ResidentTableSet set;
  TableClass* tables[ResidentTableSet::kTableCount];
  set.GetAll(tables);
  for (TableClass* table : tables) {
    if (table->GetInfo().file_name != nullptr) std::printf("table %s\n", table->GetInfo().file_name);
  }
  for (int32_t k = 0; k < ResultRankTable::kCount; ++k) std::printf("table ResultRankChapter%d.dat\n", k + 1);
  for (int32_t i = 0; i < kStxTableCount; ++i) std::printf("text %s\n", GetStxTableFileName(i));
  return 0;
}
