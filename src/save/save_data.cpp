#include "save/save_data.h"

#include <atomic>
#include <cstring>
#include <new>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/time_source.h"
#include "kernel/timer.h"
#include "media/game_sound_manager.h"
#include "shell/language_selection.h"
#include "tables/casino_tables.h"
#include "tables/chapter_tables.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"
#include "tables/handbook_tables.h"

// The persisted layout: a save file is these bytes, so no offset may move.
static_assert(offsetof(SaveImage, play_time) == 8);
static_assert(offsetof(SaveImage, first_chapter_cleared) == 16);
static_assert(offsetof(SaveImage, bgm_volume) == 64);
static_assert(offsetof(SaveImage, vibration) == 82);
static_assert(offsetof(SaveImage, first_difficulty) == 84);
static_assert(offsetof(SaveImage, story_cleared) == 90);
static_assert(offsetof(SaveImage, mode_chapter_open_bits) == 92);
static_assert(offsetof(SaveImage, mode_open_bits) == 96);
static_assert(offsetof(SaveImage, current_trial) == 100);
static_assert(offsetof(SaveImage, chapter_trials) == 1320);
static_assert(offsetof(SaveImage, route_bits) == 8640);
static_assert(offsetof(SaveImage, event_gallery_unlocked) == 8664);
static_assert(offsetof(SaveImage, event_gallery_new) == 8792);
static_assert(offsetof(SaveImage, movie_gallery_unlocked) == 8856);
static_assert(offsetof(SaveImage, artwork_gallery_unlocked) == 8904);
static_assert(offsetof(SaveImage, sound_gallery_unlocked) == 9000);
static_assert(offsetof(SaveImage, shinmitsu_event_unlocked) == 9096);
static_assert(offsetof(SaveImage, shinmitsu_event_new) == 9160);
static_assert(offsetof(SaveImage, message_auto) == 9193);
static_assert(offsetof(SaveImage, player_character) == 9194);
static_assert(offsetof(SaveImage, level) == 9196);
static_assert(offsetof(SaveImage, experience) == 9200);
static_assert(offsetof(SaveImage, voice_gauge_base_max) == 9204);
static_assert(offsetof(SaveImage, concentration) == 9210);
static_assert(offsetof(SaveImage, skill_capacity) == 9212);
static_assert(offsetof(SaveImage, handbook_open_bits) == 9216);
static_assert(offsetof(SaveImage, handbook_new_bits) == 9232);
static_assert(offsetof(SaveImage, chapter) == 9744);
static_assert(offsetof(SaveImage, save_point) == 9746);
static_assert(offsetof(SaveImage, medals) == 9750);
static_assert(offsetof(SaveImage, reserved_position) == 9756);
static_assert(offsetof(SaveImage, gaya_break_count) == 9764);
static_assert(offsetof(SaveImage, truth_bullets) == 9772);
static_assert(offsetof(SaveImage, truth_bullet_new) == 10284);
static_assert(offsetof(SaveImage, truth_bullet_state) == 10316);
static_assert(offsetof(SaveImage, recent_items) == 10572);
static_assert(offsetof(SaveImage, item_counts) == 11084);
static_assert(offsetof(SaveImage, item_never_obtained) == 11596);
static_assert(offsetof(SaveImage, item_new) == 11628);
static_assert(offsetof(SaveImage, costume_owned) == 11660);
static_assert(offsetof(SaveImage, costume_new) == 11676);
static_assert(offsetof(SaveImage, character_flags_a) == 11692);
static_assert(offsetof(SaveImage, friendship_level0) == 11700);
static_assert(offsetof(SaveImage, friendship_level1) == 11764);
static_assert(offsetof(SaveImage, character_spe) == 11828);
static_assert(offsetof(SaveImage, school_rule_bits) == 11860);
static_assert(offsetof(SaveImage, character_lov) == 11868);
static_assert(offsetof(SaveImage, hidden_mascot_bits) == 11932);
static_assert(offsetof(SaveImage, worn_costume) == 11940);
static_assert(offsetof(SaveImage, backlog) == 11944);
static_assert(offsetof(SaveImage, casino_coins) == 44736);
static_assert(offsetof(SaveImage, casino_open_bits) == 44740);
static_assert(offsetof(SaveImage, casino_best) == 44748);
static_assert(offsetof(SaveImage, prize_items) == 44876);
static_assert(offsetof(SaveImage, skill_equipped) == 44932);
static_assert(offsetof(SaveImage, skill_new) == 44948);
static_assert(offsetof(SaveImage, bonus_block) == 44956);
static_assert(offsetof(SaveImage, script_state) == 196512);
static_assert(offsetof(SaveImage, voice_language) == 274144);
static_assert(offsetof(SaveImage, invert_horizontal) == 274152);
static_assert(offsetof(SaveImage, header_text_language) == 274156);
static_assert(offsetof(SaveImage, exploration_start) == 274160);
static_assert(offsetof(SaveImage, text_language_stamp) == 274164);
static_assert(offsetof(SaveImage, reserved_tail) == 274168);
static_assert(offsetof(SaveDataControl, play_time_stamp) == 8);
static_assert(offsetof(SaveDataControl, current_slot) == 16);
static_assert(offsetof(SaveData, live) == 32);
static_assert(offsetof(SaveData, saved) == 32 + sizeof(SaveImage));
static_assert(offsetof(SaveData, spare) == 32 + 2 * sizeof(SaveImage));

namespace {

SaveData* g_save_data = nullptr;
const KtTimeSource* g_save_time_source = &KtSystemTimeSource();
std::atomic<int32_t> g_text_language{kTextLanguageUs};

// Both gauges start at their base maximum: no skill is equipped in a new game.
constexpr uint16_t kGaugeBaseMax = 10000;
constexpr uint16_t kMaxSkillCapacity = 99;

// Offsets inside a story-script state that its reset writes.
namespace script_state {
constexpr size_t kStateNumber = 0;
constexpr size_t kResumeMarker = 1724;
constexpr size_t kKeptWord = 1732;   // flag word 1 (flags 32-63)
constexpr size_t kKeptBitsA = 1736;  // flags 75 and 76
constexpr uint32_t kKeptMaskA = 0x800 | 0x1000;
constexpr size_t kSetWord = 1744;    // flags 143 and 159
constexpr size_t kKeptBitsB = 1752;  // flags 198 and 199
constexpr uint32_t kKeptMaskB = 0x40 | 0x80;
constexpr size_t kWorkSpeed = 5808;     // work 8
constexpr size_t kWorkEleven = 5814;    // work 11
constexpr size_t kKeptWork = 5842;      // work 25
constexpr size_t kReactionRows = 8028;  // 16 text rows, 0-15
constexpr size_t kLevelCopy = 33244;
constexpr size_t kSharedBlock = 36800;  // shared by both story lines
constexpr size_t kSharedBlockSize = 64;
constexpr size_t kFormatVersion = 38800;
constexpr size_t kFolderNumber = 38804;
}  // namespace script_state

void SetBit(uint32_t* words, uint32_t n) { words[n / 32] |= 1u << (n % 32); }
void ClearBit(uint32_t* words, uint32_t n) { words[n / 32] &= ~(1u << (n % 32)); }

template <size_t N>
void Fill(uint32_t (&words)[N], uint32_t value) {
  for (uint32_t& word : words) word = value;
}

// Every row a new game looks up; one the data lacks is named (the new game
// goes on with the empty row).
template <typename Table>
DataTableRow FindNewGameRow(const char* label) {
  const DataTableRow row = Table::FindRow(label);
  if (!row.IsValid()) KtLog(KtLogLevel::kWarning, "new game: no row \"%s\" in %s", label, Table::kInfo.class_name);
  return row;
}

// A row the data lacks would put the bit on save number 0, another row's.
template <typename Table>
void SetRowBit(uint32_t* words, const char* label) {
  const DataTableRow row = FindNewGameRow<Table>(label);
  if (row.IsValid()) SetBit(words, Table::GetSaveNo(row));
}

template <typename Table>
void ClearRowBit(uint32_t* words, const char* label) {
  const DataTableRow row = FindNewGameRow<Table>(label);
  if (row.IsValid()) ClearBit(words, Table::GetSaveNo(row));
}

void EmptyTrialBlock(TrialResultBlock* block) {
  std::memset(block, 0, sizeof(*block));
  for (TrialPhaseRecord& phase : block->phases) phase.kind = TrialPhaseRecord::kNoPhase;
}

void WriteOptionDefaults(SaveImage* image) {
  image->bgm_volume = 6;
  image->se_volume = 6;
  image->voice_volume = 6;
  image->text_speed = 8;
  image->cursor_speed = 3;
  image->camera_sway = 1;
  image->invert_vertical = 0;
  image->invert_horizontal = 0;
  image->control_scheme = 1;
  image->direction_guide = 1;
  image->vibration = 1;
  image->reserved1[0] = 0;  // the map-rotation option: north up
}

}  // namespace

SaveData* CreateSaveData() {
  if (g_save_data != nullptr) return g_save_data;
  SaveData* data = new (std::nothrow) SaveData();
  if (data == nullptr) {
    KtLog(KtLogLevel::kError, "SaveData: no memory for the save image (%zu bytes)", sizeof(SaveData));
    return nullptr;
  }
  data->control.last_succeeded = 0;
  data->control.current_slot = -1;
  g_save_data = data;
  return data;
}

SaveData* SaveData::GetInstance() { return g_save_data; }

void SaveData::SetTimeSource(const KtTimeSource& source) { g_save_time_source = &source; }

uint64_t SaveData::NowMicroseconds() { return g_save_time_source->NowMicroseconds(); }

void SaveData::Destroy() {
  delete g_save_data;
  g_save_data = nullptr;
  g_save_time_source = &KtSystemTimeSource();
}

void SaveData::SetTextLanguage(int32_t text_language) { g_text_language.store(text_language); }

int32_t VoiceLanguageOfRegion(int32_t region_code) { return region_code == 1 || region_code == 4 ? 0 : 1; }

int32_t HeaderTextLanguageOf(int32_t text_language) {
  switch (text_language) {
    case kTextLanguageJp:
    case kTextLanguageCn:
    case kTextLanguageZh:
    case kTextLanguageKr:
      return 0;
    case kTextLanguageFr:
      return 2;
    default:
      return 1;
  }
}

void SaveData::InitNewGame() {
  SaveData* data = g_save_data;
  if (data == nullptr) return;
  SaveImage& image = data->live;
  std::memset(&image, 0, sizeof(image));
  image.format_version = SaveImage::kFormatVersion;

  image.player_character = PersonTable::GetSaveNo(FindNewGameRow<PersonTable>("char015"));

  for (uint16_t& item : image.recent_items) item = 0xFFFF;
  Fill(image.item_never_obtained, ~0u);
  Fill(image.item_new, ~0u);
  Fill(image.costume_new, ~0u);

  for (uint16_t& bullet : image.truth_bullets) bullet = 0xFFFF;
  Fill(image.truth_bullet_new, ~0u);
  // The truth-bullet states and the two backlog rings stay as zeroed: empty.

  WriteOptionDefaults(&image);

  image.skill_capacity = static_cast<uint16_t>(image.skill_capacity + 1);
  if (image.skill_capacity > kMaxSkillCapacity) image.skill_capacity = kMaxSkillCapacity;

  Fill(image.handbook_open_bits, ~0u);
  Fill(image.handbook_new_bits, ~0u);
  ClearRowBit<TechouTable>(image.handbook_open_bits, "kiokumap");
  ClearRowBit<TechouTable>(image.handbook_open_bits, "grimcity");

  const DataTableRow costume = FindNewGameRow<KisekaeTable>("type_001");
  if (costume.IsValid()) {
    SetBit(image.costume_owned, KisekaeTable::GetSaveNo(costume));
    ClearBit(image.costume_new, KisekaeTable::GetSaveNo(costume));
  }
  image.worn_costume = KisekaeTable::GetSaveNo(costume);

  for (const char* casino : {"sake_tuka", "salmon", "monolith", "sarn_run"}) {
    const DataTableRow row = CasinoDifficultyTable::FindRow(casino, "easy");
    if (row.IsValid()) {
      SetBit(&image.casino_open_bits, CasinoDifficultyTable::GetSaveNo(row));
    } else {
      KtLog(KtLogLevel::kWarning, "new game: no row \"easy\" of casino \"%s\" in %s", casino,
            CasinoDifficultyTable::kInfo.class_name);
    }
  }

  image.chapter = ChapterTable::GetSaveNo(FindNewGameRow<ChapterTable>("Prologue"));
  image.save_point = SaveSceneTable::GetSaveNo(FindNewGameRow<SaveSceneTable>("tansaku_savepoint"));

  image.character_flags_a = 0xFFFFFFFF;

  image.level = 1;
  image.voice_gauge_base_max = kGaugeBaseMax;
  image.voice_gauge = kGaugeBaseMax;
  image.concentration_base_max = kGaugeBaseMax;
  image.concentration = kGaugeBaseMax;

  data->control.play_time_stamp = data->NowMicroseconds();

  // After the level: the reset copies it into the state.
  for (int32_t n = 0; n < 2; ++n) {
    InitScriptState(image.script_state[n], 0);
    WriteLe32(image.script_state[n] + script_state::kStateNumber, uint32_t(n));
  }

  for (int32_t i = 1; i <= 15; ++i) image.friendship_level1[i] = 1;

  image.first_difficulty = 1;
  image.second_difficulty = 1;

  for (const char* mode :
       {"ModeFirstGame", "ModeOption", "ModeExtra", "ModeEventGallery", "ModeMovieGallery", "ModeSoundGallery"}) {
    SetRowBit<ModeTable>(&image.mode_open_bits, mode);
  }

  Fill(image.event_gallery_new, ~0u);
  Fill(image.sound_gallery_new, ~0u);
  Fill(image.movie_gallery_new, ~0u);
  Fill(image.artwork_gallery_new, ~0u);
  Fill(image.shinmitsu_event_new, ~0u);

  for (const char* track : {"Q7_BGM_000_OP", "Q7_BGM_002", "Q7_BGM_003"}) {
    SetRowBit<SoundGalleryTable>(image.sound_gallery_unlocked, track);
  }

  EmptyTrialBlock(&image.current_trial);
  for (TrialResultBlock& block : image.chapter_trials) EmptyTrialBlock(&block);
  // The bonus-mode block stays as zeroed.

  image.voice_language = VoiceLanguageOfRegion(kRegionCode);
  image.header_text_language = HeaderTextLanguageOf(g_text_language.load());
}

void SaveData::ResetOptions() {
  if (g_save_data != nullptr) WriteOptionDefaults(&g_save_data->live);
}

void SaveData::CopyLiveToSaved() {
  if (g_save_data != nullptr) std::memcpy(&g_save_data->saved, &g_save_data->live, sizeof(SaveImage));
}

void SaveData::RevertToSaved() {
  SaveData* data = g_save_data;
  if (data == nullptr) return;
  std::memcpy(&data->spare, &data->live, sizeof(SaveImage));
  std::memcpy(&data->live, &data->saved, sizeof(SaveImage));
  const SaveImage& before = data->spare;
  SaveImage& image = data->live;
  image.play_time = before.play_time;
  image.first_chapter_cleared = before.first_chapter_cleared;
  std::memcpy(image.reserved1, before.reserved1, sizeof(image.reserved1));
  // The ten option u16s from BGM to vibration lie together.
  std::memcpy(&image.bgm_volume, &before.bgm_volume,
              offsetof(SaveImage, first_difficulty) - offsetof(SaveImage, bgm_volume));
  image.invert_horizontal = before.invert_horizontal;
  image.voice_language = before.voice_language;
  image.header_text_language = before.header_text_language;
}

void SaveData::ApplyLoadedSettings() {
  const SaveData* data = g_save_data;
  if (data == nullptr) return;
  GameSoundManager* sound = GameSoundManager::GetInstance();
  sound->SetBgmMasterVolume(data->live.bgm_volume / 10.0f);
  sound->SetJingleMasterVolume(data->live.se_volume / 10.0f);
  sound->SetSeMasterVolume(data->live.se_volume / 10.0f);
  sound->SetVoiceMasterVolume(data->live.voice_volume / 10.0f);
}

int32_t SaveData::GetStoredVersion() { return g_save_data != nullptr ? g_save_data->live.format_version : 0; }

void SaveData::SetStoredVersion(int32_t version) {
  if (g_save_data != nullptr) g_save_data->live.format_version = version;
}

int32_t SaveData::GetScriptStateVersion(int32_t n) {
  const uint8_t* state = GetScriptState(n);
  return state != nullptr ? int32_t(ReadLe32(state + script_state::kFormatVersion)) : 0;
}

uint8_t* SaveData::GetBonusBlock() { return g_save_data != nullptr ? g_save_data->live.bonus_block : nullptr; }

void SaveData::SetBonusBlock(const uint8_t* block) {
  if (g_save_data != nullptr && block != nullptr) {
    std::memcpy(g_save_data->live.bonus_block, block, SaveImage::kBonusBlockSize);
  }
}

void SaveData::ResetTrialPhaseResults() {
  if (g_save_data != nullptr) EmptyTrialBlock(&g_save_data->live.current_trial);
}

void SaveData::SetFirstChapterCleared() {
  if (g_save_data != nullptr) g_save_data->live.first_chapter_cleared = 1;
}

uint8_t* SaveData::GetScriptState(int32_t n) {
  if (g_save_data == nullptr || n < 0 || n > 1) return nullptr;
  return g_save_data->live.script_state[n];
}

void SaveData::InitScriptState(uint8_t* state, int32_t mode) {
  namespace s = script_state;
  if (state == nullptr) return;
  if (mode < 0 || mode > 1) {
    WriteLe32(state + s::kFormatVersion, uint32_t(SaveImage::kFormatVersion));
    if (mode == 2) WriteLe32(state + s::kResumeMarker, 1);
    return;
  }

  // Mode 1 keeps what both story lines share.
  const int32_t kept_word = int32_t(ReadLe32(state + s::kKeptWord));
  const uint32_t kept_bits_a = ReadLe32(state + s::kKeptBitsA) & s::kKeptMaskA;
  const uint32_t kept_bits_b = ReadLe32(state + s::kKeptBitsB) & s::kKeptMaskB;
  const int16_t kept_work = int16_t(ReadLe16(state + s::kKeptWork));
  uint8_t shared[s::kSharedBlockSize];
  std::memcpy(shared, state + s::kSharedBlock, sizeof(shared));

  const int32_t number = int32_t(ReadLe32(state + s::kStateNumber));
  std::memset(state, 0, SaveImage::kScriptStateSize);
  WriteLe32(state + s::kStateNumber, uint32_t(number));

  WriteLe32(state + s::kSetWord, 0x80008000u);
  for (size_t offset : {6172, 6174, 6184, 6186, 6220, 24104, 6060, 6084, 6086, 6088, 6090, 24116}) {
    WriteLe16(state + offset, uint16_t(-1));
  }
  // Three (-1, 2) pairs of the kinema settings, then 1.
  for (size_t offset = 6276; offset < 6300; offset += 8) {
    WriteLe32(state + offset, uint32_t(-1));
    WriteLe32(state + offset + 4, 2);
  }
  WriteLe32(state + 6300, 1);
  WriteLe16(state + s::kKeptWork, uint16_t(mode == 1 ? kept_work : 0));
  WriteLe16(state + s::kWorkEleven, 15);
  WriteLe16(state + s::kWorkSpeed, 100);
  for (int32_t i = 0; i < 16; ++i) WriteLe32(state + s::kReactionRows + 4 * i, uint32_t(i));
  for (int32_t i = 0; i < 32; ++i) {
    WriteLe32(state + 24160 + 4 * i, uint32_t(-1));  // character slots free
    WriteLe32(state + 24288 + 8 * i, uint32_t(-1));  // no animation requested
    WriteLe32(state + 24292 + 8 * i, uint32_t(-1));  // nor current
    WriteLe32(state + 25568 + 4 * i, uint32_t(-1));  // no brightness flash
  }
  for (int32_t i = 0; i < 6; ++i) WriteLe16(state + 31244 + 2 * i, uint16_t(-1));  // seat-camera speakers and seats
  std::memset(state + 31260, 0xFF, 24);                                // no screen effects
  WriteLe32(state + 35244, uint32_t(-1));
  std::memset(state + 35252, 0xFF, 16);  // no walking characters
  WriteLe32(state + 24112, 1);             // stage visible
  const SaveData* data = g_save_data;
  WriteLe32(state + s::kLevelCopy, uint32_t(data != nullptr ? data->live.level : 0));
  if (mode == 1) {
    WriteLe32(state + s::kKeptWord, uint32_t(kept_word));
    WriteLe32(state + s::kKeptBitsA, ReadLe32(state + s::kKeptBitsA) | kept_bits_a);
    WriteLe32(state + s::kKeptBitsB, ReadLe32(state + s::kKeptBitsB) | kept_bits_b);
    std::memcpy(state + s::kSharedBlock, shared, sizeof(shared));
  }
  WriteLe32(state + s::kFolderNumber, uint32_t(SaveImage::kFormatVersion));
  WriteLe32(state + s::kFormatVersion, uint32_t(SaveImage::kFormatVersion));
}
