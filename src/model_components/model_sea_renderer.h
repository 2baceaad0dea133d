#pragma once
// Op::ModelSeaRenderer: the sea of every listed game model drawn with the
// frame's two reflection textures. The world's model manager lists the
// models that have a sea and empties the list; Draw hands each model the
// textures (its sea pass binds them) and draws its sea pass, inside one push
// of the env's state. The list does not own the models.
#include <cstdint>
#include <vector>

struct KtEnv;

namespace Op {

class Model;

class ModelSeaRenderer {
 public:
  ModelSeaRenderer() = default;
  virtual ~ModelSeaRenderer() = default;
  ModelSeaRenderer(const ModelSeaRenderer&) = delete;
  ModelSeaRenderer& operator=(const ModelSeaRenderer&) = delete;

  // False for null or a model already listed (it would be drawn twice).
  bool Add(Model* model);
  void Clear() { models_.clear(); }
  int32_t GetCount() const { return int32_t(models_.size()); }

  // Nothing without an env.
  virtual void Draw(KtEnv* env, const void* first_reflection, const void* second_reflection);

 private:
  std::vector<Model*> models_;
};

}  // namespace Op
