// The input layer's first-run bindings, read back through the settings file's
// key words: the key numbers of PadInputManager are those of "config.txt".
#include <gtest/gtest.h>

#include <string>

#include "media/pad_input_manager.h"
#include "shell/game_config.h"

namespace {

TEST(PadInputDefaultsTest, TheDefaultRowsNameTheirKeys) {
  // clang-format off
  static constexpr const char* kRows[PadInputManager::kActionCount][PadInputManager::kSlotCount] = {
      {"key_w", "up_arrow"}, {"key_s", "down_arrow"}, {"key_a", "left_arrow"}, {"key_d", "right_arrow"},
      {"key_e", "space"},    {},                      {},                      {"key_q"},
      {},                    {},                      {"key_z"},               {"escape", "key_r", "key_x"},
      {"f1"},                {"return"},              {"f3"},                  {"f2"},
      {"return", "space", "escape"},                  {"key_w"},               {"key_s"},
      {"key_a"},             {"key_d"},               {"up_arrow"},            {"down_arrow"},
      {"left_arrow"},        {"right_arrow"},         {"left_arrow", "key_q"}, {"right_arrow", "key_e"},
      {"l_shift"},           {"l_ctrl", "escape", "key_x"},                    {"key_w"},
      {"key_a"},             {"key_s"},               {"key_d"},               {"slash"},
      {"key_z", "return"}};
  // clang-format on
  for (int32_t action = 0; action < PadInputManager::kActionCount; ++action) {
    for (int32_t slot = 0; slot < PadInputManager::kSlotCount; ++slot) {
      SCOPED_TRACE(std::to_string(action) + "/" + std::to_string(slot));
      const int32_t key = PadInputManager::kDefaultKeyTable[action][slot];
      if (kRows[action][slot] == nullptr) {
        EXPECT_EQ(key, 0);
      } else {
        ASSERT_GT(key, 0);
        EXPECT_STREQ(GameConfig::GetWord(GameConfig::kFirstKeyWord - 1 + key), kRows[action][slot]);
      }
    }
  }
  // The settings file's first-run bindings are these.
  int bindings[GameConfig::kActionCount][GameConfig::kSlotCount];
  GameConfig::GetDefaultBindings(bindings);
  for (int action = 0; action < GameConfig::kActionCount; ++action)
    for (int slot = 0; slot < GameConfig::kSlotCount; ++slot)
      EXPECT_EQ(bindings[action][slot], PadInputManager::kDefaultKeyTable[action][slot]);
}

// The four push actions answer the face buttons (push_w Y on top, push_s X on
// the left, push_a A at the bottom, push_d B on the right), so their keys are
// the keyboard's W, A, S, D at the same places: the scrum's prompt shows a
// button by its place, and the key under the finger there must answer it.
TEST(PadInputDefaultsTest, ThePushKeysStandWhereTheirFaceButtonsDo) {
  struct Row {
    int32_t push;       // the push action
    int32_t direction;  // the d-pad action at its face button's place
    const char* key;
  };
  const Row rows[] = {{29, 0, "key_w"}, {30, 2, "key_a"}, {31, 1, "key_s"}, {32, 3, "key_d"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(GameConfig::GetWord(GameConfig::kFirstActionKey + row.push));
    const int32_t key = PadInputManager::kDefaultKeyTable[row.push][0];
    EXPECT_EQ(key, PadInputManager::kDefaultKeyTable[row.direction][0]);
    EXPECT_STREQ(GameConfig::GetWord(GameConfig::kFirstKeyWord - 1 + key), row.key);
    EXPECT_EQ(PadInputManager::kDefaultKeyTable[row.push][1], 0);
  }
}

}  // namespace
