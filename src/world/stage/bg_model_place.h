#pragma once
// BgModelPlace: what placement reads of the stage's setting table
// "place.dat" (rows tagged by a kind key, an id, int1, float1-float8 and a
// name): the control record ("操作", "画角"), the start points ("開始位置"),
// the look-at points ("注視点座標"), the appearance's camera keys
// ("出現カメラアニメ"), the character points ("キャラ": the
// character standing there is the id's, shown by the stage model) and the
// background objects ("背景オブジェクト": where stage object n stands) and the objects
// ("オブジェクト": where the marker of object n stands). Stage files are in centimetres with
// the x axis and the turn about the vertical axis mirrored; the records hold
// world units. The stage reads it when its package has loaded and clears it
// with the stage; exploration looks entries up through it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model_components/map_sea_shading.h"
#include "postprocess/postprocess_touch_filter.h"
#include "tables/data_table.h"
#include "world/stage/stage_settings.h"
#include "world/stage/lens_flare_manager.h"
#include "world/exploration/tansaku_manager.h"

class PackageIndex;

class BgModelPlace final : public TansakuManager::StageSettings {
 public:
  // The package's "place.dat" (none: no entries, true). False with a log line
  // when the table is there but cannot be read (then no entries).
  bool Read(const PackageIndex& package);
  // From a table image (tests).
  bool ReadTable(const void* image, size_t size);
  void Clear();

  bool GetStartPoint(int32_t id, TansakuManager::StartPoint* out) const override;
  bool GetLookAtPoint(int32_t id, TansakuManager::LookAtPoint* out) const override;
  bool GetControlRecord(TansakuManager::ControlRecord* out) const override;
  int32_t GetAppearanceKeyCount() const override { return int32_t(keys_.size()); }
  bool GetAppearanceKey(int32_t id, TansakuManager::AppearanceKey* out) const override;
  bool GetCharaPoint(int32_t id, TansakuManager::CharaPoint* out) const override;
  // The objects ("オブジェクト": int1 the marker kind, float1-3 position,
  // float6 turn; the first row of an id counts) and their
  // cameras ("オブジェクトカメラ": float1 height, float2 distance, float3
  // turn, float4 pitch, float5 at least 1 a fixed camera with float6 its
  // field of view).
  bool GetObject(int32_t id, TansakuManager::StageObject* out) const override;
  size_t GetObjectCount() const { return objects_.size(); }
  bool GetObjectCamera(int32_t id, TansakuManager::ObjectCamera* out) const override;
  size_t GetStartPointCount() const { return starts_.size(); }
  struct CharaPoint {
    int32_t id = -1;
    float position[3] = {};
    float yaw = 0.0f;    // degrees
    float scale = 1.0f;  // across and up
  };
  const std::vector<CharaPoint>& GetCharaPoints() const { return charas_; }
  // A background object: the placement of the stage object of its id.
  struct BackgroundObject {
    int32_t id = -1;
    float position[3] = {};
    float scale[2] = {1.0f, 1.0f};  // x and y, as written
    float yaw = 0.0f;                // degrees
  };
  // The first record whose id is `id`; null when there is none.
  const BackgroundObject* FindBackgroundObject(int32_t id) const;
  size_t GetBackgroundObjectCount() const { return backgrounds_.size(); }
  size_t GetLookAtPointCount() const { return look_ats_.size(); }
  // The stage's touch-filter record ("タッチフィルター": on whenever the row
  // is there, int1 the texture number, float1-float8 offset x and y, angles
  // x, y and z, scale x and y, strength); null when the table has none. The
  // first row counts.
  const TouchFilterRecord* GetTouchFilter() const { return has_touch_filter_ ? &touch_filter_ : nullptr; }
  // The lens flares ("レンズフレア": int1 the flare number, float1-3 the
  // light's position, float4 its size as a length), in row order.
  const std::vector<LensFlareStageRecord>& GetLensFlares() const { return lens_flares_; }
  // The stage's water record: on once a "水面" row or any of its groups is
  // there; each group from its Windows key ("水面Windows1：設定1") when the
  // table has one, else from its plain key ("水面1：設定1"), the first row
  // of a key counting: settings 1 (blend, height, distortion, specular power,
  // width, depth), settings 2 (specular direction, copy offset, reflect
  // amount, fresnel power), the two normal maps (tiling, scroll speed each),
  // the colours (water, specular) and the water plate ("水面Windows6：水面板",
  // float1 >= 1). Lengths and the direction are stage values (centimetres,
  // x mirrored), held in world units. The sea's creation values stand where
  // no group gives one. Null when the table has none.
  struct Water {
    int32_t enabled = 0;
    int32_t plate = 0;
    MapSeaParams params = MapSeaDefaultParams();
  };
  const Water* GetWater() const { return water_.enabled != 0 ? &water_ : nullptr; }
  // Every entry of the table as the stage settings build it (empty until a
  // table is read; cleared with the place).
  const ::StageSettings& GetSettings() const { return settings_; }

 private:
  struct Start {
    int32_t id;
    TansakuManager::StartPoint point;
  };
  struct LookAt {
    int32_t id;
    TansakuManager::LookAtPoint point;
  };
  std::vector<LensFlareStageRecord> lens_flares_;
  std::vector<Start> starts_;
  std::vector<LookAt> look_ats_;
  struct Key {
    int32_t id;
    TansakuManager::AppearanceKey key;
  };
  std::vector<Key> keys_;
  std::vector<CharaPoint> charas_;
  std::vector<BackgroundObject> backgrounds_;
  struct Object {
    int32_t id;
    TansakuManager::StageObject object;
  };
  std::vector<Object> objects_;
  struct ObjectCameraEntry {
    int32_t id;
    TansakuManager::ObjectCamera camera;
  };
  std::vector<ObjectCameraEntry> object_cameras_;
  bool has_control_ = false;
  TansakuManager::ControlRecord control_;
  bool has_touch_filter_ = false;
  TouchFilterRecord touch_filter_;
  Water water_;
  DataTable table_;
  ::StageSettings settings_;
};
