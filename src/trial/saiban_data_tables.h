#pragma once
// The courtroom's three data tables: the camera patterns
// ("saiban_camera_data.dat"), the characters' position numbers
// ("saiban_chara_pos.dat") and their angles ("saiban_chara_rot.dat"). They
// load once with the trial manager from the resident data; a file that is
// missing leaves its table empty (logged), and a column a file lacks reads 0.
//
// Logic thread only, after the build.
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"
#include "tables/table_class.h"

class GameResidentManager;

// One camera pattern row; the accessors read a null row as zeros.
class SaibanCameraDataTable : public TableClass {
 public:
  static constexpr const char* kFileName = "saiban_camera_data.dat";
  static const TableClassInfo kInfo;
  SaibanCameraDataTable();

  // The seven values of a pose, in column order from ROT.
  enum PoseValue : int32_t { kRot, kRotZ, kHeight, kLen, kFovy, kUp, kPos, kPoseValues };

  static int16_t GetId(const DataTableRow& row) { return row.GetS16(0); }
  static float GetSpeed(const DataTableRow& row) { return row.GetF32(1); }
  static float GetFrame(const DataTableRow& row) { return row.GetF32(2); }
  static float GetStart(const DataTableRow& row, int32_t value) { return row.GetF32(3 + value); }
  static float GetEnd(const DataTableRow& row, int32_t value) { return row.GetF32(10 + value); }
  static int16_t GetLoop(const DataTableRow& row) { return row.GetS16(17); }
  static int16_t GetType(const DataTableRow& row) { return row.GetS16(18); }
  static int16_t GetDof(const DataTableRow& row) { return row.GetS16(19); }
};

class SaibanCharaPosDataTable : public TableClass {
 public:
  static constexpr const char* kFileName = "saiban_chara_pos.dat";
  static const TableClassInfo kInfo;
  SaibanCharaPosDataTable();

  static int32_t GetId(const DataTableRow& row) { return row.GetS32(0); }
  // The position number of a character id (0-15, 20-25) taken as signed; -1 for any other id.
  static int32_t GetPositionNumber(const DataTableRow& row, int32_t chara);
};

class SaibanCharaRotDataTable : public TableClass {
 public:
  static constexpr const char* kFileName = "saiban_chara_rot.dat";
  static const TableClassInfo kInfo;
  SaibanCharaRotDataTable();

  static int32_t GetId(const DataTableRow& row) { return row.GetS32(0); }
  // The stored angle of a character id (0-21) negated; 0 for any other id.
  static float GetAngle(const DataTableRow& row, int32_t chara);
};

// A table file's bytes as the resident data holds them (null: missing).
struct SaibanTableImage {
  const void* data = nullptr;
  size_t size = 0;
};

struct SaibanTableImages {
  SaibanTableImage camera, position, rotation;
  // The three files of the resident data (missing ones stay null).
  static SaibanTableImages FromResident(const GameResidentManager* resident);
};

class SaibanDataTables {
 public:
  SaibanDataTables() = default;
  SaibanDataTables(const SaibanDataTables&) = delete;
  SaibanDataTables& operator=(const SaibanDataTables&) = delete;

  // Parses the three images (which stay in memory as long as the tables);
  // a missing or refused image leaves its table empty, logged.
  void Load(const SaibanTableImages& images);

  // The first camera row whose 16-bit ID equals `id`; an empty cursor when
  // none does or the table is empty.
  DataTableRow FindCameraRow(int32_t id) const;
  int32_t GetCameraRowCount() const { return camera_row_count_; }

  // The position row of the current seat set and the rotation row of set 0
  // (empty cursors when the tables lack them).
  DataTableRow GetPositionRow() const;
  DataTableRow GetRotationRow() const;
  int32_t GetSeatSet() const { return seat_set_; }

  // A character's position number (-1 for an id without a column) and its
  // angle, read from the rows in use.
  int32_t GetPositionNumber(int32_t chara) const;
  float GetAngle(int32_t chara) const;

  const SaibanCameraDataTable& camera() const { return camera_; }
  const SaibanCharaPosDataTable& position() const { return position_; }
  const SaibanCharaRotDataTable& rotation() const { return rotation_; }

 private:
  SaibanCameraDataTable camera_;
  SaibanCharaPosDataTable position_;
  SaibanCharaRotDataTable rotation_;
  int32_t camera_row_count_ = 0;
  int32_t seat_set_ = 0;
};
