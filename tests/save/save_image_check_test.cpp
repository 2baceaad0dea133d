#include "save/save_image_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "save/save_data.h"

namespace {

class SaveImageCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
  }
  void TearDown() override { SaveData::Destroy(); }

  static SaveImage& Live() { return SaveData::GetInstance()->live; }

  static void PutWord(BacklogRing& ring, uint32_t index, uint16_t value) {
    std::memcpy(ring.buffer + 2 * (index % 8192), &value, sizeof(value));
  }
  // One record as the ring stores it, from `at`: voice length, speaker,
  // portrait, voice words, text, 0. Answers the words written.
  static uint32_t PutRecord(BacklogRing& ring, uint32_t at, uint16_t voice_length, const std::vector<uint16_t>& rest) {
    PutWord(ring, at, voice_length);
    PutWord(ring, at + 1, 7);
    PutWord(ring, at + 2, 1);
    for (uint32_t i = 0; i < rest.size(); ++i) PutWord(ring, at + 3 + i, rest[i]);
    return 3 + static_cast<uint32_t>(rest.size());
  }
  static void SetHeader(BacklogRing& ring, uint32_t write, uint32_t oldest, uint32_t used) {
    ring.header[0] = write;
    ring.header[1] = oldest;
    ring.header[2] = used;
  }

  template <typename T>
  static void PutState(int32_t n, size_t offset, T value) {
    std::memcpy(SaveData::GetScriptState(n) + offset, &value, sizeof(value));
  }
};

TEST_F(SaveImageCheckTest, ImagesTheGameWritesPass) {
  std::string reason = "untouched";
  EXPECT_TRUE(CheckSaveImage(Live(), &reason));
  EXPECT_EQ(reason, "untouched");

  // Two records, the second wrapping from the ring's last word to its first;
  // a voice name of four bytes and one of three.
  BacklogRing& ring = Live().backlog[1];
  uint32_t at = 8185;
  at += PutRecord(ring, at, 4, {0x766F, 0x3031, 'a', 'b', 'c', 0});
  at += PutRecord(ring, at, 3, {0x6162, 0x6300, 'x', 0});
  SetHeader(ring, at % 8192, 8185, at - 8185);
  EXPECT_TRUE(CheckSaveImage(Live(), &reason)) << reason;

  // Everything at its caps.
  SaveData::UnlockAll();
  for (uint16_t& count : Live().item_counts) count = 999;
  Live().gaya_break_count = 100000;
  Live().character_lov[15] = 100;
  Live().friendship_level0[31] = 3;
  Live().text_language_stamp = 6;
  // Past the end marker the recent list is not read.
  Live().recent_items[0] = 0xFFFF;
  Live().recent_items[1] = 4000;
  EXPECT_TRUE(CheckSaveImage(Live(), &reason)) << reason;
  EXPECT_TRUE(CheckSaveImage(Live(), nullptr));
}

// The volumes and speeds are the player's settings: out of their caps they
// are brought back in, the image still passes, and the changes make one line.
TEST_F(SaveImageCheckTest, OptionValuesOutsideTheirCapsAreClamped) {
  struct Case {
    std::function<void(SaveImage&)> change;
    const char* line;
    uint16_t bgm, se, voice, cursor, text;
  };
  const std::vector<Case> cases = {
      {[](SaveImage&) {}, "", 10, 10, 10, 3, 5},
      {[](SaveImage& i) { i.bgm_volume = 11; }, "BGM volume 11 -> 10", 10, 10, 10, 3, 5},
      {[](SaveImage& i) { i.voice_volume = 65535; }, "voice volume 65535 -> 10", 10, 10, 10, 3, 5},
      {[](SaveImage& i) { i.cursor_speed = 0; }, "cursor speed 0 -> 1", 10, 10, 10, 1, 5},
      {[](SaveImage& i) { i.cursor_speed = 6; }, "cursor speed 6 -> 5", 10, 10, 10, 5, 5},
      {[](SaveImage& i) { i.text_speed = 11; }, "text speed 11 -> 10", 10, 10, 10, 3, 10},
      {[](SaveImage& i) {
         i.se_volume = 200;
         i.text_speed = 0;
       },
       "SE volume 200 -> 10, text speed 0 -> 1", 10, 10, 10, 3, 1},
  };
  for (const Case& c : cases) {
    SaveData::InitNewGame();
    Live().bgm_volume = Live().se_volume = Live().voice_volume = 10;
    Live().cursor_speed = 3;
    Live().text_speed = 5;
    c.change(Live());
    SCOPED_TRACE(c.line);
    std::string reason;
    EXPECT_TRUE(CheckSaveImage(Live(), &reason)) << reason;
    EXPECT_EQ(ClampSaveOptions(&Live()), c.line);
    EXPECT_EQ(Live().bgm_volume, c.bgm);
    EXPECT_EQ(Live().se_volume, c.se);
    EXPECT_EQ(Live().voice_volume, c.voice);
    EXPECT_EQ(Live().cursor_speed, c.cursor);
    EXPECT_EQ(Live().text_speed, c.text);
    EXPECT_EQ(ClampSaveOptions(&Live()), "");  // in range now
  }
  EXPECT_EQ(ClampSaveOptions(nullptr), "");
}

TEST_F(SaveImageCheckTest, DamagedImagesAreRefusedWithOneLine) {
  struct Case {
    std::function<void(SaveImage&)> damage;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {[](SaveImage& i) { i.format_version = 7; }, "format version is 7, outside 1-6"},
      {[](SaveImage& i) { i.format_version = 0; }, "format version is 0, outside 1-6"},
      {[](SaveImage& i) { i.first_chapter_cleared = 2; }, "first-chapter-cleared flag is 2, outside 0-1"},
      {[](SaveImage& i) { i.vibration = 2; }, "vibration is 2, outside 0-1"},
      {[](SaveImage& i) { i.first_difficulty = 3; }, "first difficulty is 3, outside 0-2"},
      {[](SaveImage& i) { i.second_difficulty = 3; }, "second difficulty is 3, outside 0-2"},
      {[](SaveImage& i) { i.message_auto = 2; }, "message auto mode is 2, outside 0-1"},
      {[](SaveImage& i) { i.voice_language = 2; }, "voice language is 2, outside 0-1"},
      {[](SaveImage& i) { i.header_text_language = -1; }, "header text language is -1, outside 0-2"},
      {[](SaveImage& i) { i.text_language_stamp = 7; }, "text-language stamp is 7, outside 0-6"},
      {[](SaveImage& i) { i.level = 0; }, "level is 0, outside 1-99"},
      {[](SaveImage& i) { i.level = 100; }, "level is 100, outside 1-99"},
      {[](SaveImage& i) { i.experience = 168501; }, "experience is 168501, above 168500"},
      {[](SaveImage& i) { i.experience = -1; }, "experience is -1, below 0"},
      {[](SaveImage& i) { i.skill_capacity = 100; }, "skill capacity is 100, above 99"},
      {[](SaveImage& i) { i.friendship_points = 1000; }, "friendship points is 1000, above 999"},
      {[](SaveImage& i) { i.medals = 1000; }, "medals is 1000, above 999"},
      {[](SaveImage& i) { i.casino_coins = 1000000000; }, "casino coins is 1000000000, above 999999999"},
      {[](SaveImage& i) { i.casino_coins = -5; }, "casino coins is -5, below 0"},
      {[](SaveImage& i) { i.object_reaction_count = 100001; }, "object-reaction counter is 100001, above 100000"},
      {[](SaveImage& i) { i.item_counts[12] = 1000; }, "item count of save number 12 is 1000, above 999"},
      {[](SaveImage& i) {
         i.recent_items[0] = 3;
         i.recent_items[1] = 256;
       },
       "recent-item entry 1 is save number 256, beyond the 256 items"},
      {[](SaveImage& i) { i.truth_bullets[200] = 300; }, "truth-bullet entry 200 is save number 300"},
      {[](SaveImage& i) { i.player_character = 32; }, "player character is save number 32, beyond the 32 characters"},
      {[](SaveImage& i) { i.worn_costume = 128; }, "worn costume is save number 128, beyond the 128 costumes"},
      {[](SaveImage& i) { i.friendship_level0[31] = 4; }, "friendship level 0 of character 31 is 4, above 3"},
      {[](SaveImage& i) { i.friendship_level1[2] = 7; }, "friendship level 1 of character 2 is 7, above 6"},
      {[](SaveImage& i) { i.character_lov[3] = 101; }, "LOV of character 3 is 101, outside 0-100"},
      {[](SaveImage& i) { i.character_lov[3] = -1; }, "LOV of character 3 is -1, outside 0-100"},
      {[](SaveImage& i) {
         i.current_trial.phases[4].kind = 2;
         i.current_trial.phases[4].first_difficulty = 3;
       },
       "current trial phase 4 has difficulties 3 and 0, outside 0-2"},
      {[](SaveImage& i) {
         i.chapter_trials[5].phases[0].kind = 0;
         i.chapter_trials[5].phases[0].route_flag = 2;
       },
       "chapter 6 trial phase 0 has route flag 2, outside 0-1"},
      {[](SaveImage& i) { i.chapter_trials[2].medals = 1000; }, "chapter 3 trial medals are 1000, outside 0-999"},
      {[](SaveImage& i) { SetHeader(i.backlog[0], 8192, 0, 0); },
       "backlog 0 header (write 8192, oldest 0, used 0) is outside the ring of 8192 words"},
      {[](SaveImage& i) { SetHeader(i.backlog[1], 0, 0, 8193); },
       "backlog 1 header (write 0, oldest 0, used 8193) is outside the ring"},
      {[](SaveImage& i) { SetHeader(i.backlog[0], 5, 0, 4); },
       "backlog 0 header (write 5, oldest 0, used 4) does not add up"},
      {[](SaveImage& i) {
         PutRecord(i.backlog[0], 0, 0, {'a', 0});
         SetHeader(i.backlog[0], 3, 0, 3);
       },
       "backlog 0 record 0 is cut off by the used words"},
      {[](SaveImage& i) {
         PutRecord(i.backlog[0], 0, 20, {'a', 0});  // ten voice words, five words used
         SetHeader(i.backlog[0], 5, 0, 5);
       },
       "backlog 0 record 0 has a voice name longer than the used words"},
      {[](SaveImage& i) {
         const uint32_t words = PutRecord(i.backlog[1], 0, 0, {'a', 0});
         PutRecord(i.backlog[1], words, 0, {'b', 'c'});  // the second text has no 0 word
         SetHeader(i.backlog[1], words + 5, 0, words + 5);
       },
       "backlog 1 record 1 has no end of text inside the used words"},
      {[](SaveImage&) { PutState(0, 0, int32_t{1}); }, "story-script state 0 holds state number 1"},
      {[](SaveImage&) { PutState(1, 38800, int32_t{7}); }, "story-script state 1 has format version 7, outside 1-6"},
      {[](SaveImage&) { PutState(0, 38804, int32_t{1000}); }, "story-script state 0 has script folder 1000"},
      {[](SaveImage&) { PutState(0, 1708, uint8_t{5}); }, "story-script state 0 has call depth 5, outside 0-4"},
      {[](SaveImage&) { PutState(1, 1709, uint8_t{7}); }, "story-script state 1 has scene kind 7, outside 0-6"},
      {[](SaveImage&) { PutState(0, 1648 + 4 * 14, int32_t{3}); },
       "story-script state 0 has package state 3 for group 14, not 0, 1, 2 or 5"},
      {[](SaveImage&) { PutState(0, 24158, int16_t{11}); }, "story-script state 0 has 11 light sets, outside 0-10"},
      {[](SaveImage&) { PutState(1, 24158, int16_t{-1}); }, "story-script state 1 has -1 light sets"},
      {[](SaveImage&) { PutState(0, 33140, uint8_t{5}); }, "story-script state 0 has 5 key entries, outside 0-4"},
      {[](SaveImage&) { PutState(0, 35268 + 12, int32_t{12}); },
       "story-script state 0 has 12 walking steps in group 3, outside 0-11"},
      {[](SaveImage&) { PutState(0, 8092, int16_t{3}); }, "story-script state 0 has trial tint 3, above 2"},
      {[](SaveImage&) { std::memset(SaveData::GetScriptState(1) + 324 + 2 * 64, 'a', 64); },
       "story-script state 1: script file name 2 does not end inside its 64 bytes"},
      {[](SaveImage&) { std::memset(SaveData::GetScriptState(0) + 35212, 'k', 32); },
       "story-script state 0: truth-bullet name 0 does not end inside its 32 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    SaveData::InitNewGame();
    c.damage(Live());
    std::string reason;
    EXPECT_FALSE(CheckSaveImage(Live(), &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    EXPECT_FALSE(CheckSaveImage(Live(), nullptr));
  }
}

}  // namespace
