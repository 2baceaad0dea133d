#pragma once
// The game model's light components that do not need the model class itself:
// the light-map files bound to the nodes that carry light-map data, the
// light-probe instance sampled at the model's position, and each material's
// choice of point lights for the draw hooks. The model hands in what they work
// on (its nodes through ModelLightMapNodes, the probe set, the scene-light
// manager), so each can be driven on its own.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model_components/light_manager.h"
#include "model_components/list_in_array.h"

class Kt2ResourceFile;
struct KtEnv;
struct KtPassNode;
class Kt2Texture;
class KtLightProbe;
namespace platform {
class GpuContext;
}

namespace Op {

struct ModelNodeRecord;

// The model's side of the light maps: its nodes' light-map data (the name
// hash of their light-map texture, 0 for none), their light-map slots, and a
// file's texture by name hash. The defaults have no nodes and no textures.
class ModelLightMapNodes {
 public:
  virtual ~ModelLightMapNodes() = default;
  virtual int32_t GetNodeCount() const { return 0; }
  virtual uint32_t GetLightMapHash(int32_t /*node*/) const { return 0; }
  virtual const Kt2Texture* GetLightMapSlot(int32_t /*node*/) const { return nullptr; }
  virtual void SetLightMapSlot(int32_t /*node*/, const Kt2Texture* /*texture*/) {}
  virtual const Kt2Texture* FindTextureByHash(const Kt2ResourceFile* /*file*/, uint32_t /*hash*/) const {
    return nullptr;
  }
};

class ModelLightMap {
 public:
  static constexpr int32_t kMaxFiles = 8;
  explicit ModelLightMap(ModelLightMapNodes* nodes) : nodes_(nodes) {}
  virtual ~ModelLightMap();
  ModelLightMap(const ModelLightMap&) = delete;
  ModelLightMap& operator=(const ModelLightMap&) = delete;

  // Every node with light-map data takes the file's texture of its hash
  // (none when the file lacks it).
  virtual void AttachFile(const Kt2ResourceFile* file);
  // Nodes whose slot holds the texture this file gives them are cleared.
  virtual void DetachFile(const Kt2ResourceFile* file);
  // A listed file is attached once. With eight files listed a ninth is
  // refused (false): attached unlisted, nothing could ever detach it again.
  bool AddFile(const Kt2ResourceFile* file);
  // Unlisted files are ignored.
  void RemoveFile(const Kt2ResourceFile* file);
  int32_t GetFileCount() const { return files_.GetCount(); }

  // What slot 6 binds for a node: its light-map slot (null: the caller binds
  // the default black texture) when it has light-map data, else `texture`.
  const Kt2Texture* SelectNodeTexture(int32_t node, const Kt2Texture* texture) const;
  // The draw hook's bind: slot 6 := SelectNodeTexture, the black texture
  // when a light-mapped node's slot is empty, address mode 0 on whatever is
  // bound; nothing for a node without light-map data and no texture.
  void BindNodeTexture(KtEnv* env, int32_t node, const Kt2Texture* texture) const;
  // The same for a game node record (null: a node without light-map data),
  // as the draw hooks have it.
  void BindNodeTexture(KtEnv* env, const ModelNodeRecord* node, const Kt2Texture* texture) const;
  // Makes the 1 x 1 black texture a light-mapped node binds while no file
  // gives it its map, when some node has light-map data (at set-up, where
  // textures are made, never on the draw workers).
  void SetUp();

 private:
  void Bind(KtEnv* env, bool mapped, const Kt2Texture* bound) const;
  ModelLightMapNodes* nodes_;
  ListInArray<const Kt2ResourceFile*, kMaxFiles> files_;
  Kt2Texture* black_ = nullptr;  // owned
};

class ModelSceneTree;
struct ModelNodeRecord;
// The nodes of a model's game scene trees, one index across all trees in
// tree order, for its light maps.
class ModelTreeLightMapNodes : public ModelLightMapNodes {
 public:
  // `trees` is asked for its game trees at every call: the model rebuilds them.
  class Trees {
   public:
    virtual ~Trees() = default;
    virtual uint32_t GetGameTreeCount() const { return 0; }
    virtual ModelSceneTree* GetGameTree(uint32_t /*index*/) const { return nullptr; }
  };
  explicit ModelTreeLightMapNodes(const Trees* trees);
  int32_t GetNodeCount() const override;
  uint32_t GetLightMapHash(int32_t node) const override;
  const Kt2Texture* GetLightMapSlot(int32_t node) const override;
  void SetLightMapSlot(int32_t node, const Kt2Texture* texture) override;
  const Kt2Texture* FindTextureByHash(const Kt2ResourceFile* file, uint32_t hash) const override;

 private:
  ModelNodeRecord* Record(int32_t node) const;
  const Trees* trees_;
};

// A light-probe instance that follows the model. Until a finished evaluation
// exists (or with no set or instance) the texels are null: the caller binds
// the default black texture in slot 12.
class ModelLightProbe {
 public:
  ModelLightProbe();
  virtual ~ModelLightProbe();
  ModelLightProbe(const ModelLightProbe&) = delete;
  ModelLightProbe& operator=(const ModelLightProbe&) = delete;

  // needed := whether any material carries the light-probe flag 0x200.
  void SetUp(const uint32_t* material_flags, int32_t count);
  // Releases the instance of another set; acquires one of the new set. True
  // when an instance is held.
  bool SetProbe(KtLightProbe* probe);
  void ReleaseProbe();
  // Without an instance (none was free) the set is not asked and the last
  // texels stay.
  void Update(const float position[3]) { Update(position, 1); }
  // The same for `frames` game frames at once (the window thread draws fewer
  // frames than the game runs when it falls behind): one evaluation whose
  // smoothing is the rate's over that many frames, 1 - (1 - rate)^frames, so
  // the light after a number of game frames does not depend on how many
  // evaluations they were split into (exactly so at a place it stays).
  // 0 frames: no evaluation, nothing changes.
  void Update(const float position[3], int32_t frames);
  // The smoothing of `frames` frames at `rate` a frame (the rate itself for one).
  static float RateOverFrames(float rate, int32_t frames);

  // The 8 x 8 B8G8R8A8 texture slot 12 binds, made at the first call and
  // rewritten through `context` with the last finished texels (black until
  // there are some); on the thread that records the draws. Null when the
  // device cannot make it.
  Kt2Texture* UploadTexture(platform::GpuContext* context);
  // The same as a command of `node` (null: the env's current node) that runs
  // before the node's draws (sort key kUploadSortKey, after its clears): the
  // texture made now, the last finished texels copied into the command and
  // written into it when the frame's commands run. Nothing without texels.
  void RecordUpload(KtEnv& env, KtPassNode* node);
  static constexpr float kUploadSortKey = 1e29f;

  int32_t IsNeeded() const { return needed_; }
  int32_t GetInstance() const { return instance_; }
  const uint8_t* GetProbeTexels() const { return texels_; }
  // The texture slot 12 binds: what UploadTexture made, null before.
  Kt2Texture* GetTexture() const { return texture_; }
  // The material hook's share: "lightProbeFactor" when the model needs the
  // probe; slot 12 := the probe texture for a material with flag 0x200.
  void SetConstants(KtEnv* env) const;
  void BindTexture(KtEnv* env, uint32_t material_flags) const;
  int32_t GetUpdateCounter() const { return update_counter_; }
  void SetUpdateCounter(int32_t value) { update_counter_ = value; }
  float GetFactor() const { return factor_; }
  void SetFactor(float value) { factor_ = value; }
  void SetBandCount(int32_t value) { bands_ = value; }
  void SetRate(float value) { rate_ = value; }

  static constexpr uint32_t kMaterialFlagLightProbe = 0x200;

 private:
  KtLightProbe* probe_ = nullptr;
  const uint8_t* texels_ = nullptr;
  int32_t instance_ = -1;
  int32_t needed_ = 0;
  int32_t bands_ = 4;
  float rate_ = 0.2f;
  float factor_ = 1.0f;
  int32_t update_counter_ = 0;
  Kt2Texture* texture_ = nullptr;  // owned
};

// The point lights of one material for the draw hooks. Only materials with
// flag 0x10 take point lights, `count` of them (above 4 taken as 4). The box
// is the node's, widened to the bounds of its eight corners through `world`
// when one is given. Fills out[0..count-1] (a slot without a light gets the
// cleared values) and leaves the slots past count as they were; returns the
// number of slots written.
static constexpr uint32_t kMaterialFlagPointLights = 0x10;
int32_t SelectMaterialPointLights(Light::Manager* manager, uint32_t material_flags, int32_t count,
                                  const KtVector& box_min, const KtVector& box_max, const KtMatrix* world,
                                  const KtMatrix& view, Light::PointConstants out[4]);
class ModelMaterial;
// A point-lit material's draw: its slots (SelectMaterialPointLights) from the
// current scene-light manager, chosen by the box (in the space `world` takes
// to the world; null: a world box) and written as the shaders' point-light
// constants through the env's view. Nothing for a material without point
// lights. The number of slots written.
int32_t SetMaterialPointLightConstants(KtEnv* env, const ModelMaterial& material, const KtVector& box_min,
                                       const KtVector& box_max, const KtMatrix* world);
// The specular constants of a material's draw: with both enable bits 0x4 and
// 0x10 set, "_kt_spec_power" and "_kt_spec_intensity" := the material's two
// specular values; otherwise nothing. True when they were set.
static constexpr uint32_t kMaterialFlagSpecular = 0x4;
class ModelMaterial;
bool SetMaterialSpecularConstants(KtEnv& env, const ModelMaterial& material);
// The world box of a node box under a matrix (the eight corners' bounds).
void TransformBox(const KtVector& box_min, const KtVector& box_max, const KtMatrix& world, KtVector* out_min,
                  KtVector* out_max);

}  // namespace Op
