#include "tables/game_resident_manager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "tables/resident_services.h"
#include "kernel/log.h"

namespace {

GameResidentManager* g_instance = nullptr;

const char* const kLanguageCodes[kResidentLanguageCount] = {"OTHER", "JP", "US", "FR", "CN", "ZH", "KR"};

using ResidentName = GameResidentManager::ResidentName;

// Modes 1-5 (mode 5 with Japanese voices), then the minigames with English voices.
const ResidentName kModes[] = {
    {"game_resident/adv_resident.KTC", "ADVモード"},         {"game_resident/trial_resident.KTC", "裁判モード"},
    {"game_resident/vodeza_resident.KTC", "あいのりモード"}, {"game_resident/rsc_resident.KTC", "RSCモード"},
    {"game_resident/minigame_resident.KTC", "ミニゲーム"},
};
const ResidentName kMinigameEnglish = {"game_resident/minigame_resident_ENG.KTC", "ミニゲームＵＳ"};

// Chapters 0 (prologue) to 7 (epilogue).
const ResidentName kChapters[] = {
    {"game_resident/prologue_resident.KTC", "プロローグ固有"},
    {"game_resident/e01_resident.KTC", "第１章固有"},
    {"game_resident/e02_resident.KTC", "第２章固有"},
    {"game_resident/e03_resident.KTC", "第３章固有"},
    {"game_resident/e04_resident.KTC", "第４章固有"},
    {"game_resident/e05_resident.KTC", "第５章固有"},
    {"game_resident/e06_resident.KTC", "第６章固有"},
    {"game_resident/epilogue_resident.KTC", "エピローグ固有"},
};

const ResidentName* ModeName(int32_t mode, int32_t voiceLanguage) {
  if (mode < GameResidentManager::kModeAdventure || mode > GameResidentManager::kModeMinigame) return nullptr;
  if (mode == GameResidentManager::kModeMinigame && voiceLanguage == kResidentVoiceEnglish) return &kMinigameEnglish;
  return &kModes[mode - 1];
}

const ResidentName* ChapterName(int32_t chapter) {
  if (chapter < GameResidentManager::kChapterPrologue || chapter > GameResidentManager::kChapterEpilogue)
    return nullptr;
  return &kChapters[chapter];
}

// The package will never load: it failed, or it has no live request.
bool CannotLoad(PackageManager* packages, const char* name) {
  return packages->IsFailed(name) || !packages->IsRequested(name);
}

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Copies a name into a fixed buffer, always terminated.
void CopyName(char (&to)[GameResidentManager::kNameCapacity], const char* from) {
  std::snprintf(to, sizeof to, "%s", from != nullptr ? from : "");
}

}  // namespace

// ---------------------------------------------------------------------------
// Singleton

GameResidentManager::GameResidentManager() = default;
GameResidentManager::~GameResidentManager() = default;

GameResidentManager* GameResidentManager::Create() {
  if (g_instance == nullptr) {
    g_instance = new (std::nothrow) GameResidentManager;
    if (g_instance == nullptr) KtLog(KtLogLevel::kError, "GameResidentManager: no memory for the manager");
  }
  return g_instance;
}

GameResidentManager* GameResidentManager::GetInstance() { return g_instance; }

void GameResidentManager::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

// ---------------------------------------------------------------------------
// Resident packages

const char* GameResidentManager::GetLanguageCode(int32_t textLanguage) {
  return textLanguage >= 0 && textLanguage < kResidentLanguageCount ? kLanguageCodes[textLanguage] : nullptr;
}

void GameResidentManager::RequestResidentPackages() {
  if (resident_state_ != kResidentIdle || resident_loaded_ != 0) return;
  const int32_t language = ResidentTextLanguageIndex();
  const char* code = GetLanguageCode(language);
  if (code == nullptr) {
    // An index outside the table would name no package; the "OTHER" one stands in.
    KtLog(KtLogLevel::kWarning, "GameResidentManager: text language %d is unknown, using \"%s\"", language,
          kLanguageCodes[kResidentLanguageOther]);
    code = kLanguageCodes[kResidentLanguageOther];
  }
  CopyName(common_name_, kCommonPackage);
  std::snprintf(language_name_, sizeof language_name_, kLanguagePackageFormat, code);
  PackageManager* packages = PackageManager::GetInstance();
  packages->Request(common_name_, kMemoryResident);
  packages->Request(language_name_, kMemoryResident);
  resident_state_ = kResidentRequested;
}

void GameResidentManager::Update() {
  PackageManager* packages = PackageManager::GetInstance();
  if (resident_state_ == kResidentRequested) {
    if (packages->IsLoaded(common_name_) && packages->IsLoaded(language_name_)) {
      resident_state_ = kResidentArrived;
    } else {
      // Without them the game cannot start: say so instead of waiting forever.
      for (const char* name : {common_name_, language_name_}) {
        if (CannotLoad(packages, name)) {
          KtLog(KtLogLevel::kError, "GameResidentManager: resident package \"%s\" cannot be loaded", name);
          CopyName(failed_name_, name);
          resident_state_ = kResidentFailed;
          break;
        }
      }
    }
  }
  if (resident_state_ == kResidentArrived) {
    common_index_ = packages->Find(common_name_);
    language_index_ = packages->Find(language_name_);
    LoadTables();
    resident_loaded_ = 1;
    s_resident_arrivals.fetch_add(1, std::memory_order_relaxed);
    resident_state_ = kResidentIdle;
  }

  _StepSwitch(&mode_state_, requested_mode_name_, &mode_failed_, "mode");
  _StepSwitch(&chapter_state_, requested_chapter_name_, &chapter_failed_, "chapter");
}

bool GameResidentManager::IsResidentLoaded() const { return resident_state_ == kResidentIdle && resident_loaded_ == 1; }

bool GameResidentManager::IsLanguageFile(const char* name) {
  if (name == nullptr) return false;
  return Contains(name, ".stx") || Contains(name, "q7_font00") || Contains(name, "loading_") ||
         std::strcmp(name, "st_save_load.ktc") == 0 || std::strcmp(name, "st_load.ktc") == 0 ||
         Contains(name, "save_icon.png");
}

PackageIndex* GameResidentManager::_IndexFor(const char* name) const {
  return IsLanguageFile(name) ? language_index_ : common_index_;
}

void* GameResidentManager::GetData(const char* name) const {
  const PackageIndex* index = _IndexFor(name);
  return index != nullptr ? index->GetData(name) : nullptr;
}

int32_t GameResidentManager::GetSize(const char* name) const {
  const PackageIndex* index = _IndexFor(name);
  return index != nullptr ? index->GetSize(name) : 0;
}

Kt2ResourceFile* GameResidentManager::GetResourceFile(const char* name) const {
  const PackageIndex* index = _IndexFor(name);
  return index != nullptr ? index->GetResourceFile(name) : nullptr;
}

// ---------------------------------------------------------------------------
// Mode and chapter residents: one set of rules, with mode 0 or chapter -1 as "none"

void GameResidentManager::_StepSwitch(int32_t* state, const ResidentName* requested, bool* failed, const char* what) {
  if (*state != kSwitchLoading) return;
  PackageManager* packages = PackageManager::GetInstance();
  if (requested == nullptr || packages->IsLoaded(requested->package)) {
    *state = kSwitchReady;
  } else if (CannotLoad(packages, requested->package)) {
    // Ready all the same, so that nobody polls forever; the switch finds no package.
    KtLog(KtLogLevel::kError, "GameResidentManager: %s package \"%s\" cannot be loaded", what, requested->package);
    *failed = true;
    *state = kSwitchReady;
  }
}

void GameResidentManager::_RequestSwitch(int32_t value, int32_t none, const ResidentName* name, int32_t* state,
                                         int32_t current, int32_t* requested, const ResidentName* currentName,
                                         const ResidentName** requestedName, bool* failed) {
  PackageManager* packages = PackageManager::GetInstance();
  if (*state != kSwitchSettled) {
    // A pending request other than the current one is abandoned, unless it is asked for again.
    const int32_t pending = *requested;
    if (pending != current && value != pending && pending != none && *requestedName != nullptr) {
      packages->Release((*requestedName)->package);
      *requestedName = nullptr;
    }
    if (value == pending && value != none && value != current) return;  // the request stands
  }
  if (value == none || value == current) {
    *requested = value;
    *requestedName = value == current ? currentName : nullptr;
    *state = kSwitchReady;
    return;
  }
  *requestedName = name;
  packages->Request(name->package, kMemoryResident);
  *failed = false;
  *requested = value;
  *state = kSwitchLoading;
}

void GameResidentManager::_Switch(int32_t* state, int32_t* current, int32_t requested, int32_t none,
                                  const ResidentName** currentName, const ResidentName* requestedName, bool* bankLoaded,
                                  PackageIndex** index, const char* what) {
  if (*current != requested) {
    PackageManager* packages = PackageManager::GetInstance();
    if (*current != none && *currentName != nullptr) {
      if (*bankLoaded) {
        ResidentStopSoundBank((*currentName)->bank);
        ResidentUnloadSoundBank((*currentName)->bank);
      }
      packages->Release((*currentName)->package);
    }
    *index = nullptr;
    *bankLoaded = false;
    *currentName = requested != none ? requestedName : nullptr;
    if (*currentName != nullptr) {
      *index = packages->Find((*currentName)->package);
      // The bank comes out of the package: without the package there is no bank to load.
      if (*index != nullptr) {
        ResidentLoadSoundBank((*currentName)->bank);
        *bankLoaded = true;
      } else {
        KtLog(KtLogLevel::kWarning, "GameResidentManager: %s %d switched in without its package \"%s\"", what,
              requested, (*currentName)->package);
      }
    }
  }
  *state = kSwitchSettled;
  *current = requested;
}

const char* GameResidentManager::GetModePackageName(int32_t mode, int32_t voiceLanguage) {
  const ResidentName* name = ModeName(mode, voiceLanguage);
  return name != nullptr ? name->package : nullptr;
}

const char* GameResidentManager::GetModeBankLabel(int32_t mode, int32_t voiceLanguage) {
  const ResidentName* name = ModeName(mode, voiceLanguage);
  return name != nullptr ? name->bank : nullptr;
}

void GameResidentManager::RequestModeResident(int32_t mode) {
  if (mode < kModeNone || mode >= kModeCount) {
    KtLog(KtLogLevel::kError, "GameResidentManager: there is no mode %d", mode);
    return;
  }
  _RequestSwitch(mode, kModeNone, ModeName(mode, ResidentVoiceLanguage()), &mode_state_, mode_, &requested_mode_,
                 mode_name_, &requested_mode_name_, &mode_failed_);
}

void GameResidentManager::UpdateModeResident() {
  _Switch(&mode_state_, &mode_, requested_mode_, kModeNone, &mode_name_, requested_mode_name_, &mode_bank_loaded_,
          &mode_index_, "mode");
}

bool GameResidentManager::IsModeSoundReady() const {
  if (mode_ == kModeNone || mode_name_ == nullptr || !mode_bank_loaded_) return true;
  return !ResidentIsSoundBankBusy(mode_name_->bank);
}

void GameResidentManager::StopModeSoundBank(int32_t mode) {
  const char* bank = GetModeBankLabel(mode, ResidentVoiceLanguage());
  if (bank != nullptr) ResidentStopSoundBank(bank);
}

void GameResidentManager::UnloadModeSoundBank(int32_t mode) {
  const char* bank = GetModeBankLabel(mode, ResidentVoiceLanguage());
  if (bank != nullptr) ResidentUnloadSoundBank(bank);
}

void GameResidentManager::LoadModeSoundBank(int32_t mode) {
  const char* bank = GetModeBankLabel(mode, ResidentVoiceLanguage());
  if (bank != nullptr) ResidentLoadSoundBank(bank);
}

const char* GameResidentManager::GetChapterPackageName(int32_t chapter) {
  const ResidentName* name = ChapterName(chapter);
  return name != nullptr ? name->package : nullptr;
}

const char* GameResidentManager::GetChapterBankLabel(int32_t chapter) {
  const ResidentName* name = ChapterName(chapter);
  return name != nullptr ? name->bank : nullptr;
}

void GameResidentManager::RequestChapterResident(int32_t chapter) {
  if (chapter < kChapterNone || chapter > kChapterEpilogue) {
    KtLog(KtLogLevel::kError, "GameResidentManager: there is no chapter %d", chapter);
    return;
  }
  _RequestSwitch(chapter, kChapterNone, ChapterName(chapter), &chapter_state_, chapter_, &requested_chapter_,
                 chapter_name_, &requested_chapter_name_, &chapter_failed_);
}

void GameResidentManager::UpdateChapterResident() {
  _Switch(&chapter_state_, &chapter_, requested_chapter_, kChapterNone, &chapter_name_, requested_chapter_name_,
          &chapter_bank_loaded_, &chapter_index_, "chapter");
}

void GameResidentManager::StopChapterSoundBank(int32_t chapter) {
  const char* bank = GetChapterBankLabel(chapter);
  if (bank != nullptr) ResidentStopSoundBank(bank);
}

void GameResidentManager::UnloadChapterSoundBank(int32_t chapter) {
  const char* bank = GetChapterBankLabel(chapter);
  if (bank != nullptr) ResidentUnloadSoundBank(bank);
}

void GameResidentManager::LoadChapterSoundBank(int32_t chapter) {
  const char* bank = GetChapterBankLabel(chapter);
  if (bank != nullptr) ResidentLoadSoundBank(bank);
}

// ---------------------------------------------------------------------------
// Tables

bool GameResidentManager::_LoadTable(TableClass* table, const char* file) {
  const PackageIndex* index = common_index_;
  void* image = index != nullptr ? index->GetData(file) : nullptr;
  const int32_t size = index != nullptr ? index->GetSize(file) : 0;
  if (image == nullptr || size <= 0) {
    // The table stays empty: its lookups give null rows.
    KtLog(KtLogLevel::kWarning, "GameResidentManager: no table \"%s\" in \"%s\"", file, common_name_);
    table->Unload();
    return false;
  }
  if (!table->Load(image, static_cast<size_t>(size), file)) return false;
  ++parsed_table_count_;
  if (table->HasMissingColumns()) ++incomplete_table_count_;
  return true;
}

void GameResidentManager::LoadTables() {
  parsed_table_count_ = 0;
  incomplete_table_count_ = 0;
  TableClass* singles[ResidentTableSet::kSingleCount];
  tables_.GetSingles(singles);

  for (int32_t i = 0; i < 20; ++i) _LoadTable(singles[i], singles[i]->GetInfo().file_name);

  // Each Casino row names its difficulty table and the element it goes to.
  for (DataTableRow row = DataTableRow::First(&tables_.casino); row.IsValid(); row.Next()) {
    const char* file = CasinoTable::GetDifficultyFile(row);
    const int32_t number = CasinoTable::GetSaveNo(row);
    if (number >= CasinoDifficultyTable::kCount) {
      KtLog(KtLogLevel::kError, "GameResidentManager: casino \"%s\" names difficulty table %d (0-%d)",
            CasinoTable::GetLabel(row) != nullptr ? CasinoTable::GetLabel(row) : "?", number,
            CasinoDifficultyTable::kCount - 1);
      continue;
    }
    if (file == nullptr) continue;  // the Casino file lacks the column: already reported
    if (tables_.casino_difficulty[number].IsLoaded()) {
      KtLog(KtLogLevel::kWarning, "GameResidentManager: casino difficulty table %d is named twice; \"%s\" replaces it",
            number, file);
      if (parsed_table_count_ > 0) --parsed_table_count_;
      if (tables_.casino_difficulty[number].HasMissingColumns() && incomplete_table_count_ > 0)
        --incomplete_table_count_;
    }
    _LoadTable(&tables_.casino_difficulty[number], file);
  }

  for (int32_t i = 20; i < 30; ++i) _LoadTable(singles[i], singles[i]->GetInfo().file_name);

  for (int32_t k = 0; k < ResultRankTable::kCount; ++k) {
    char file[32];
    std::snprintf(file, sizeof file, "ResultRankChapter%d.dat", k + 1);
    _LoadTable(&tables_.result_rank[k], file);
  }

  for (int32_t i = 30; i < ResidentTableSet::kSingleCount; ++i) _LoadTable(singles[i], singles[i]->GetInfo().file_name);
}

void GameResidentManager::UnloadTables() {
  TableClass* singles[ResidentTableSet::kSingleCount];
  tables_.GetSingles(singles);
  for (int32_t i = 0; i < 19; ++i) singles[i]->Unload();
  // Every difficulty table goes, whichever Casino rows named them.
  for (CasinoDifficultyTable& table : tables_.casino_difficulty) table.Unload();
  for (int32_t i = 19; i < 30; ++i) singles[i]->Unload();
  for (ResultRankTable& table : tables_.result_rank) table.Unload();
  for (int32_t i = 30; i < ResidentTableSet::kSingleCount; ++i) singles[i]->Unload();
  parsed_table_count_ = 0;
  incomplete_table_count_ = 0;
}
