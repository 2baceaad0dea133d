#include "save/save_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kernel/log.h"
#include "shell/language_selection.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_table_builder.h"
#include "save_table_fixture.h"
#include "support/log_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::ResidentTableBuilder;

constexpr size_t kImage = 32;  // the live image follows the control header

// Resident tables holding the rows a new game looks up, with save numbers
// chosen so that each default lands on a bit of its own.
class SaveDataTest : public ::testing::Test, public q7test::ResidentRows {
 protected:
  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    Load(PersonTable::Get(resident_), 1, {{"char001", 1}, {"char015", 7}});
    Load(TechouTable::Get(resident_), 1, {{"notes", 0}, {"kiokumap", 3}, {"grimcity", 40}});
    Load(KisekaeTable::Get(resident_), 1, {{"type_000", 0}, {"type_001", 2}});
    Load(ChapterTable::Get(resident_), 2, {{"Prologue", 9}, {"chap1", 10}});
    Load(SaveSceneTable::Get(resident_), 1, {{"start", 1}, {"tansaku_savepoint", 11}});
    Load(ModeTable::Get(resident_), 1,
         {{"ModeFirstGame", 0},
          {"ModeOption", 1},
          {"ModeDebug", 2},
          {"ModeExtra", 3},
          {"ModeEventGallery", 5},
          {"ModeMovieGallery", 6},
          {"ModeSoundGallery", 8}});
    Load(SoundGalleryTable::Get(resident_), 1,
         {{"Q7_BGM_001", 1}, {"Q7_BGM_000_OP", 0}, {"Q7_BGM_002", 33}, {"Q7_BGM_003", 95}});
    // Casino n names difficulty table n; each "easy" row has save number 4n + 1.
    const std::string file_column = ColumnOf(CasinoTable::kInfo, 3);
    const std::string casino_save = ColumnOf(CasinoTable::kInfo, 1);
    ResidentTableBuilder casino(CasinoTable::kInfo);
    casino.Type(casino_save, "u16").Type(file_column, "ASCII");
    int32_t n = 0;
    for (const char* label : {"sake_tuka", "salmon", "monolith", "sarn_run"}) {
      casino.Row({{CasinoTable::kInfo.label_column, {label}},
                  {casino_save, {std::to_string(n)}},
                  {file_column, {"CasinoDifficulty" + std::to_string(n) + ".dat"}}});
      Load(CasinoDifficultyTable::GetTable(resident_, n), 2, {{"hard", 4 * n + 3}, {"easy", 4 * n + 1}});
      ++n;
    }
    KeepAndLoad(CasinoTable::Get(resident_), casino.Build());

    SaveData::SetTextLanguage(kTextLanguageFr);
    ASSERT_NE(CreateSaveData(), nullptr);
  }

  void TearDown() override {
    SaveData::Destroy();
    SaveData::SetTextLanguage(kTextLanguageUs);
    GameResidentManager::Destroy();
  }

  // Reads the object's bytes, so that the layout is checked along with the values.
  static const uint8_t* Bytes0() { return reinterpret_cast<const uint8_t*>(SaveData::GetInstance()); }
  template <typename T>
  static T At(size_t offset) {
    T value;
    std::memcpy(&value, Bytes0() + offset, sizeof(T));
    return value;
  }
  static uint32_t Word(size_t image_offset) { return At<uint32_t>(kImage + image_offset); }
  static uint16_t Half(size_t image_offset) { return At<uint16_t>(kImage + image_offset); }
  static int32_t Int(size_t image_offset) { return At<int32_t>(kImage + image_offset); }
  static bool AllBytes(size_t image_offset, size_t size, uint8_t value) {
    for (size_t i = 0; i < size; ++i) {
      if (Bytes0()[kImage + image_offset + i] != value) return false;
    }
    return true;
  }
};

TEST_F(SaveDataTest, ObjectIsAControlHeaderAndThreeImages) {
  SaveData* data = SaveData::GetInstance();
  EXPECT_EQ(sizeof(*data), 834320u);
  EXPECT_EQ(At<int32_t>(0), 0);    // nothing saved or loaded yet
  EXPECT_EQ(At<int32_t>(16), -1);  // no slot
  const uint8_t* base = Bytes0();
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&data->live), base + 32);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&data->saved), base + 32 + 278096);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(&data->spare), base + 32 + 2 * 278096);
  EXPECT_EQ(CreateSaveData(), data);  // made once
}

TEST_F(SaveDataTest, NewGameWritesTheDefaultsOverAClearedImage) {
  SaveData* data = SaveData::GetInstance();
  std::memset(&data->live, 0xAB, sizeof(data->live));
  SaveData::InitNewGame();

  // What a save file shows first: the version, then zero.
  const uint8_t head[6] = {6, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Bytes0() + kImage, head, sizeof(head)), 0);

  struct Field {
    size_t offset;
    int32_t size;  // 2 or 4
    uint32_t value;
  };
  // clang-format off
  const Field fields[] = {
      // Options, difficulties, test-play and story-cleared flags, mode-chapter bits.
      {64, 2, 6}, {66, 2, 6}, {68, 2, 6}, {70, 2, 3}, {72, 2, 1}, {74, 2, 1}, {76, 2, 0},
      {78, 2, 8}, {80, 2, 1}, {82, 2, 1}, {84, 2, 1}, {86, 2, 1}, {88, 2, 0}, {90, 2, 0}, {92, 4, 0},
      // Modes 0, 1, 3, 5, 6 and 8 open; not the debug mode (2).
      {96, 4, 0x16B},
      // New marks of the five galleries (first and last word), viewed bits clear.
      {8792, 4, ~0u}, {8852, 4, ~0u}, {8888, 4, ~0u}, {8900, 4, ~0u}, {8968, 4, ~0u}, {8996, 4, ~0u},
      {9064, 4, ~0u}, {9092, 4, ~0u}, {9160, 4, ~0u}, {9188, 4, ~0u}, {8872, 4, 0}, {9032, 4, 0},
      // Sound gallery: tracks 0, 33 and 95 unlocked.
      {9000, 4, 1u}, {9004, 4, 2u}, {9008, 4, 1u << 31}, {9012, 4, 0},
      // Player character, level, experience, gauges, skill capacity.
      {9194, 2, 7}, {9196, 2, 1}, {9200, 4, 0}, {9204, 2, 10000}, {9206, 2, 10000}, {9208, 2, 10000},
      {9210, 2, 10000}, {9212, 2, 1},
      // Handbook: open but for pages 3 and 40; new marks all set.
      {9216, 4, ~(1u << 3)}, {9220, 4, ~(1u << 8)}, {9224, 4, ~0u}, {9228, 4, ~0u}, {9232, 4, ~0u}, {9740, 4, ~0u},
      // Chapter and save point.
      {9744, 2, 9}, {9746, 2, 11},
      // Truth bullets and items: lists free, marks set.
      {9772, 2, 0xFFFF}, {10282, 2, 0xFFFF}, {10284, 4, ~0u}, {10312, 4, ~0u},
      {10572, 2, 0xFFFF}, {11082, 2, 0xFFFF}, {11596, 4, ~0u}, {11656, 4, ~0u},
      // Costume 2 owned and not new; character flags A set.
      {11660, 4, 1u << 2}, {11664, 4, 0}, {11676, 4, ~(1u << 2)}, {11688, 4, ~0u}, {11692, 4, ~0u}, {11696, 4, 0},
      // Friendship list 1: characters 1-15 at 1.
      {11764, 2, 0}, {11766, 2, 1}, {11794, 2, 1}, {11796, 2, 0},
      // Worn costume, coins, "easy" of the four casino games.
      {11940, 2, 2}, {44736, 4, 0}, {44740, 4, (1u << 1) | (1u << 5) | (1u << 9) | (1u << 13)},
      // Region 5: English voices; French text: header text language 2.
      {274144, 4, 1}, {274152, 4, 0}, {274156, 4, 2},
  };
  // clang-format on
  for (const Field& f : fields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(f.size == 2 ? Half(f.offset) : Word(f.offset), f.value);
  }

  // Trials: every phase empty (kind 255, the rest 0) in all seven blocks.
  for (size_t block : {100u, 1320u, 1320u + 5 * 1220u}) {
    for (size_t phase : {0u, 49u}) {
      EXPECT_EQ(Bytes0()[kImage + block + 24 * phase], 255) << block;
      EXPECT_TRUE(AllBytes(block + 24 * phase + 1, 23, 0)) << block;
    }
    EXPECT_TRUE(AllBytes(block + 1200, 20, 0)) << block;
  }
  EXPECT_EQ(Bytes0()[kImage + 9193], 0);    // auto mode
  EXPECT_TRUE(AllBytes(10316, 256, 0));     // truth-bullet states
  EXPECT_TRUE(AllBytes(11944, 32792, 0));   // both backlog rings
  EXPECT_TRUE(AllBytes(44956, 151552, 0));  // bonus-mode block
  EXPECT_TRUE(AllBytes(274168, 3928, 0));   // reserved tail

  // The two story-script records: their numbers, reset values and the level.
  for (int32_t n = 0; n < 2; ++n) {
    const size_t state = 196512 + 38816 * static_cast<size_t>(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(Int(state), n);
    EXPECT_EQ(SaveData::GetScriptState(n), Bytes0() + kImage + state);
    EXPECT_EQ(Word(state + 1744), 0x80008000u);
    EXPECT_EQ(Half(state + 5808), 100);
    EXPECT_EQ(Half(state + 5814), 15);
    EXPECT_EQ(Int(state + 8028 + 4 * 15), 15);
    EXPECT_EQ(Int(state + 24160), -1);
    EXPECT_EQ(Int(state + 24112), 1);
    EXPECT_EQ(Int(state + 33244), 1);  // the level
    EXPECT_EQ(Int(state + 38800), 6);
    EXPECT_EQ(Int(state + 38804), 6);
  }
}

TEST_F(SaveDataTest, NewGameNamesEveryRowTheDataLacks) {
  Load(PersonTable::Get(resident_), 1, {{"char001", 1}});
  Load(TechouTable::Get(resident_), 1, {{"notes", 0}, {"kiokumap", 3}});
  Load(ModeTable::Get(resident_), 1, {{"ModeFirstGame", 0}, {"ModeExtra", 3}});
  Load(CasinoDifficultyTable::GetTable(resident_, 2), 2, {{"hard", 11}});
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] { SaveData::InitNewGame(); });
  for (const char* line :
       {"new game: no row \"char015\" in PersonTable", "new game: no row \"grimcity\" in TechouTable",
        "new game: no row \"ModeOption\" in ModeTable",
        "new game: no row \"easy\" of casino \"monolith\" in CasinoDifficultyTable"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("kiokumap"), std::string::npos) << log;
  EXPECT_EQ(log.find("Prologue"), std::string::npos) << log;
  // Only the rows that are there set their bits.
  EXPECT_EQ(SaveData::GetInstance()->live.mode_open_bits, (1u << 0) | (1u << 3));
}

TEST_F(SaveDataTest, OptionResetLeavesEverythingElse) {
  SaveData::InitNewGame();
  SaveImage& live = SaveData::GetInstance()->live;
  std::memset(reinterpret_cast<uint8_t*>(&live) + 64, 9, 28);  // options, difficulties and the two flags
  live.invert_horizontal = 1;
  live.message_auto = 1;
  live.voice_language = 0;
  SaveData::ResetOptions();

  const uint16_t options[] = {6, 6, 6, 3, 1, 1, 0, 8, 1, 1};
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Half(64 + 2 * i), options[i]) << i;
  EXPECT_EQ(Int(274152), 0);
  // Difficulties, flags, auto mode and languages are not options.
  for (size_t offset = 84; offset < 92; offset += 2) EXPECT_EQ(Half(offset), 0x0909) << offset;
  EXPECT_EQ(live.message_auto, 1);
  EXPECT_EQ(live.voice_language, 0);
}

TEST_F(SaveDataTest, RevertRollsProgressBackAndKeepsSettings) {
  SaveData::InitNewGame();
  SaveData* data = SaveData::GetInstance();
  data->live.casino_coins = 100;
  SaveData::CopyLiveToSaved();

  SaveData::RevertToSaved();
  EXPECT_EQ(std::memcmp(&data->live, &data->saved, sizeof(SaveImage)), 0);

  data->live.casino_coins = 500;
  data->live.first_difficulty = 2;
  data->live.story_cleared = 1;
  data->live.play_time = 12345;
  data->live.bgm_volume = 2;
  data->live.vibration = 0;
  data->live.invert_horizontal = 1;
  data->live.voice_language = 0;
  data->live.header_text_language = 1;
  data->live.reserved1[10] = 7;
  SaveData::RevertToSaved();

  EXPECT_EQ(data->live.casino_coins, 100);
  EXPECT_EQ(data->live.first_difficulty, 1);
  EXPECT_EQ(data->live.story_cleared, 0);
  EXPECT_EQ(data->live.play_time, 12345u);
  EXPECT_EQ(data->live.bgm_volume, 2);
  EXPECT_EQ(data->live.vibration, 0);
  EXPECT_EQ(data->live.invert_horizontal, 1);
  EXPECT_EQ(data->live.voice_language, 0);
  EXPECT_EQ(data->live.header_text_language, 1);
  EXPECT_EQ(data->live.reserved1[10], 7);
  EXPECT_EQ(data->saved.casino_coins, 100);  // the checkpoint itself is untouched
}

TEST_F(SaveDataTest, ScriptStateResetKinds) {
  SaveData::InitNewGame();
  uint8_t* state = SaveData::GetScriptState(1);
  auto put = [&](size_t offset, int32_t value) { std::memcpy(state + offset, &value, 4); };
  auto get = [&](size_t offset) {
    int32_t value;
    std::memcpy(&value, state + offset, 4);
    return value;
  };
  auto dirty = [&] {
    put(1732, 0x12345678);  // flags 32-63
    put(1736, -1);          // flags 64-95
    put(1752, -1);          // flags 192-223
    put(5840, 0x00420011);  // works 24 and 25
    std::memset(state + 36800, 0x5A, 64);
    put(1000, 99);
    put(38800, 3);
  };

  dirty();
  SaveData::InitScriptState(state, -1);
  EXPECT_EQ(get(38800), 6);
  EXPECT_EQ(get(1000), 99);
  EXPECT_EQ(get(1724), 0);

  SaveData::InitScriptState(state, 2);
  EXPECT_EQ(get(1724), 1);
  EXPECT_EQ(get(1000), 99);

  dirty();
  SaveData::InitScriptState(state, 1);
  EXPECT_EQ(get(0), 1);  // the state number stays
  EXPECT_EQ(get(1732), 0x12345678);
  EXPECT_EQ(get(1736), 0x1800);
  EXPECT_EQ(get(1752), 0xC0);
  EXPECT_EQ(get(5840), 0x00420000);  // work 25 kept, work 24 cleared
  EXPECT_EQ(state[36800], 0x5A);
  EXPECT_EQ(state[36863], 0x5A);
  EXPECT_EQ(get(1000), 0);
  EXPECT_EQ(get(1724), 0);

  dirty();
  SaveData::InitScriptState(state, 0);
  EXPECT_EQ(get(1732), 0);
  EXPECT_EQ(get(1736), 0);
  EXPECT_EQ(get(5840), 0);
  EXPECT_EQ(state[36800], 0);
}

}  // namespace
