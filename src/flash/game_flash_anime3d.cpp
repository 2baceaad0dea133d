#include "flash/game_flash_anime3d.h"

#include <cmath>
#include <cstring>

#include "flash/gx_flash_player.h"
#include "kernel/log.h"
#include "tables/data_table_row.h"

namespace {

using Table = GameFlashAnime3DDataTable;

const DataColumnBinding kColumns[] = {
    {"Frame", Table::kFrame},
    {"PosX", Table::kPosX},
    {"PosY", Table::kPosY},
    {"PosZ", Table::kPosZ},
    {"RotX", Table::kRotX},
    {"RotY", Table::kRotY},
    {"RotZ", Table::kRotZ},
    {"ScaleX", Table::kScaleX},
    {"ScaleY", Table::kScaleY},
    {"Param", Table::kParam},
    {"Label", Table::kLabel},
    {"Next Label", Table::kNextLabel},
    {"", 0},
};
const TableClassInfo kInfo = {"GameFlashAnime3DDataTable", Table::kFileName, kColumns, nullptr};

bool IsSegment(int32_t type) { return type == Table::kLinear || type == Table::kEased; }
bool IsHold(int32_t type) { return type == Table::kHold || type == Table::kHoldToo; }

bool IsIntegerColumn(DataColumnType type) { return type == kDataTypeS32 || type == kDataTypeU32; }
bool IsStringColumn(DataColumnType type) {
  return type == kDataTypeLabel || type == kDataTypeRefer || type == kDataTypeAscii;
}

float Blend(float from, float to, float h) { return from + (to - from) * h; }

}  // namespace

GameFlashAnime3DDataTable::GameFlashAnime3DDataTable() : TableClass(kInfo) {}

bool GameFlashAnime3DDataTable::LoadChecked(const void* image, size_t size) {
  if (!Load(image, size)) return false;
  const char* fault = nullptr;
  const char* column_name = nullptr;
  for (const DataColumnBinding* b = kColumns; b->name[0] != '\0' && fault == nullptr; ++b) {
    const DataColumn* column = FindColumn(b->name);
    column_name = b->name;
    if (column == nullptr || column->count < 1) {
      fault = "is missing";
      break;
    }
    const DataColumnType type = DataColumnTypeFromName(column->type_name);
    if (b->slot == kFrame || b->slot == kParam) {
      if (!IsIntegerColumn(type)) fault = "is not a 32-bit integer";
    } else if (b->slot == kLabel || b->slot == kNextLabel) {
      if (!IsStringColumn(type)) fault = "is not a string";
    } else if (type != kDataTypeF32) {
      fault = "is not a 32-bit float";
    }
  }
  // The label cells index the string pool: every one must lie inside it.
  for (DataTableRow row = FirstRow(); row && fault == nullptr; row.Next()) {
    if (row.GetString(kLabel) == nullptr || row.GetString(kNextLabel) == nullptr) {
      column_name = row.GetString(kLabel) == nullptr ? "Label" : "Next Label";
      fault = "names a string beyond the string pool";
    }
  }
  if (fault == nullptr && GetRowCount() > 0x7FFFFFFFu) {
    column_name = "Frame";
    fault = "has more rows than a key can number";
  }
  if (fault == nullptr) return true;
  KtLog(KtLogLevel::kError, "GameFlashAnime3DDataTable: \"%s\" refused: column \"%s\" %s", kFileName, column_name,
        fault);
  Unload();
  return false;
}

GameFlashAnime3D::GameFlashAnime3D(GxFlashPlayer* player) : player_(player) {}

GameFlashAnime3D::~GameFlashAnime3D() {
  if (loaded_ != 0) table_.Unload();
}

bool GameFlashAnime3D::Load(const void* image, size_t size) {
  if (image == nullptr) return false;
  if (!table_.LoadChecked(image, size)) {
    loaded_ = 0;
    row_count_ = 0;
    source_ = nullptr;
    source_size_ = 0;
    return false;
  }
  loaded_ = 1;
  row_count_ = static_cast<int32_t>(table_.GetRowCount());
  source_ = image;
  source_size_ = size;
  return true;
}

bool GameFlashAnime3D::_ReadKey(int32_t row, GameFlashAnime3DKey* key) const {
  if (row < 0 || row >= row_count_) return false;
  const DataTableRow r(&table_, table_.GetRow(static_cast<uint32_t>(row)));
  if (!r) return false;
  key->row = row;
  key->frame = r.GetS32(Table::kFrame);
  key->param = r.GetS32(Table::kParam);
  key->pos_x = r.GetF32(Table::kPosX);
  key->pos_y = r.GetF32(Table::kPosY);
  key->pos_z = r.GetF32(Table::kPosZ);
  key->rot_x = r.GetF32(Table::kRotX);
  key->rot_y = r.GetF32(Table::kRotY);
  key->rot_z = r.GetF32(Table::kRotZ);
  key->scale_x = r.GetF32(Table::kScaleX);
  key->scale_y = r.GetF32(Table::kScaleY);
  return true;
}

int32_t GameFlashAnime3D::_FindLabel(const char* label) const {
  if (label == nullptr) return -1;
  for (int32_t i = 0; i < row_count_; ++i) {
    const DataTableRow r(&table_, table_.GetRow(static_cast<uint32_t>(i)));
    const char* text = r.GetString(Table::kLabel);
    if (text != nullptr && std::strcmp(text, label) == 0) return i;
  }
  return -1;
}

int32_t GameFlashAnime3D::Play(const char* label) {
  if (label == nullptr || loaded_ == 0) return 0;
  GameFlashAnime3DKey current;
  GameFlashAnime3DKey next = next_;
  if (!_ReadKey(_FindLabel(label), &current)) return 0;
  if (IsSegment(current.param) && !_ReadKey(current.row + 1, &next)) return 0;
  current_ = current;
  next_ = next;
  playing_ = 1;
  finished_ = 0;
  time_ = static_cast<float>(current_.frame);
  return 1;
}

void GameFlashAnime3D::Step() {
  if (player_ == nullptr || loaded_ == 0 || playing_ != 1 || finished_ != 0) return;

  // 1. The time, and the segment it falls in.
  if (IsSegment(current_.param)) {
    time_ += advance_;
    if (time_ >= static_cast<float>(next_.frame)) {
      const float next_frame = static_cast<float>(next_.frame);
      GameFlashAnime3DKey key;
      if (IsHold(next_.param)) {
        time_ = next_frame;
      } else if (IsSegment(next_.param)) {
        if (_ReadKey(next_.row + 1, &key)) {
          current_ = next_;
          next_ = key;
        } else {
          time_ = next_frame;
        }
      } else if (next_.param == Table::kJump) {
        const DataTableRow jump(&table_, table_.GetRow(static_cast<uint32_t>(next_.row)));
        const int32_t target = _FindLabel(jump.GetString(Table::kNextLabel));
        if (!_ReadKey(target, &key)) {
          time_ = next_frame;  // stays on the jump key, unfinished
        } else {
          current_ = key;
          GameFlashAnime3DKey after;
          if (IsSegment(current_.param) && !_ReadKey(current_.row + 1, &after)) {
            time_ = next_frame;
          } else {
            if (IsSegment(current_.param)) next_ = after;
            // The overshoot past the jump carries into the new segment.
            time_ = time_ - next_frame + static_cast<float>(current_.frame);
          }
        }
      }
    }
  }

  // 2. The values.
  GameFlashAnime3DKey values;
  values.scale_x = 1.0f;
  values.scale_y = 1.0f;
  if (IsHold(current_.param)) {
    values = current_;
    finished_ = 1;
  } else if (IsSegment(current_.param)) {
    const float span = static_cast<float>(next_.frame) - static_cast<float>(current_.frame);
    // Two keys on the same frame make an empty segment: the later key holds.
    if (time_ >= static_cast<float>(next_.frame) || !(span > 0.0f)) {
      values = next_;
      if (IsHold(next_.param)) finished_ = 1;
    } else {
      float h = (time_ - static_cast<float>(current_.frame)) / span;
      if (next_.param == Table::kEased) h = std::sin(h * 90.0f * 3.14159265f / 180.0f);
      values.pos_x = Blend(current_.pos_x, next_.pos_x, h);
      values.pos_y = Blend(current_.pos_y, next_.pos_y, h);
      values.pos_z = Blend(current_.pos_z, next_.pos_z, h);
      values.rot_x = Blend(current_.rot_x, next_.rot_x, h);
      values.rot_y = Blend(current_.rot_y, next_.rot_y, h);
      values.rot_z = Blend(current_.rot_z, next_.rot_z, h);
      values.scale_x = Blend(current_.scale_x, next_.scale_x, h);
      values.scale_y = Blend(current_.scale_y, next_.scale_y, h);
    }
  }
  _Apply(values);
}

void GameFlashAnime3D::_Apply(const GameFlashAnime3DKey& key) {
  GxFlashPlayer& p = *player_;
  p.position[0] = key.pos_x;
  p.position[1] = key.pos_y;
  p.position[2] = key.pos_z;
  p.position[3] = 1.0f;
  p.rotation[0] = key.rot_x;
  p.rotation[1] = key.rot_y;
  p.rotation[2] = key.rot_z;
  p.rotation[3] = 1.0f;
  p.scale[0] = key.scale_x;
  p.scale[1] = key.scale_y;
  p.scale[2] = 1.0f;
  p.scale[3] = 1.0f;
}
