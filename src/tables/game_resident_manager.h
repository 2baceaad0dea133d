#pragma once
// The owner of the game's data that stays in memory: the two resident
// packages (the common one and the one of the text language), the resident
// tables parsed from the common one, one package per game mode and one per
// chapter, each mode and chapter with its sound bank.
//
// Stepped once a frame on the logic thread (Update). Game code switches the
// mode and the chapter residents in two steps: Request...Resident starts the
// load, Is...ResidentReady tells when the switch can be made, and
// Update...Resident makes it (the old bank is stopped and unloaded, the old
// package released, the new bank loaded). The manager has no lock: everything
// runs on the logic thread, except the one switch the window thread makes at
// start-up after the logic thread has finished the resident load.
//
// A resident package that cannot be loaded is a failure the game cannot run
// without: IsResidentFailed turns true (with a log line) instead of the boot
// waiting forever. A mode or chapter package that cannot be loaded still
// becomes ready (the switch then leaves its package index null and loads no
// bank), and IsModeResidentFailed / IsChapterResidentFailed tell.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "tables/resident_table_set.h"

class PackageIndex;
class Kt2ResourceFile;
class Kt2Texture;

class GameResidentManager {
 public:
  enum ResidentState : int32_t {
    kResidentIdle = 0,
    kResidentRequested = 1,  // both resident packages requested
    kResidentArrived = 2,    // both loaded: the tables are parsed in the same update
    kResidentFailed = 3,     // a resident package cannot be loaded; stays so
  };
  enum SwitchState : int32_t {
    kSwitchSettled = 0,
    kSwitchLoading = 1,  // the requested package is loading
    kSwitchReady = 2,    // Update...Resident may switch
  };
  enum Mode : int32_t {
    kModeNone = 0,
    kModeAdventure = 1,
    kModeClassTrial = 2,
    kModeVodeza = 3,
    kModeBonus = 4,
    kModeMinigame = 5,
    kModeCount = 6,
  };
  static constexpr int32_t kChapterNone = -1;
  static constexpr int32_t kChapterPrologue = 0;
  static constexpr int32_t kChapterEpilogue = 7;
  static constexpr size_t kNameCapacity = 256;

  // A mode's or chapter's package and the label of its sound bank.
  struct ResidentName {
    const char* package;
    const char* bank;
  };

  static constexpr const char* kCommonPackage = "game_resident/game_resident.ktc";
  static constexpr const char* kLanguagePackageFormat = "game_resident/game_resident_%s.ktc";

  // The singleton: Create makes it unless one exists; GetInstance is null before.
  static GameResidentManager* Create();
  static GameResidentManager* GetInstance();
  static void Destroy();

  // --- Resident packages and files
  // Once, at start-up: requests the common and the language package (does
  // nothing unless idle with nothing loaded yet).
  void RequestResidentPackages();
  // The per-frame step.
  void Update();
  // Both packages loaded and the tables parsed.
  bool IsResidentLoaded() const;
  // How many times resident packages have arrived, in this manager or an
  // earlier one: the files they hold stay the same until the count moves.
  static int32_t GetResidentArrivals() { return s_resident_arrivals.load(std::memory_order_relaxed); }
  bool IsResidentFailed() const { return resident_state_ == kResidentFailed; }
  // The resident package that could not be loaded (empty unless failed).
  const char* GetFailedPackageName() const { return failed_name_; }
  int32_t GetResidentState() const { return resident_state_; }

  // A resident file: from the language package when IsLanguageFile (name),
  // else from the common one. Null / 0 before the packages are loaded.
  void* GetData(const char* name) const;
  int32_t GetSize(const char* name) const;
  Kt2ResourceFile* GetResourceFile(const char* name) const;
  // Texture i of the resource file (null when i is not below its texture
  // count). Lives apart (game_resident_texture.cpp): its callers link the
  // resource layer.
  Kt2Texture* GetTexture(const char* name, int32_t i) const;
  // Texts, fonts, loading screens and save icons come from the language package.
  static bool IsLanguageFile(const char* name);
  PackageIndex* GetCommonIndex() const { return common_index_; }
  PackageIndex* GetLanguageIndex() const { return language_index_; }
  const char* GetCommonPackageName() const { return common_name_; }
  const char* GetLanguagePackageName() const { return language_name_; }
  // "OTHER", "JP", "US", "FR", "CN", "ZH", "KR" for text-language index 0-6 (null outside).
  static const char* GetLanguageCode(int32_t textLanguage);

  // --- Mode resident
  // Mode 0-5 (others are refused with a log line).
  void RequestModeResident(int32_t mode);
  bool IsModeResidentReady() const { return mode_state_ == kSwitchReady; }
  // The switch; the game calls it once IsModeResidentReady holds.
  void UpdateModeResident();
  int32_t GetMode() const { return mode_; }
  int32_t GetRequestedMode() const { return requested_mode_; }
  int32_t GetModeState() const { return mode_state_; }
  PackageIndex* GetModeIndex() const { return mode_index_; }
  // The current mode's bank is not busy (true for mode 0).
  bool IsModeSoundReady() const;
  // The requested mode's package could not be loaded.
  bool IsModeResidentFailed() const { return mode_failed_; }

  // --- Chapter resident
  // Chapter -1 (none), 0 prologue, 1-6, 7 epilogue (others are refused with a log line).
  void RequestChapterResident(int32_t chapter);
  bool IsChapterResidentReady() const { return chapter_state_ == kSwitchReady; }
  void UpdateChapterResident();
  int32_t GetChapter() const { return chapter_; }
  int32_t GetRequestedChapter() const { return requested_chapter_; }
  int32_t GetChapterState() const { return chapter_state_; }
  PackageIndex* GetChapterIndex() const { return chapter_index_; }
  bool IsChapterResidentFailed() const { return chapter_failed_; }

  // --- The package a pending mode / chapter switch waits on ("" when none),
  // so a caller can name the one that failed.
  const char* GetRequestedModePackage() const {
    return requested_mode_name_ != nullptr ? requested_mode_name_->package : "";
  }
  const char* GetRequestedChapterPackage() const {
    return requested_chapter_name_ != nullptr ? requested_chapter_name_->package : "";
  }

  // The bank of one named mode or chapter (the game itself does not call these).
  void StopModeSoundBank(int32_t mode);
  void UnloadModeSoundBank(int32_t mode);
  void LoadModeSoundBank(int32_t mode);
  void StopChapterSoundBank(int32_t chapter);
  void UnloadChapterSoundBank(int32_t chapter);
  void LoadChapterSoundBank(int32_t chapter);

  // Package and bank names; null outside the tables. Mode 5's follow the voice
  // language (0 Japanese, 1 English).
  static const char* GetModePackageName(int32_t mode, int32_t voiceLanguage);
  static const char* GetModeBankLabel(int32_t mode, int32_t voiceLanguage);
  static const char* GetChapterPackageName(int32_t chapter);
  static const char* GetChapterBankLabel(int32_t chapter);

  // --- Tables
  // Loads the whole resident set from the common package (once, from Update).
  void LoadTables();
  void UnloadTables();
  ResidentTableSet* GetTables() { return &tables_; }
  const ResidentTableSet* GetTables() const { return &tables_; }
  // Tables parsed by the last LoadTables (46 when the package holds every file).
  int32_t GetParsedTableCount() const { return parsed_table_count_; }
  // Parsed tables that lack columns of their list.
  int32_t GetIncompleteTableCount() const { return incomplete_table_count_; }

  GameResidentManager(const GameResidentManager&) = delete;
  GameResidentManager& operator=(const GameResidentManager&) = delete;

 private:
  GameResidentManager();
  ~GameResidentManager();

  PackageIndex* _IndexFor(const char* name) const;
  // Settles a loading switch: ready once loaded, or (logged, flagged) when it cannot load.
  static void _StepSwitch(int32_t* state, const ResidentName* requested, bool* failed, const char* what);
  // The request and switch rules shared by modes and chapters; `none` is the "no package" value.
  void _RequestSwitch(int32_t value, int32_t none, const ResidentName* name, int32_t* state, int32_t current,
                      int32_t* requested, const ResidentName* currentName, const ResidentName** requestedName,
                      bool* failed);
  static void _Switch(int32_t* state, int32_t* current, int32_t requested, int32_t none,
                      const ResidentName** currentName, const ResidentName* requestedName, bool* bankLoaded,
                      PackageIndex** index, const char* what);
  bool _LoadTable(TableClass* table, const char* file);

  int32_t resident_state_ = kResidentIdle;
  int32_t resident_loaded_ = 0;
  static inline std::atomic<int32_t> s_resident_arrivals{0};
  PackageIndex* common_index_ = nullptr;
  PackageIndex* language_index_ = nullptr;

  int32_t mode_state_ = kSwitchSettled;
  int32_t mode_ = kModeNone;
  int32_t requested_mode_ = kModeNone;
  PackageIndex* mode_index_ = nullptr;

  int32_t chapter_state_ = kSwitchSettled;
  int32_t chapter_ = kChapterNone;
  int32_t requested_chapter_ = kChapterNone;
  PackageIndex* chapter_index_ = nullptr;

  ResidentTableSet tables_;

  char common_name_[kNameCapacity] = {};
  char language_name_[kNameCapacity] = {};

  // The names actually requested and switched to: the minigame's follow the
  // voice language of the moment they were chosen, so a later change of the
  // voice language cannot make a release or an unload miss its package or bank.
  const ResidentName* requested_mode_name_ = nullptr;
  const ResidentName* mode_name_ = nullptr;
  bool mode_bank_loaded_ = false;
  const ResidentName* requested_chapter_name_ = nullptr;
  const ResidentName* chapter_name_ = nullptr;
  bool chapter_bank_loaded_ = false;
  bool mode_failed_ = false;
  bool chapter_failed_ = false;
  char failed_name_[kNameCapacity] = {};
  int32_t parsed_table_count_ = 0;
  int32_t incomplete_table_count_ = 0;
};
