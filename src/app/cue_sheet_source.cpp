#include "app/cue_sheet_source.h"

#include <cstring>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/game.h"
#include "media/game_sound_manager.h"
#include "media/sound_bank_table.h"
#include "platform/clock.h"
#include "tables/data_table_row.h"
#include "tables/game_resident_manager.h"

namespace {

// A package that neither loads nor fails within this long is given up on (a
// damaged archive must not hang the player).
constexpr double kPackageSeconds = 20.0;

std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// "x.acb" -> "x"
std::string WithoutExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot);
  return name;
}

// Loads `name` through the package manager, running frames; the index or null.
PackageIndex* LoadPackage(KtGame* game, const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || !FileExists(name)) return nullptr;
  if (!packages->IsLoaded(name) && !packages->Request(name, 0)) return nullptr;
  const uint64_t start = platform::SystemMicroseconds();
  while (!packages->IsLoaded(name) && !packages->IsFailed(name) && !game->IsFinished() &&
         static_cast<double>(platform::SystemMicroseconds() - start) / 1e6 < kPackageSeconds) {
    game->Frame();
  }
  return packages->IsLoaded(name) ? packages->Find(name) : nullptr;
}

bool Copy(const PackageIndex* index, const char* name, std::vector<unsigned char>* out) {
  const auto* data = static_cast<const unsigned char*>(index != nullptr ? index->GetData(name) : nullptr);
  const int32_t size = index != nullptr ? index->GetSize(name) : 0;
  if (data == nullptr || size <= 0) return false;
  out->assign(data, data + size);
  return true;
}

// The packages that hold the game's cue sheets, the common one first.
std::vector<std::string> SheetPackages(const PackageIndex* common) {
  std::vector<std::string> names = {GameResidentManager::kCommonPackage};
  for (int32_t language = 0; language < 2; ++language) {
    if (const char* voice = GameSoundManager::GetVoicePackageName(language)) names.push_back(voice);
  }
  std::vector<unsigned char> table_bytes;
  if (!Copy(common, SoundBankTable::kFileName, &table_bytes)) return names;
  SoundBankTable banks;
  if (!banks.Load(table_bytes.data(), table_bytes.size())) return names;
  for (DataTableRow row = DataTableRow::First(&banks); row; row.Next()) {
    const char* package = row.GetString(3);
    if (package == nullptr || *package == '\0') continue;
    bool known = false;
    for (const std::string& name : names) known = known || name == package;
    if (!known) names.push_back(package);
  }
  banks.Unload();
  return names;
}

}  // namespace

bool FindCueSheet(KtGame* game, const char* sheet, CueSheetSource* source, std::string* error) {
  *source = CueSheetSource{};
  const std::string beside = WithoutExtension(sheet) + ".awb";
  const std::string in_sound = "sound/" + WithoutExtension(BaseName(sheet)) + ".awb";
  if (FileExists(sheet)) {
    if (FileExists(beside.c_str())) source->wave_bank = beside;
    return true;
  }
  const PackageIndex* common = LoadPackage(game, GameResidentManager::kCommonPackage);
  Copy(common, GameSoundManager::kSettingsFile, &source->settings);
  const std::string name = BaseName(sheet);
  for (const std::string& package : SheetPackages(common)) {
    if (!Copy(LoadPackage(game, package.c_str()), name.c_str(), &source->data)) continue;
    source->package = package;
    if (FileExists(beside.c_str())) {
      source->wave_bank = beside;
    } else if (FileExists(in_sound.c_str())) {
      source->wave_bank = in_sound;
    }
    return true;
  }
  *error = std::string("no cue sheet ") + sheet + " in the data directory, its archives or the game's sound packages";
  return false;
}
