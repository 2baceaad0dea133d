#pragma once
// Op::ModelShader: the shader resource files of a game model (at most eight
// listed) whose shaders are bound to the materials by the name hashes of
// their "OpShaderInfo" pairs, and the alias table a file may carry
// ("SameTable" of its first vertex shader: pairs of a requested name and the
// name to use instead). The pass components search the same list for their
// copies' shaders.
#include <cstdint>
#include <vector>

#include "model_components/list_in_array.h"

class Kt2Model;
class Kt2ResourceFile;
class Kt2ResourceItem;

namespace Op {

class ModelShaderAliasTable {
 public:
  struct Entry {
    uint32_t from_hash;
    uint32_t to_hash;
    const char* from;
    const char* to;
  };
  // The table of `file` (empty without a vertex shader, without the
  // attribute, or with a count of 0 or less). Names are read only while they
  // lie inside the attribute: a count past its names keeps the pairs it has.
  static ModelShaderAliasTable Build(const Kt2ResourceFile* file);
  // The same from a "SameTable" value (tests; Build reads the attribute).
  static ModelShaderAliasTable Parse(const uint8_t* value, uint32_t size);
  // The alias target of `hash`: 0 when the hash is 0 or has no entry.
  uint32_t Lookup(uint32_t hash) const;
  uint32_t GetCount() const { return uint32_t(entries_.size()); }
  const Entry& Get(uint32_t i) const { return entries_[i]; }

 private:
  std::vector<Entry> entries_;
};

class ModelShader {
 public:
  static constexpr int32_t kMaxFiles = 8;
  explicit ModelShader(Kt2Model* model) : model_(model) {}
  virtual ~ModelShader() = default;
  ModelShader(const ModelShader&) = delete;
  ModelShader& operator=(const ModelShader&) = delete;

  virtual void AttachFile(const ModelShaderAliasTable& aliases, const Kt2ResourceFile* file);
  virtual void DetachFile(const ModelShaderAliasTable& aliases, const Kt2ResourceFile* file);
  // Lists and attaches a file once. A ninth file is refused (logged, not
  // attached): it could never be detached again. False when nothing was done.
  virtual bool AddFile(const Kt2ResourceFile* file);
  // Detaches a listed file; false for one that is not listed.
  virtual bool RemoveFile(const Kt2ResourceFile* file);

  int32_t GetFileCount() const { return files_.GetCount(); }
  const Kt2ResourceFile* GetFile(int32_t n) const {
    const Kt2ResourceFile* file = nullptr;
    return files_.Get(n, &file) ? file : nullptr;
  }
  // The vertex (type 4) or pixel (type 5) shader block of `hash` in the
  // listed files in order, through each file's aliases when missing; null
  // when none has it.
  const Kt2ResourceItem* FindShader(int32_t type, uint32_t hash) const;

 private:
  Kt2Model* model_;
  ListInArray<const Kt2ResourceFile*, kMaxFiles> files_;
};

}  // namespace Op
