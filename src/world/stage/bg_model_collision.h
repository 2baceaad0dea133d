#pragma once
// BgModelCollision: the one collision world of the 3D stage, a
// KtCollisionTree over (-128, -32, -128)-(128, 32, 128) in 64 x 16 x 64
// cells of 4 units (no overflow pool, the block from the Kernel heap). While
// no stage is loaded it holds the flat ground plane, 32,768 triangles in
// 2 x 2 squares at height 0; a loaded stage replaces it with its model's
// collision pieces, one strip-mesh entry a piece whose value is the owning
// collision mesh (exploration reads the surface kind from it). Clearing the
// stage brings the ground back.
//
// The builds run on a job worker (BgModelCollisionJob, low class); the owner
// starts one only while none is busy and does not touch the tree meanwhile.
// A build can also run directly (tests, tools: BuildStage over any loaded
// model's collision meshes).
//
// A record's part name is its owner's name after the last '|', cut before
// the first ':' (room|door01_col:shape is door01_col); the stage's objects
// switch their parts out of the tree and back in by it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "collision/world/collision_tree.h"
#include "kernel/job.h"

class Kt2Model;
class Kt2ModelCollisionMesh;
struct Kt2ModelSceneTreeNode;

// One collision piece of a stage: strips over its points, and the mesh it
// belongs to (the entry's value). The points may sit unaligned.
struct BgCollisionPiece {
  const Kt2ModelCollisionMesh* owner;
  int32_t index_count;
  const uint16_t* indices;
  const KtVector* points;
  uint32_t point_count;
};

// A vertex of the collision debug view's line lists (position, colour as the
// engine packs it: red in the lowest byte).
struct BgCollisionLineVertex {
  float position[3];
  uint32_t colour;
};

class BgModelCollision {
 public:
  static constexpr int32_t kCellsX = 64;
  static constexpr int32_t kCellsY = 16;
  static constexpr int32_t kCellsZ = 64;
  static constexpr int32_t kGroundTriangleCount = 32768;
  // The debug view's colours (0xAARRGGBB): cell boxes grey, entry triangles by kind.
  static constexpr uint32_t kCellColour = 0xff808080u;
  // The most vertices the debug view draws (the ground plane alone takes 196,608).
  static constexpr size_t kMaxLineVertices = size_t(1) << 18;
  static uint32_t EntryColour(int32_t kind);

  BgModelCollision() = default;
  ~BgModelCollision();
  BgModelCollision(const BgModelCollision&) = delete;
  BgModelCollision& operator=(const BgModelCollision&) = delete;

  // Mode 1: the tree set up afresh and filled with the ground triangles
  // (value 0). 0 when the tree's block cannot be had (one error).
  int32_t BuildGround();
  // Mode 2: the model's collision pieces (every mesh, every piece) replace
  // what the tree holds; a model without pieces changes nothing (0). A tree
  // not set up yet is set up first, without the ground. 1 when built.
  int32_t BuildStage(const Kt2Model& model);
  // The same over a list of pieces. A piece whose strips name a point past
  // its points (or none) is refused, logged and left out; when none is left
  // nothing changes (0).
  int32_t BuildStagePieces(const BgCollisionPiece* pieces, uint32_t piece_count);
  // Mode 3: the stage's records go, the ground triangles come back.
  void Clear();

  KtCollisionTree& GetTree() { return tree_; }
  const KtCollisionTree& GetTree() const { return tree_; }
  // 1 while the stage's records exist.
  int32_t IsBuilt() const { return meshes_ != nullptr ? 1 : 0; }
  uint32_t GetCount() const { return count_; }
  const KtStripMesh* GetStripMesh(uint32_t i) const { return meshes_ != nullptr && i < count_ ? &meshes_[i] : nullptr; }
  const Kt2ModelCollisionMesh* GetOwner(uint32_t i) const { return owners_ != nullptr && i < count_ ? owners_[i] : nullptr; }
  int32_t IsPresent(uint32_t i) const { return present_ != nullptr && i < count_ ? present_[i] : 0; }
  // The owner's name ("" without one): what the tools print for an entry.
  static const char* OwnerName(const Kt2ModelCollisionMesh* owner);
  // The owner's flags word (its surface kind), 0 without one.
  static uint32_t OwnerFlags(const Kt2ModelCollisionMesh* owner);
  // The part name of an owner's name: after its last '|', cut before the
  // first ':', at most 255 characters.
  static void MakePartName(const char* owner_name, char (&out)[256]);

  // Every record whose part name is `name` goes into the tree (Enable) or
  // out of it (Disable), each once; 1 when a record has that name, else 0.
  // Only while no build runs.
  int32_t EnableParts(const char* name);
  int32_t DisableParts(const char* name);
  // The parts of an object's stage nodes: each node's name after its last
  // '|' with "_col", switched on or off. 0 while no stage is built or
  // without nodes, else 1.
  int32_t SwitchNodeParts(const Kt2ModelSceneTreeNode* const* nodes, int32_t count, int32_t on);
  const KtTriangle* GetGroundTriangles() const { return ground_.get(); }

  // The debug view of the tree as line lists: the refitted bounds of every
  // cell that holds a shape (kCellColour) and the edges of every entry's
  // triangles (EntryColour of its kind). Refits the tree. At most
  // `max_vertices` vertices (the rest is left out).
  void MakeDebugLines(std::vector<BgCollisionLineVertex>* out, size_t max_vertices);

 private:
  void _FreeStage();
  void _AddGround();

  KtCollisionTree tree_;
  std::unique_ptr<KtTriangle[]> ground_;
  // The stage's records, their owners and whether each is in the tree; the
  // pieces' indices and points copied, aligned, into arrays of our own.
  KtStripMesh* meshes_ = nullptr;
  const Kt2ModelCollisionMesh** owners_ = nullptr;
  uint8_t* present_ = nullptr;
  uint32_t count_ = 0;
  std::vector<uint16_t> indices_;
  std::vector<KtVector> points_;
};

// Runs one build of a stage collision on a low-class worker: mode 1 the
// ground, 2 the stage model, 3 the clear; anything else does nothing. The
// busy flag is the owner's (set before the push), cleared when the run ends;
// with `lines_out` the debug view's lines are made after the build.
class BgModelCollisionJob final : public KtJob {
 public:
  BgModelCollisionJob() : KtJob("BgModelCollisionJob", kKtJobKindImmediate, kKtJobClassLow, 0) {}
  ~BgModelCollisionJob() override { Wait(1); }
  // Pushes the job without waiting; false while it is busy.
  bool Start(BgModelCollision* collision, int32_t mode, const Kt2Model* model);
  bool IsBusy() const { return busy_.load(std::memory_order_acquire); }
  // Sleeps until the run ends.
  void Finish() const { Wait(1); }
  void Execute() override;
  // The debug lines of the last build (made when SetLinesWanted(true)).
  void SetLinesWanted(bool on) { lines_wanted_ = on; }
  std::vector<BgCollisionLineVertex> TakeLines();
  bool HasNewLines() const { return lines_ready_.load(std::memory_order_acquire); }

 private:
  BgModelCollision* collision_ = nullptr;
  const Kt2Model* model_ = nullptr;
  int32_t mode_ = 0;
  bool lines_wanted_ = false;
  std::atomic<bool> busy_{false};
  std::atomic<bool> lines_ready_{false};
  std::mutex lines_lock_;
  std::vector<BgCollisionLineVertex> lines_;
};
