#include "world/stage/bg_model_place.h"

#include <cmath>
#include <cstring>

#include "files/package_index.h"
#include "kernel/log.h"
#include "tables/data_table.h"
#include "world/stage/stage_settings.h"

namespace {

constexpr const char* kPlaceTable = "place.dat";
constexpr const char* kKindControl = "操作";
constexpr const char* kKindWater = "水面";

// The water record's groups: their Windows key and their plain key.
struct WaterKey {
  const char* windows;
  const char* plain;
};
constexpr WaterKey kWaterSettings1{"水面Windows1：設定1", "水面1：設定1"};
constexpr WaterKey kWaterSettings2{"水面Windows2：設定2", "水面2：設定2"};
constexpr WaterKey kWaterNormalMap1{"水面Windows3：法線マップ1", "水面3：法線マップ1"};
constexpr WaterKey kWaterNormalMap2{"水面Windows4：法線マップ2", "水面4：法線マップ2"};
constexpr WaterKey kWaterColour{"水面Windows5：色", "水面5：色"};
constexpr const char* kWaterPlate = "水面Windows6：水面板";

// One row as placement reads it.
struct PlaceRow {
  const char* kind = nullptr;
  int32_t id = 0;
  int32_t int1 = 0;
  float value[8] = {};
};

int32_t ParseId(const char* text) { return ParsePlaceId(text); }

class PlaceRows {
 public:
  bool Open(const DataTable& table) {
    table_ = &table;
    kind_ = Column("種類", 2);
    id_ = Column("No.", 2);
    int1_ = Column("int1", 2);
    for (int32_t k = 0; k < 8; ++k) {
      char name[8] = "float1";
      name[5] = char('1' + k);
      value_[k] = Column(name, 4);
    }
    return kind_ >= 0;
  }
  uint32_t Count() const { return table_->GetRowCount(); }
  PlaceRow Row(uint32_t r) const {
    PlaceRow row;
    const uint8_t* bytes = table_->GetRow(r);
    if (bytes == nullptr) return row;
    row.kind = String(bytes, kind_);
    row.id = ParseId(String(bytes, id_));
    if (int1_ >= 0) {
      int16_t v;
      std::memcpy(&v, bytes + int1_, 2);
      row.int1 = v;
    }
    for (int32_t k = 0; k < 8; ++k) {
      if (value_[k] >= 0) std::memcpy(&row.value[k], bytes + value_[k], 4);
    }
    return row;
  }

 private:
  // The column's offset when it lies inside the row with the size asked, else -1.
  int32_t Column(const char* name, uint32_t size) const {
    const DataColumn* column = table_->FindColumn(name);
    if (column == nullptr || column->offset < 0 || uint32_t(column->offset) + size > table_->GetRowSize()) return -1;
    if (DataColumnElementSize(DataColumnTypeFromName(column->type_name)) != int32_t(size)) return -1;
    return column->offset;
  }
  const char* String(const uint8_t* bytes, int32_t offset) const {
    if (offset < 0) return nullptr;
    uint16_t index;
    std::memcpy(&index, bytes + offset, 2);
    return table_->GetString(index);
  }

  const DataTable* table_ = nullptr;
  int32_t kind_ = -1, id_ = -1, int1_ = -1;
  int32_t value_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

bool IsKind(const PlaceRow& row, const char* kind) { return row.kind != nullptr && std::strcmp(row.kind, kind) == 0; }

// The first row of the kind, if any.
bool FindRow(const PlaceRows& rows, const char* kind, PlaceRow* out) {
  for (uint32_t r = 0; r < rows.Count(); ++r) {
    const PlaceRow row = rows.Row(r);
    if (!IsKind(row, kind)) continue;
    *out = row;
    return true;
  }
  return false;
}

// A group's row: its Windows key's first row, else its plain key's.
bool FindWaterRow(const PlaceRows& rows, const WaterKey& key, PlaceRow* out) {
  return FindRow(rows, key.windows, out) || FindRow(rows, key.plain, out);
}

// Every value the sea would take is a number (a table's NaN or infinity
// would reach the sea's shaders).
bool WaterFinite(const MapSeaParams& p) {
  const auto* v = reinterpret_cast<const float*>(&p);
  for (size_t i = 0; i < sizeof(p) / sizeof(float); ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

// The water record of the rows.
BgModelPlace::Water ReadWater(const PlaceRows& rows) {
  BgModelPlace::Water water;
  PlaceRow row;
  MapSeaParams& p = water.params;
  if (FindRow(rows, kKindWater, &row)) water.enabled = 1;
  if (FindWaterRow(rows, kWaterSettings1, &row)) {
    water.enabled = 1;
    p.blend = row.value[0];
    p.height = row.value[1] * 0.01f;
    p.distortion_strength = row.value[2];
    p.specular_power = row.value[3];
    p.width = row.value[4] * 0.01f;
    p.depth = row.value[5] * 0.01f;
  }
  if (FindWaterRow(rows, kWaterSettings2, &row)) {
    water.enabled = 1;
    p.specular_direction[0] = -row.value[0];
    p.specular_direction[1] = row.value[1];
    p.specular_direction[2] = row.value[2];
    p.copy_offset[0] = row.value[3];
    p.copy_offset[1] = row.value[4];
    p.reflect_amount = row.value[5];
    p.fresnel_power = row.value[6];
  }
  for (int32_t map = 0; map < 2; ++map) {
    if (!FindWaterRow(rows, map == 0 ? kWaterNormalMap1 : kWaterNormalMap2, &row)) continue;
    water.enabled = 1;
    float* tiling = map == 0 ? p.tiling : p.tiling2;
    float* speed = map == 0 ? p.animation_speed1 : p.animation_speed2;
    tiling[0] = row.value[0];
    tiling[1] = row.value[1];
    speed[0] = row.value[2];
    speed[1] = row.value[3];
  }
  if (FindWaterRow(rows, kWaterColour, &row)) {
    water.enabled = 1;
    for (int32_t c = 0; c < 3; ++c) {
      p.water_color[c] = row.value[c];
      p.specular_color[c] = row.value[3 + c];
    }
  }
  if (FindRow(rows, kWaterPlate, &row)) water.plate = row.value[0] >= 1.0f ? 1 : 0;
  if (water.enabled != 0 && !WaterFinite(water.params)) {
    KtLog(KtLogLevel::kWarning, "stage: %s: the water record holds a value that is not a number; no sea", kPlaceTable);
    return BgModelPlace::Water{};
  }
  return water;
}

}  // namespace

void BgModelPlace::Clear() {
  lens_flares_.clear();
  starts_.clear();
  look_ats_.clear();
  keys_.clear();
  charas_.clear();
  backgrounds_.clear();
  objects_.clear();
  object_cameras_.clear();
  has_control_ = false;
  control_ = TansakuManager::ControlRecord{};
  has_touch_filter_ = false;
  touch_filter_ = TouchFilterRecord{};
  water_ = Water{};
  // Before the table: the objects' names point into it.
  settings_.Clear();
  table_.Unload();
}


bool BgModelPlace::Read(const PackageIndex& package) {
  Clear();
  const PackageEntry* entry = package.FindEntry(kPlaceTable);
  if (entry == nullptr) return true;
  if (entry->kind != kPackageKindRaw || entry->data == nullptr || entry->size <= 0) {
    KtLog(KtLogLevel::kWarning, "stage: %s is not a readable table", kPlaceTable);
    return false;
  }
  return ReadTable(entry->data, size_t(entry->size));
}

bool BgModelPlace::ReadTable(const void* image, size_t size) {
  Clear();
  PlaceRows rows;
  if (!table_.Parse(image, size) || !rows.Open(table_)) {
    KtLog(KtLogLevel::kWarning, "stage: %s cannot be read (no kind column or a broken table)", kPlaceTable);
    table_.Unload();
    return false;
  }
  // The table stays parsed while the place is read: the objects' names point
  // into its pool.
  settings_.Build(table_);
  const StageControlRecord* control = settings_.GetControl();
  has_control_ = PlaceRowTable(&table_).CountPlaceRows(kKindControl) > 0;
  control_.control_mode = control->control_mode;
  control_.fov = control->fov;
  const StageTouchFilterRecord* touch = settings_.GetTouchFilter();
  has_touch_filter_ = touch->enabled != 0;
  if (has_touch_filter_) {
    // The row being there switches the filter on; int1 numbers its image.
    touch_filter_.enabled = 1;
    touch_filter_.texture = touch->texture;
    touch_filter_.offset_x = touch->values[0];
    touch_filter_.offset_y = touch->values[1];
    touch_filter_.angle_x = touch->values[2];
    touch_filter_.angle_y = touch->values[3];
    touch_filter_.angle_z = touch->values[4];
    touch_filter_.scale_x = touch->values[5];
    touch_filter_.scale_y = touch->values[6];
    touch_filter_.strength = touch->values[7];
  }
  water_ = ReadWater(rows);
  auto copy3 = [](const float* from, float* to) {
    for (int32_t k = 0; k < 3; ++k) to[k] = from[k];
  };
  const auto& starts = settings_.GetStartPoints();
  for (int32_t i = 0; i < starts.Count(); ++i) {
    const StageStartPoint& r = *starts.GetByIndex(i);
    Start start{r.id, {}};
    copy3(r.position, start.point.position);
    start.point.yaw = r.yaw;
    start.point.pitch = r.pitch;
    start.point.fov = r.fov;
    starts_.push_back(start);
  }
  const auto& look_ats = settings_.GetLookAtPoints();
  for (int32_t i = 0; i < look_ats.Count(); ++i) {
    const StageLookAtPoint& r = *look_ats.GetByIndex(i);
    LookAt look{r.id, {}};
    copy3(r.position, look.point.position);
    look.point.distance = r.distance;
    look.point.yaw_minimum = r.yaw_minimum;
    look.point.yaw_maximum = r.yaw_maximum;
    look_ats_.push_back(look);
  }
  const auto& keys = settings_.GetAppearanceKeys();
  for (int32_t i = 0; i < keys.Count(); ++i) {
    const StageAppearanceKey& r = *keys.GetByIndex(i);
    Key key{r.id, {}};
    copy3(r.position, key.key.position);
    key.key.distance = r.distance;
    key.key.yaw = r.yaw;
    key.key.pitch = r.pitch;
    key.key.fov = r.fov;
    key.key.frame = r.frame;
    keys_.push_back(key);
  }
  const auto& charas = settings_.GetCharacters();
  for (int32_t i = 0; i < charas.Count(); ++i) {
    const StageCharacterPoint& r = *charas.GetByIndex(i);
    CharaPoint chara;
    chara.id = r.id;
    copy3(r.position, chara.position);
    // A scale of 0 (or less) would hide the character: it stands at 1.
    chara.scale = r.scale[0] > 0.0f ? r.scale[0] : 1.0f;
    chara.yaw = r.yaw;
    charas_.push_back(chara);
  }
  const auto& backgrounds = settings_.GetBackgroundObjects();
  for (int32_t i = 0; i < backgrounds.Count(); ++i) {
    const StageBackgroundObject& r = *backgrounds.GetByIndex(i);
    BackgroundObject object;
    object.id = r.id;
    copy3(r.position, object.position);
    object.scale[0] = r.scale[0];
    object.scale[1] = r.scale[1];
    object.yaw = r.yaw;
    backgrounds_.push_back(object);
  }
  const auto& objects = settings_.GetObjects();
  for (int32_t i = 0; i < objects.Count(); ++i) {
    const StageObject& r = *objects.GetByIndex(i);
    Object object{r.id, {}};
    object.object.marker_kind = r.marker_kind;
    copy3(r.position, object.object.position);
    object.object.yaw = r.yaw;
    objects_.push_back(object);
  }
  const auto& cameras = settings_.GetObjectCameras();
  for (int32_t i = 0; i < cameras.Count(); ++i) {
    const StageObjectCamera& r = *cameras.GetByIndex(i);
    ObjectCameraEntry entry{r.id, {}};
    entry.camera.height = r.height;
    entry.camera.distance = r.distance;
    entry.camera.yaw = r.yaw;
    entry.camera.pitch = r.pitch;
    entry.camera.fov = r.fov;
    entry.camera.fixed = r.fixed;
    object_cameras_.push_back(entry);
  }
  const auto& flares = settings_.GetLensFlares();
  for (int32_t i = 0; i < flares.Count(); ++i) {
    const StageLensFlare& r = *flares.GetByIndex(i);
    LensFlareStageRecord flare;
    flare.id = r.id;
    flare.number = r.flare;
    flare.position = KtVector{r.position[0], r.position[1], r.position[2], 1.0f};
    flare.size = r.size;
    lens_flares_.push_back(flare);
  }
  return true;
}

bool BgModelPlace::GetStartPoint(int32_t id, TansakuManager::StartPoint* out) const {
  for (const Start& s : starts_) {
    if (s.id == id) return *out = s.point, true;
  }
  return false;
}

bool BgModelPlace::GetLookAtPoint(int32_t id, TansakuManager::LookAtPoint* out) const {
  for (const LookAt& l : look_ats_) {
    if (l.id == id) return *out = l.point, true;
  }
  return false;
}

bool BgModelPlace::GetAppearanceKey(int32_t id, TansakuManager::AppearanceKey* out) const {
  for (const Key& k : keys_) {
    if (k.id == id) return *out = k.key, true;
  }
  return false;
}

bool BgModelPlace::GetCharaPoint(int32_t id, TansakuManager::CharaPoint* out) const {
  for (const CharaPoint& c : charas_) {
    if (c.id != id) continue;
    for (int32_t i = 0; i < 3; ++i) out->position[i] = c.position[i];
    out->yaw = c.yaw;
    out->scale = c.scale;
    return true;
  }
  return false;
}

bool BgModelPlace::GetObject(int32_t id, TansakuManager::StageObject* out) const {
  for (const Object& o : objects_) {
    if (o.id == id) return *out = o.object, true;
  }
  return false;
}

bool BgModelPlace::GetObjectCamera(int32_t id, TansakuManager::ObjectCamera* out) const {
  for (const ObjectCameraEntry& c : object_cameras_) {
    if (c.id == id) return *out = c.camera, true;
  }
  return false;
}

const BgModelPlace::BackgroundObject* BgModelPlace::FindBackgroundObject(int32_t id) const {
  for (const BackgroundObject& b : backgrounds_) {
    if (b.id == id) return &b;
  }
  return nullptr;
}

bool BgModelPlace::GetControlRecord(TansakuManager::ControlRecord* out) const {
  if (!has_control_) return false;
  *out = control_;
  return true;
}
