#include "trial/saiban_data_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "saiban_test_tables.h"

namespace {

using q7test::CameraRow;
using q7test::CameraTable;
using q7test::CourtTables;

const std::vector<int32_t> kPositionIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25};

// Set 1 gives every character position number 7, set 0 gives character c
// 100 + c (5 a negative one).
std::vector<uint8_t> PositionTable() {
  std::vector<std::string> set1 = {"1"}, set0 = {"0"};
  for (int32_t c : kPositionIds) {
    set1.push_back("7");
    set0.push_back(std::to_string(c == 5 ? -3 : 100 + c));
  }
  set1.push_back("0");
  set0.push_back("0");
  return q7test::SeatTable("s16", kPositionIds, {set1, set0}, "\t定数:s32");
}

// The rotation row of `set` stores 10 + c for character c.
std::vector<uint8_t> RotationTable(int32_t set) {
  std::vector<int32_t> ids;
  std::vector<std::string> row = {std::to_string(set)};
  for (int32_t c = 0; c <= 21; ++c) {
    ids.push_back(c);
    row.push_back(std::to_string(10 + c));
  }
  return q7test::SeatTable("f32", ids, {row});
}

TEST(SaibanDataTablesTest, ReadsTheCameraRowsAndTheRowsInUseOfTheSeatingTables) {
  CourtTables files{CameraTable({{.id = 3, .frame = 30.0f, .loop = 1, .type = 1, .dof = 2},
                                 {.id = 4, .frame = 40.0f},
                                 {.id = 3, .frame = 99.0f},
                                 {.id = -2, .frame = 5.0f}}),
                    PositionTable(), RotationTable(0)};
  SaibanDataTables tables;
  tables.Load(files.Images());
  EXPECT_EQ(tables.GetCameraRowCount(), 4);
  EXPECT_EQ(tables.GetSeatSet(), 0);
  struct Case {
    int32_t id;
    bool found;
    float frame;
  };
  // The first row of an ID wins; IDs compare in 16 bits.
  for (const Case& c : {Case{3, true, 30.0f}, Case{4, true, 40.0f}, Case{65534, true, 5.0f}, Case{5, false, 0.0f}}) {
    SCOPED_TRACE(c.id);
    const DataTableRow row = tables.FindCameraRow(c.id);
    EXPECT_EQ(row.IsValid(), c.found);
    EXPECT_EQ(SaibanCameraDataTable::GetFrame(row), c.frame);
  }
  const DataTableRow row3 = tables.FindCameraRow(3);
  EXPECT_EQ(SaibanCameraDataTable::GetLoop(row3), 1);
  EXPECT_EQ(SaibanCameraDataTable::GetType(row3), 1);
  EXPECT_EQ(SaibanCameraDataTable::GetDof(row3), 2);

  struct Chara {
    int32_t id, position;
    float angle;
  };
  for (const Chara& c : {Chara{0, 100, -10.0f}, Chara{5, -3, -15.0f}, Chara{15, 115, -25.0f}, Chara{16, -1, -26.0f},
                         Chara{20, 120, -30.0f}, Chara{21, 121, -31.0f}, Chara{25, 125, 0.0f}, Chara{26, -1, 0.0f},
                         Chara{-1, -1, 0.0f}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(tables.GetPositionNumber(c.id), c.position);
    EXPECT_EQ(tables.GetAngle(c.id), c.angle);
  }
}

TEST(SaibanDataTablesTest, MissingFilesAndRowsLeaveEmptyCursorsAndMissingColumnsReadZero) {
  struct Case {
    const char* name;
    CourtTables files;
    int32_t rows;
    float frame_of_1;
    int16_t loop_of_1;
    int32_t position_of_0;
    float angle_of_0;
  };
  const Case cases[] = {
      {"no files at all", {}, 0, 0.0f, 0, 0, 0.0f},
      {"a camera table without rows", {CameraTable({})}, 0, 0.0f, 0, 0, 0.0f},
      {"a camera table without \"Loop\"",
       {CameraTable({{.id = 1, .frame = 12.0f, .loop = 1}}, "Loop")}, 1, 12.0f, 0, 0, 0.0f},
      {"no position row of set 0, no rotation row of set 0",
       {CameraTable({{.id = 1, .frame = 12.0f, .loop = 1}}), q7test::SeatTable("s16", {0}, {{"4", "9"}}), RotationTable(3)},
       1, 12.0f, 1, 0, 0.0f},
      {"a file that is no table", {{1, 2, 3}, {}, {}}, 0, 0.0f, 0, 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaibanDataTables tables;
    tables.Load(c.files.Images());
    EXPECT_EQ(tables.GetCameraRowCount(), c.rows);
    const DataTableRow row = tables.FindCameraRow(1);
    EXPECT_EQ(row.IsValid(), c.rows > 0);
    EXPECT_EQ(SaibanCameraDataTable::GetFrame(row), c.frame_of_1);
    EXPECT_EQ(SaibanCameraDataTable::GetLoop(row), c.loop_of_1);
    EXPECT_FALSE(tables.FindCameraRow(0).IsValid());
    EXPECT_EQ(tables.GetPositionNumber(0), c.position_of_0);
    EXPECT_EQ(tables.GetAngle(0), c.angle_of_0);
  }
}

}  // namespace
