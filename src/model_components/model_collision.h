#pragma once
// Op::ModelCollision: a game model's collision data bound to the model. The
// data is the model's first volume-tree block ("$OVT"); each of its entries
// is bound to the scene-tree node of the same name (its world matrix follows
// the bones), or to none when the scene has no such node. Debug drawing goes
// through the debug primitive hook, which does nothing in this build.
#include <cstdint>
#include <vector>

#include "kernel/engine_math.h"

class Kt2Model;

namespace Op {

class ModelVolumeTreeData;

class ModelCollision {
 public:
  ModelCollision(const ModelVolumeTreeData& data, Kt2Model& model);
  virtual ~ModelCollision() = default;
  ModelCollision(const ModelCollision&) = delete;
  ModelCollision& operator=(const ModelCollision&) = delete;

  const ModelVolumeTreeData& GetData() const { return data_; }
  uint32_t GetEntryCount() const { return uint32_t(entries_.size()); }
  // The world matrix entry `i` follows; null when unbound or out of range.
  const KtMatrix* GetEntryMatrix(uint32_t i) const { return i < entries_.size() ? entries_[i].matrix : nullptr; }
  // Each tree node's box, then each entry: nothing to draw on in this build.
  void DrawDebug() const {}

 private:
  struct Entry {
    const KtMatrix* matrix = nullptr;
    uint32_t runtime[4] = {};
  };
  const ModelVolumeTreeData& data_;
  std::vector<Entry> entries_;
};

}  // namespace Op
