#pragma once
// KtJobCloth: simulates every cloth piece of one model in one background job
// (low class). Each piece lives in the space of its attach bone, so ordinary
// bone motion carries it; the model's and the bone's own motion come back in
// as inertia. After the step each particle gets a model-space matrix that the
// cloth manager lays onto the bone the particle drives.
#include <cstdint>

#include "collision/tests/box_segment_tests.h"
#include "collision/tests/box_tests.h"
#include "collision/tests/capsule_tests.h"
#include "kernel/engine_math.h"
#include "kernel/job.h"
#include "model/kt2_model_cloth.h"

struct ClothSettled;

struct alignas(16) ClothPiece {
  uint32_t columns;
  uint32_t rows;
  ClothParticle* particles;
  uint32_t spring_count;
  ClothSpring* springs;
  uint32_t vertical_count;
  uint32_t structural_end;
  uint32_t shear_end;
  ClothTriangle* triangles;
  uint32_t triangle_count;
  ClothCapsule* capsules;
  uint32_t capsule_count;  // at most 16
  int32_t partner;         // -1 none
  const char* name;
  const ClothParams* params;
  KtMatrix attach;
  KtMatrix previous_attach;
  // The springs in groups of four lanes (kClothNoSpring fills a lane) that
  // share no particle, every spring in a later group than each earlier one
  // it shares a particle with: so each particle meets its springs in their
  // order. Made by AllocateWork; null steps the springs one by one.
  const uint32_t* spring_groups;
  uint32_t spring_group_count;
  // Per group, what the step gathers for its lanes, taken once when grouping.
  const struct ClothSpringLanes* spring_lanes;
  // Grids: per batch of kClothTriangleBatch triangles and per particle, the
  // mask of the batch's triangles with a corner on that particle
  // ([batch][particle]): after a push in a batch only the triangles on its
  // corners are looked at again, besides those that passed. Made by
  // AllocateWork for a grid whose triangles' corners lie inside its
  // particles; null looks at every later triangle after a push.
  const uint32_t* triangle_corners;
  // Grids: what the last step's capsule sweep left settled (see
  // ClothSettled). Made by AllocateWork; null tests every capsule every pass.
  ClothSettled* settled;
};

// A spring group's lanes: the springs' ends and their kind (0 structural,
// 1 shear, 2 bend); an empty lane reads spring 0 and particle 0 and is not
// written back (bit k of `used` set for a lane that holds a spring).
struct ClothSpringLanes {
  uint32_t spring[4];
  uint32_t a[4];
  uint32_t b[4];
  uint8_t kind[4];
  uint32_t used;
};

constexpr uint32_t kClothNoSpring = 0xFFFFFFFFu;

// A grid piece meets a capsule this many triangles at a time (a batch's
// triangles are the bits of one word).
constexpr uint32_t kClothTriangleBatch = 32;

// A piece collides with at most this many capsules.
constexpr uint32_t kKtClothMaxCapsules = 16;
// Sub-steps of every sweep are capped so a teleport costs a bounded step.
constexpr int32_t kKtClothMaxSubSteps = 100;

// A grid piece's particles as the last step left them, and the capsules
// whose last test in that step's sweep moved nothing with nothing moved
// after it (bit c of `capsules`, with the capsule as it was tested). The
// next step's first pass tests the capsules where they were the step
// before: a capsule found here, unchanged, against the same particles moves
// nothing again, and its test is left out (the same particles either way).
struct ClothSettled {
  uint32_t particle_count;  // room in `positions`
  uint32_t valid;           // `positions` holds the last step's particles
  uint32_t capsules;
  KtCapsule capsule[kKtClothMaxCapsules];
  KtVector* positions;
};

// Frame values the step shares between pieces.
struct ClothFrame {
  float dt;
  KtMatrix R;  // inverse of the model's rotation
  const KtMatrix* M;
  const KtMatrix* Mp;
  KtVector d;  // model movement in model space
  KtVector w;  // wind step in model space
};

// The work vectors of one job, sized for its largest piece.
struct ClothWork {
  KtVector* vectors;  // one per particle
  KtVector* triangle_boxes;  // two per triangle
  float* lengths;            // one per row
  uint8_t* codes;            // one per particle
};

void ClothResetPiece(ClothPiece* piece);
// Fills `groups` (room for 4 x the spring count) with the piece's springs
// grouped as ClothPiece::spring_groups says; `scratch` holds a word per
// particle and per spring. Returns the number of groups; springs past the
// particles are left out (the step skips them).
uint32_t ClothGroupSprings(const ClothSpring* springs, uint32_t spring_count, uint32_t particle_count,
                           uint32_t* groups, uint32_t* scratch);
// The number of uint32 words ClothMapTriangleCorners fills for a grid of
// `columns` x `rows` particles and `count` triangles; 0 for a strand or a
// piece without triangles.
size_t ClothTriangleCornerWords(uint32_t columns, uint32_t rows, uint32_t count);
// Fills `masks` (ClothTriangleCornerWords words) as ClothPiece::
// triangle_corners says; false (and nothing to use) when a triangle has a
// corner past the particles.
bool ClothMapTriangleCorners(const ClothTriangle* triangles, uint32_t count, uint32_t columns, uint32_t rows,
                             uint32_t* masks);
void ClothStepPiece(uint32_t index, ClothPiece* pieces, uint32_t piece_count, const ClothFrame& frame,
                    const ClothWork& work);
void ClothWriteOutput(ClothPiece* piece, const ClothWork& work);
// The collision side of the step (displacements in work.vectors).
void ClothPartnerPrePass(ClothPiece* piece, const ClothPiece& partner);
// The oriented box of a piece's particles in attach space (strands widened by the radius).
KtObb ClothPieceBox(const ClothParticle* particles, uint32_t columns, uint32_t rows, float radius);
// Pushes the triangle out of the capsule; 1 when a contact was handled.
int32_t ClothPushTriangle(KtTriangle* triangle, const KtCapsule& capsule);
// Number of triangles moved. `codes` holds a byte per particle (scratch).
// Triangles with a corner past the particle count are left alone. `corners`:
// the triangles' corner map (ClothMapTriangleCorners for these particles and
// triangles), or null; the result is the same either way.
uint32_t ClothTrianglesVsCapsule(ClothParticle* particles, uint32_t particle_count, const ClothTriangle* triangles,
                                 uint32_t count, const KtCapsule& capsule, const KtAabb& capsule_box,
                                 uint8_t* codes, const uint32_t* corners = nullptr);
// Number of segments touching the capsule.
uint32_t ClothSegmentsVsCapsule(ClothParticle* particles, uint32_t n, float thickness, const KtCapsule& capsule);
// 1 when the segment (a capsule of the piece's thickness) was moved off the triangle.
int32_t ClothPushSegment(KtCapsule* segment, const KtTriangle& record);
void ClothCollide(ClothPiece* piece, const ClothPiece* partner, const KtMatrix& Ai, const KtMatrix& Bi,
                  const ClothWork& work);

class KtJobCloth : public KtJob {
 public:
  explicit KtJobCloth(uint32_t piece_count);
  ~KtJobCloth() override;

  // Capsules past 16 and a partner outside the table (or the piece itself)
  // are left out with a log line.
  void SetUp(uint32_t index, const char* name, uint32_t columns, uint32_t rows, ClothParticle* particles,
             uint32_t spring_count, ClothSpring* springs, uint32_t vertical_count, uint32_t structural_end,
             uint32_t shear_end, ClothTriangle* triangles, uint32_t triangle_count, ClothCapsule* capsules,
             uint32_t capsule_count, int32_t partner);
  void SetParams(uint32_t index, const ClothParams* params);
  // False when memory runs out; the job then steps nothing. A piece set up
  // again larger than the pieces of the last call (particles, triangles or
  // rows) steps nothing until the next call.
  bool AllocateWork();
  void SetAttachMatrix(uint32_t index, const KtMatrix& m);
  void SetModelMatrix(const KtMatrix& m);
  void SetTimeStep(float seconds) { time_step_ = seconds; }
  // Steps of the time step one run makes (0: the particles stay, their
  // output follows the attach matrices); the motion of the attach and model
  // matrices since the last run is taken in the first.
  void SetStepCount(uint32_t steps) { step_count_ = steps; }
  uint32_t GetStepCount() const { return step_count_; }
  void SetWind(const KtVector& wind) { wind_vector_ = wind; }
  void SetReset(int32_t reset) { reset_ = reset; }
  int32_t GetReset() const { return reset_; }
  uint64_t Push(int32_t wait);
  void Execute() override;

  uint32_t GetPieceCount() const { return piece_count_; }
  ClothPiece* GetPiece(uint32_t index) { return index < piece_count_ ? &pieces_[index] : nullptr; }
  float GetTimeStep() const { return time_step_; }

 private:
  void GroupSprings();
  void MapTriangleCorners();
  void MakeSettled();

  uint32_t piece_count_ = 0;
  float time_step_ = 0.016666668f;
  uint32_t step_count_ = 1;
  uint32_t largest_particles_ = 0;
  uint32_t largest_triangles_ = 0;
  uint32_t largest_rows_ = 0;
  bool warned_outgrown_ = false;
  int32_t reset_ = 1;
  ClothPiece* pieces_ = nullptr;
  void* work_ = nullptr;
  uint32_t* spring_groups_ = nullptr;
  ClothSpringLanes* spring_lanes_ = nullptr;
  uint32_t* triangle_corners_ = nullptr;
  void* settled_ = nullptr;
  ClothWork carved_ = {nullptr, nullptr, nullptr, nullptr};
  KtMatrix model_;
  KtMatrix previous_model_;
  KtVector wind_vector_ = {0, 0, 0, 0};
};
