#pragma once
// A fixture for the save-image accessors: the SaveData object after a new
// game, resident tables written by our table writer with the rows a test
// names, and the progress achievements the accessors request.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "save/save_access.h"
#include "save/save_data.h"
#include "shell/trophy_manager.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_table_builder.h"

namespace q7test {

// Resident tables written by our table writer with the rows a test names;
// the images stay alive as long as the loaded tables read them.
class ResidentRows {
 protected:
  using Rows = std::vector<std::pair<std::string, int32_t>>;  // label, save number

  // The name of the column a class binds to `slot`.
  static std::string ColumnOf(const TableClassInfo& info, int32_t slot) {
    for (const DataColumnBinding* b = info.columns; b->name[0] != '\0'; ++b) {
      if (b->slot == slot) return b->name;
    }
    ADD_FAILURE() << info.class_name << " has no slot " << slot;
    return "";
  }

  // Rows of a labelled table with their save numbers (a u16 column at `save_slot`).
  void Load(TableClass* table, int32_t save_slot, const Rows& rows) {
    ASSERT_NE(table, nullptr);
    const TableClassInfo& info = table->GetInfo();
    const std::string save_column = ColumnOf(info, save_slot);
    ResidentTableBuilder builder(info);
    builder.Type(save_column, "u16");
    for (const auto& [label, save_no] : rows) {
      builder.Row({{info.label_column, {label}}, {save_column, {std::to_string(save_no)}}});
    }
    KeepAndLoad(table, builder.Build());
  }

  void KeepAndLoad(TableClass* table, std::vector<uint8_t> image) {
    images_.push_back(std::move(image));  // a loaded table reads its image in place
    ASSERT_TRUE(table->Load(images_.back().data(), images_.back().size()));
  }

  GameResidentManager* resident_ = nullptr;
  std::vector<std::vector<uint8_t>> images_;
};

class SaveTableTest : public ::testing::Test, public ResidentRows {
 protected:
  void SetUp() override {
    resident_ = GameResidentManager::Create();
    ASSERT_NE(resident_, nullptr);
    ASSERT_NE(CreateSaveData(), nullptr);
    SaveData::InitNewGame();
    ASSERT_NE(TrophyManager::Create(), nullptr);
    Trophies().clear();
    SetSaveTrophyListenerForTest([](int32_t id) { Trophies().push_back(id); });
  }

  void TearDown() override {
    SetSaveTrophyListenerForTest(nullptr);
    TrophyManager::Destroy();
    SaveData::Destroy();
    GameResidentManager::Destroy();
  }

  // Achievement ids requested since the last call.
  static std::vector<int32_t>& Trophies() {
    static std::vector<int32_t> ids;
    return ids;
  }
  static std::vector<int32_t> TakeTrophies() { return std::exchange(Trophies(), {}); }

  static SaveImage& Live() { return SaveData::GetInstance()->live; }
};

}  // namespace q7test
