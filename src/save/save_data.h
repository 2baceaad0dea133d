#pragma once
// The save image: all progress and every per-player setting in one flat block
// of 278096 bytes. A save file holds it exactly as it lies in memory (after
// its slot header) and a load copies the bytes back, so the layout below is
// the persisted format: little-endian, every offset fixed (the static_asserts
// in save_data.cpp pin each field). The field accessors live in files of
// their own by family (save_accessors.h); this file holds the object, the
// layout, the new game, the option reset and the checkpoint copy with its revert.
//
// SaveData is one object made once at start-up (CreateSaveData) and never
// freed: a 32-byte control header that is not saved, then the live image, the
// saved copy (the story's checkpoint) and a spare copy used by the revert.
// Everything runs on the logic thread, except the first InitNewGame and the
// option reset of the start-up, which the window thread makes before the game
// reads the image.
#include <cstddef>
#include <cstdint>

class KtTimeSource;

#include "save/save_accessors.h"
#include "save/save_entry_points.h"

// One phase of a class trial as the result screen reads it.
struct TrialPhaseRecord {
  static constexpr uint8_t kNoPhase = 255;
  uint8_t kind;  // kNoPhase, else the trial's phase kind
  uint8_t _pad0[3];
  // The value the result screen rates (older code calls it time_tenths).
  union {
    int32_t points;
    int32_t time_tenths;
  };
  int32_t value;
  int32_t time_frames;  // frames left on the phase's timer
  uint8_t first_difficulty;  // in force during the phase
  uint8_t second_difficulty;
  uint8_t route_flag;
  uint8_t _pad1;
  int32_t reserved;
};
static_assert(sizeof(TrialPhaseRecord) == 24);

// The results of one class trial: the one in progress, or one per chapter 1-6.
struct TrialResultBlock {
  static constexpr int32_t kPhaseCount = 50;
  TrialPhaseRecord phases[kPhaseCount];
  int32_t first_penalty;   // gaffes
  int32_t second_penalty;  // retries
  int32_t total_points;
  int32_t medals;  // at most 999
  uint8_t bonus_flag;  // the medals were raised by the "FINANCING" skill
  uint8_t _pad[3];
};
static_assert(sizeof(TrialResultBlock) == 1220);

// The message backlog of one story line: three header words and the text ring.
struct BacklogRing {
  uint32_t header[3];
  uint8_t buffer[16384];
};
static_assert(sizeof(BacklogRing) == 16396);

// Bit sets are arrays of u32 words: bit n is bit n % 32 of word n / 32.
struct SaveImage {
  static constexpr int32_t kFormatVersion = 6;
  static constexpr int32_t kChapterCount = 6;
  static constexpr size_t kBonusBlockSize = 151552;
  static constexpr size_t kScriptStateSize = 38816;

  int32_t format_version;
  int32_t reserved0;
  uint64_t play_time;  // ticks of 1/60 s
  int32_t first_chapter_cleared;
  // Word 0 is the minimap's rotation option (0 north up, 1 the map turns
  // with the camera; SaveOptions::GetMapRotation); the others are reserved.
  // Like the options, a revert keeps all eleven.
  int32_t reserved1[11];
  // The ten options from BGM to vibration (volumes 0-10), with the horizontal
  // inversion further down, are what ResetOptions writes and a revert keeps;
  // the difficulties and the two flags after them are not options.
  uint16_t bgm_volume;
  uint16_t se_volume;  // also the jingle volume
  uint16_t voice_volume;
  uint16_t cursor_speed;  // 1-5
  uint16_t camera_sway;   // walking camera sway
  uint16_t control_scheme;
  uint16_t invert_vertical;
  uint16_t text_speed;  // 1-10
  uint16_t direction_guide;
  uint16_t vibration;
  uint16_t first_difficulty;  // 0-2
  uint16_t second_difficulty;
  uint16_t test_play;
  uint16_t story_cleared;
  uint32_t mode_chapter_open_bits;  // ModeChapterTable save numbers
  uint32_t mode_open_bits;          // ModeTable save numbers
  TrialResultBlock current_trial;
  TrialResultBlock chapter_trials[kChapterCount];
  uint32_t route_bits[kChapterCount];
  uint32_t event_gallery_unlocked[16];
  uint32_t event_gallery_viewed[16];
  uint32_t event_gallery_new[16];
  uint32_t movie_gallery_unlocked[4];
  uint32_t movie_gallery_viewed[4];
  uint32_t movie_gallery_new[4];
  uint32_t artwork_gallery_unlocked[8];
  uint32_t artwork_gallery_viewed[8];
  uint32_t artwork_gallery_new[8];
  uint32_t sound_gallery_unlocked[8];
  uint32_t sound_gallery_viewed[8];
  uint32_t sound_gallery_new[8];
  uint32_t shinmitsu_event_unlocked[8];
  uint32_t shinmitsu_event_viewed[8];
  uint32_t shinmitsu_event_new[8];
  uint8_t reserved_flag0;
  uint8_t message_auto;
  uint16_t player_character;  // PersonTable save number
  uint16_t level;             // 1-99
  uint16_t _pad0;
  int32_t experience;
  uint16_t voice_gauge_base_max;
  uint16_t voice_gauge;
  uint16_t concentration_base_max;
  uint16_t concentration;
  uint16_t skill_capacity;         // at most 99
  uint16_t friendship_points;      // at most 999
  uint32_t handbook_open_bits[4];  // TechouTable save numbers
  uint32_t handbook_new_bits[128];
  uint16_t chapter;     // ChapterTable save number
  uint16_t save_point;  // SaveSceneTable save number
  uint16_t reserved_flag1;
  uint16_t medals;  // at most 999
  uint16_t reserved_grand_map;
  uint16_t reserved_map;
  float reserved_position[2];
  int32_t gaya_break_count;
  int32_t object_reaction_count;
  uint16_t truth_bullets[256];  // KotodamaTable save numbers in order of gain; 0xFFFF free
  uint32_t truth_bullet_new[8];
  uint8_t truth_bullet_state[256];
  uint16_t recent_items[256];  // ItemTable save numbers, most recent last; 0xFFFF ends
  uint16_t item_counts[256];
  uint32_t item_never_obtained[8];
  uint32_t item_new[8];
  uint32_t costume_owned[4];  // KisekaeTable save numbers
  uint32_t costume_new[4];
  uint32_t character_flags_a;
  uint32_t character_flags_b;
  uint16_t friendship_level0[32];  // by character, at most 3
  uint16_t friendship_level1[32];  // by character, at most 6
  uint8_t character_spe[32];
  uint32_t school_rule_bits;
  uint16_t last_school_rule;
  uint16_t _pad1;
  int32_t character_lov[16];
  uint32_t hidden_mascot_bits[2];
  uint16_t worn_costume;  // KisekaeTable save number
  uint16_t _pad2;
  BacklogRing backlog[2];  // of script states 0 and 1
  int32_t casino_coins;
  uint32_t casino_open_bits;  // CasinoDifficultyTable save numbers
  uint32_t casino_played_bits;
  int32_t casino_best[32];
  uint32_t prize_items[8];
  uint32_t prize_costumes[4];
  uint32_t prize_skills[2];
  uint32_t skill_equipped[2];  // SkillTable save numbers
  uint32_t skill_owned[2];
  uint32_t skill_new[2];
  uint8_t bonus_block[kBonusBlockSize];
  uint8_t _pad3[4];
  uint8_t script_state[2][kScriptStateSize];  // the story runtime's records 0 and 1
  int32_t voice_language;                     // 0 Japanese voices, 1 English voices
  int32_t reserved2;
  int32_t invert_horizontal;
  int32_t header_text_language;  // 0, 1 or 2
  int32_t exploration_start;
  int32_t text_language_stamp;  // of the last save
  uint8_t reserved_tail[3928];
};
static_assert(sizeof(SaveImage) == 278096);

// What the save and load screens keep beside the images; not saved.
struct SaveDataControl {
  int32_t last_succeeded;  // of the last finished save or load
  int32_t _pad;
  uint64_t play_time_stamp;  // microsecond clock at the last play-time accounting
  int32_t current_slot;      // of the last save or load; -1 before the first
  uint8_t _reserved[12];
};
static_assert(sizeof(SaveDataControl) == 32);

// The field accessors come from SaveDataAccessors (save_accessors.h), the save
// and load entry points from SaveEntryPoints (save_entry_points.h).
class SaveData : public SaveDataAccessors, public SaveEntryPoints {
 public:
  SaveDataControl control;
  SaveImage live;
  SaveImage saved;  // the checkpoint: changed only by CopyLiveToSaved
  SaveImage spare;  // written only by RevertToSaved

  // The object of CreateSaveData; null before it (or when it had no memory).
  static SaveData* GetInstance();

  // The text-language index of the game server (1 JP, 2 US, 3 FR, 4 CN, 5 ZH),
  // which a new game turns into the header text language. The start-up sets it
  // once the game server has chosen the language; US until then.
  static void SetTextLanguage(int32_t text_language);

  // Clears the live image and writes the new-game defaults (data-table labels
  // are looked up in the resident tables; a row the data lacks sets no bit and
  // is named in a warning, "new game: no row ...").
  static void InitNewGame();
  // The eleven options back to their defaults; everything else stays.
  static void ResetOptions();
  // The live image over the saved copy (a story save point).
  static void CopyLiveToSaved();
  // The saved copy back into the live image, keeping the play time and every
  // setting (options, voice and header text language) of the live one.
  static void RevertToSaved();
  // After a load: the sound manager's master volumes from the image's volume
  // options (music; jingle and effects both from the SE volume; voices).
  static void ApplyLoadedSettings();

  // The version this program writes; readers refuse a stored version above it.
  static int32_t GetFormatVersion() { return SaveImage::kFormatVersion; }
  // The version word of the live image (0 without the object).
  static int32_t GetStoredVersion();
  static void SetStoredVersion(int32_t version);
  // The version word of story-script state 0 or 1 (0 otherwise).
  static int32_t GetScriptStateVersion(int32_t n);
  // The bonus modes' block of the live image, and a copy of a whole block into it.
  static uint8_t* GetBonusBlock();
  static void SetBonusBlock(const uint8_t* block);
  // Empties the results of the class trial in progress.
  static void ResetTrialPhaseResults();
  static void SetFirstChapterCleared();
  // Start of story-script state 0 or 1 of the live image (null otherwise).
  static uint8_t* GetScriptState(int32_t n);
  // Resets a story-script state: mode 0 clears it, mode 1 clears it but keeps
  // what both story lines share, mode 2 marks it for resuming, a negative mode
  // only writes the format version.
  static void InitScriptState(uint8_t* state, int32_t mode);

  // Frees the object: the game never does; tests do between cases.
  static void Destroy();

  // Where the play time is read: the engine's clock, or the frame clock of
  // an unpaced run. Kept beside the object (whose layout is the game's), and
  // back to the engine's clock when the object is destroyed. The source must
  // outlive its use.
  static void SetTimeSource(const KtTimeSource& source);
  static uint64_t NowMicroseconds();
};
static_assert(sizeof(SaveData) == 834320);

// Allocates the object (control header: nothing succeeded yet, no slot) and
// publishes it; leaves GetInstance null when the memory is not there.
SaveData* CreateSaveData();

// New-game defaults that depend on the region and language.
// Voice language: Japanese voices (0) for regions 1 and 4, else English (1).
int32_t VoiceLanguageOfRegion(int32_t region_code);
// Header text language of a text-language index: JP, CN, ZH and 6 -> 0, FR -> 2, others 1.
int32_t HeaderTextLanguageOf(int32_t text_language);
