#pragma once
// Kt2ModelCloth (resource type 19): the static description of one piece of
// cloth: a grid of columns x rows particles (closed into a ring around the
// columns when asked), its springs and triangles, the capsule slots it
// collides with and the parameters of its simulation. The cloth manager binds
// particles and capsules to joints; the cloth job simulates it.
#include <cstdint>

#include "kernel/engine_math.h"
#include "model/kt2_model_item.h"

class Kt2ModelClothData;

struct alignas(16) ClothParticle {
  KtVector position;    // in the attach bone's space; w kept 1
  KtVector previous;    // one step earlier
  KtVector correction;  // shift this step that is not motion (inertia)
  KtVector rest;        // model-space position in the animated pose
  float mobility;       // 0 stays on the rest position, 1 moves freely
  float max_distance;   // from the rest position; 0 unlimited
  const KtMatrix* bone;          // the bound joint's model matrix
  const KtMatrix* inverse_bind;  // its inverse bind matrix
  KtVector rest_frame;  // grids: rest-frame quaternion; strands: direction to the next particle
  KtMatrix output;      // the job's rotation rows and solved model-space position
};

struct ClothSpring {
  float rest_length;
  uint32_t a;
  uint32_t b;
};

struct ClothTriangle {
  uint32_t i0, i1, i2;
};

// Ends in model space; the manager moves current to previous each frame.
struct alignas(16) ClothCapsule {
  KtVector a;
  KtVector b;
  KtVector previous_a;
  KtVector previous_b;
  float radius;
};

// Handed whole to the cloth job.
struct alignas(16) ClothParams {
  enum : uint32_t { kFlagRing = 1, kFlagIdentityRotation = 2 };
  float thickness = 0.0f;
  float damping = 0.95f;
  float bend_stiffness = 0.5f;
  float shear_stiffness = 0.5f;
  float structural_stiffness = 0.5f;
  float gravity_scale = 1.0f;
  float model_move_inertia = 1.0f;
  float bone_move_inertia = 1.0f;
  float model_turn_inertia = 1.0f;
  float bone_turn_inertia = 1.0f;
  float follow_limit = 0.0f;
  float root_share = 0.5f;
  float wind_scale = 1.0f;
  float wind_floor = 0.0f;
  int32_t length_preserving = 1;
  uint32_t flags = 0;
  // The limit box in the root joint's space; huge extents mean none.
  KtVector box_half = {1.7014117e38f, 1.7014117e38f, 1.7014117e38f, 1.0f};
  KtVector box_axes[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  KtVector box_center = {0, 0, 0, 1};
};

// The column of step k of a row: a ring 0 -> h, 1 -> 0, 2 -> h+1 ...; open
// rows outward from the middle (h, h-1, h+1 ...), h = n / 2.
uint32_t ClothRingColumn(bool ring, uint32_t k, uint32_t n);

class Kt2ModelCloth : public Kt2ModelItem {
 public:
  Kt2ModelCloth();
  ~Kt2ModelCloth() override { Clear(); }

  void SetUp(const Kt2ResourceItem* resource, const Kt2ResourceItem* previous) override;
  // From data: false (and an empty cloth, with a log line) for a grid of no
  // columns or rows or particle records other than columns x rows.
  bool SetUpFromData(const Kt2ModelClothData* data);
  // Allocation and topology; false when memory runs out (the cloth is empty then).
  bool BuildGrid(uint32_t columns, uint32_t rows, uint32_t slot_count, float thickness, bool ring);
  // After the particles were placed at their bind positions.
  void InitRestState();
  void Clear();

  void SetParticleMobility(uint32_t column, uint32_t row, float value);
  void SetParticleMaxDistance(uint32_t column, uint32_t row, float value);
  void SetParticlePosition(uint32_t column, uint32_t row, const KtVector& position);
  void SetParticleRestPosition(uint32_t column, uint32_t row, const KtVector& position);
  void SetParticleBones(uint32_t column, uint32_t row, const KtMatrix* bone, const KtMatrix* inverse_bind);
  void SetSlotRadius(uint32_t slot, float radius);
  // Previous ends = current ends, then a = A - ea (B - A), b = B + eb (B - A).
  void SetCapsule(uint32_t slot, const KtVector& a, const KtVector& b, float extension_a, float extension_b);
  // The limit box from two corners relative to a matrix.
  void SetBox(const KtVector& minimum, const KtVector& maximum, const KtMatrix& matrix);
  void SetModelMoveInertia(float v) { params_.model_move_inertia = v; }
  void SetBoneMoveInertia(float v) { params_.bone_move_inertia = v; }
  void SetModelTurnInertia(float v) { params_.model_turn_inertia = v; }
  void SetBoneTurnInertia(float v) { params_.bone_turn_inertia = v; }

  ClothParticle* GetParticle(uint32_t column, uint32_t row) {
    return column < columns_ && row < rows_ ? &particles_[column + row * columns_] : nullptr;
  }
  uint32_t GetColumns() const { return columns_; }
  uint32_t GetRows() const { return rows_; }
  uint32_t GetParticleCount() const { return particle_count_; }
  ClothParticle* GetParticles() { return particles_; }
  uint32_t GetSpringCount() const { return spring_count_; }
  ClothSpring* GetSprings() { return springs_; }
  uint32_t GetVerticalEnd() const { return vertical_end_; }
  uint32_t GetStructuralEnd() const { return structural_end_; }
  uint32_t GetShearEnd() const { return shear_end_; }
  uint32_t GetTriangleCount() const { return triangle_count_; }
  ClothTriangle* GetTriangles() { return triangles_; }
  uint32_t GetSlotCount() const { return slot_count_; }
  ClothCapsule* GetSlots() { return slots_; }
  ClothParams& GetParams() { return params_; }
  const ClothParams& GetParams() const { return params_; }
  KtMatrix& GetRootMatrix() { return root_; }
  const char* GetAttachName() const { return attach_name_; }
  Kt2ModelCloth* GetNext() const { return next_; }
  void SetNext(Kt2ModelCloth* next) { next_ = next; }

 private:
  uint32_t columns_ = 0;
  uint32_t rows_ = 0;
  uint32_t particle_count_ = 0;
  ClothParticle* particles_ = nullptr;
  uint32_t spring_count_ = 0;
  ClothSpring* springs_ = nullptr;
  uint32_t vertical_end_ = 0;
  uint32_t structural_end_ = 0;
  uint32_t shear_end_ = 0;
  ClothTriangle* triangles_ = nullptr;
  uint32_t triangle_count_ = 0;
  ClothCapsule* slots_ = nullptr;
  uint32_t slot_count_ = 0;
  KtMatrix root_;
  const char* attach_name_ = nullptr;
  Kt2ModelCloth* next_ = nullptr;
  ClothParams params_;
};
