#include "model/job_cloth.h"

#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/log.h"
#include "kernel/matrix_functions.h"
#include "model/rotation_vector.h"

using namespace ktv;

namespace {

const KtMatrix kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

KtMatrix RigidInverse(const KtMatrix& m) {
  KtMatrix out;
  MatrixInverse(&out, &m, false);
  return out;
}

// MatrixMultiply's sums in its order, a row at a time in four lanes: the
// same bits, without the call (the output takes several per particle).
inline KtMatrix Multiply(const KtMatrix& a, const KtMatrix& b) {
  KtMatrix out;
#if defined(__SSE2__)
  const __m128 b0 = _mm_load_ps(b.m[0]), b1 = _mm_load_ps(b.m[1]), b2 = _mm_load_ps(b.m[2]),
               b3 = _mm_load_ps(b.m[3]);
  for (int i = 0; i < 4; ++i) {
    __m128 r = _mm_mul_ps(_mm_set1_ps(a.m[i][0]), b0);
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a.m[i][1]), b1));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a.m[i][2]), b2));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(a.m[i][3]), b3));
    _mm_store_ps(out.m[i], r);
  }
#else
  MatrixMultiply(&out, &a, &b);
#endif
  return out;
}

KtVector Translation(const KtMatrix& m) { return Row(m, 3); }

// MatrixInverse's rigid inverse (the transposed rotation, the translation
// turned back), its operations in their order, inline for the output's
// per-particle matrices.
inline KtMatrix InlineRigidInverse(const KtMatrix& in) {
  KtMatrix r;
#if defined(__SSE2__)
  // The columns of `in` are the rows of the result; the last row is each
  // lane's base less its three products, added in their order (lane 3:
  // 1 less the products with the zeros, as one element at a time).
  __m128 c0 = _mm_load_ps(in.m[0]), c1 = _mm_load_ps(in.m[1]), c2 = _mm_load_ps(in.m[2]), c3 = _mm_load_ps(in.m[3]);
  _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
  const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
  const __m128 r0 = _mm_and_ps(keep, c0), r1 = _mm_and_ps(keep, c1), r2 = _mm_and_ps(keep, c2);
  const __m128 base = _mm_or_ps(_mm_and_ps(keep, c3), _mm_andnot_ps(keep, _mm_set1_ps(1.0f)));
  const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(in.m[3][0]), r0), _mm_mul_ps(_mm_set1_ps(in.m[3][1]), r1)),
                                _mm_mul_ps(_mm_set1_ps(in.m[3][2]), r2));
  _mm_store_ps(r.m[0], r0);
  _mm_store_ps(r.m[1], r1);
  _mm_store_ps(r.m[2], r2);
  _mm_store_ps(r.m[3], _mm_sub_ps(base, sum));
#else
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = in.m[j][i];
    r.m[i][3] = 0.0f;
  }
  const float t0 = in.m[3][0], t1 = in.m[3][1], t2 = in.m[3][2];
  for (int j = 0; j < 4; ++j) {
    const float base = j < 3 ? in.m[j][3] : 1.0f;
    r.m[3][j] = base - (t0 * r.m[0][j] + t1 * r.m[1][j] + t2 * r.m[2][j]);
  }
#endif
  return r;
}

// QuaternionToMatrix's products in their order, inline likewise.
inline KtMatrix InlineQuaternionMatrix(const KtQuaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return KtMatrix{{{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f},
                   {2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f},
                   {2.0f * x * z + 2.0f * w * y, 2.0f * y * z - 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y, 0.0f},
                   {0.0f, 0.0f, 0.0f, 1.0f}}};
}

}  // namespace

// ---------------------------------------------------------------------------
// The job object

KtJobCloth::KtJobCloth(uint32_t piece_count) : KtJob("KtJobCloth", kKtJobKindImmediate, kKtJobClassLow, 0) {
  MatrixIdentity(&model_);
  MatrixIdentity(&previous_model_);
  if (piece_count == 0) return;
  pieces_ = static_cast<ClothPiece*>(
      ::operator new[](sizeof(ClothPiece) * piece_count, std::align_val_t(16), std::nothrow));
  if (pieces_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for %u cloth pieces", piece_count);
    return;
  }
  std::memset(static_cast<void*>(pieces_), 0, sizeof(ClothPiece) * piece_count);
  for (uint32_t i = 0; i < piece_count; ++i) {
    pieces_[i].partner = -1;
    pieces_[i].name = "(unattached)";
    pieces_[i].attach = kIdentity;
    pieces_[i].previous_attach = kIdentity;
  }
  piece_count_ = piece_count;
}

KtJobCloth::~KtJobCloth() {
  Wait(1);
  ::operator delete[](work_, std::align_val_t(16), std::nothrow);
  ::operator delete[](spring_groups_, std::nothrow);
  ::operator delete[](spring_lanes_, std::nothrow);
  ::operator delete[](triangle_corners_, std::nothrow);
  ::operator delete[](settled_, std::align_val_t(16), std::nothrow);
  ::operator delete[](pieces_, std::align_val_t(16), std::nothrow);
}

void KtJobCloth::SetUp(uint32_t index, const char* name, uint32_t columns, uint32_t rows, ClothParticle* particles,
                       uint32_t spring_count, ClothSpring* springs, uint32_t vertical_count, uint32_t structural_end,
                       uint32_t shear_end, ClothTriangle* triangles, uint32_t triangle_count,
                       ClothCapsule* capsules, uint32_t capsule_count, int32_t partner) {
  if (index >= piece_count_) return;
  ClothPiece& p = pieces_[index];
  p.name = name != nullptr ? name : "(unattached)";
  p.columns = columns;
  p.rows = rows;
  p.particles = particles;
  p.spring_count = spring_count;
  p.springs = springs;
  p.spring_groups = nullptr;  // regrouped by the next AllocateWork
  p.spring_group_count = 0;
  p.spring_lanes = nullptr;
  p.vertical_count = vertical_count;
  p.structural_end = structural_end;
  p.shear_end = shear_end;
  p.triangles = triangles;
  p.triangle_count = triangle_count;
  p.triangle_corners = nullptr;  // mapped again by the next AllocateWork
  p.settled = nullptr;           // likewise
  p.capsules = capsules;
  if (capsule_count > kKtClothMaxCapsules) {
    KtLog(KtLogLevel::kWarning, "model: cloth \"%s\" collides with %u capsules; the first %u are kept", p.name,
          capsule_count, kKtClothMaxCapsules);
    capsule_count = kKtClothMaxCapsules;
  }
  p.capsule_count = capsules != nullptr ? capsule_count : 0;
  if (partner >= int32_t(piece_count_) || partner == int32_t(index) || partner < -1) {
    KtLog(KtLogLevel::kWarning, "model: cloth \"%s\": partner %d left out", p.name, partner);
    partner = -1;
  }
  p.partner = partner;
}

void KtJobCloth::SetParams(uint32_t index, const ClothParams* params) {
  if (index < piece_count_) pieces_[index].params = params;
}

bool KtJobCloth::AllocateWork() {
  ::operator delete[](work_, std::align_val_t(16), std::nothrow);
  work_ = nullptr;
  carved_ = ClothWork{nullptr, nullptr, nullptr, nullptr};
  largest_particles_ = largest_triangles_ = largest_rows_ = 0;
  warned_outgrown_ = false;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    const ClothPiece& p = pieces_[i];
    if (p.columns * p.rows > largest_particles_) largest_particles_ = p.columns * p.rows;
    if (p.triangle_count > largest_triangles_) largest_triangles_ = p.triangle_count;
    if (p.rows > largest_rows_) largest_rows_ = p.rows;
  }
  const size_t vectors = size_t(largest_particles_) + 2 * size_t(largest_triangles_);
  const size_t floats = (size_t(largest_rows_) + 3) / 4 * 4;
  const size_t codes = (size_t(largest_particles_) + 15) / 16 * 16;
  const size_t bytes = vectors * sizeof(KtVector) + floats * sizeof(float) + codes;
  GroupSprings();
  MapTriangleCorners();
  MakeSettled();
  if (bytes == 0) return true;
  work_ = ::operator new[](bytes, std::align_val_t(16), std::nothrow);
  if (work_ == nullptr) {
    KtLog(KtLogLevel::kError, "model: no memory for the cloth job's work block (%zu bytes)", bytes);
    return false;
  }
  std::memset(work_, 0, bytes);
  auto* v = static_cast<KtVector*>(work_);
  carved_.vectors = v;
  carved_.triangle_boxes = v + largest_particles_;
  carved_.lengths = reinterpret_cast<float*>(v + vectors);
  carved_.codes = reinterpret_cast<uint8_t*>(carved_.lengths + floats);
  return true;
}

void KtJobCloth::MapTriangleCorners() {
  ::operator delete[](triangle_corners_, std::nothrow);
  triangle_corners_ = nullptr;
  size_t words = 0;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    pieces_[i].triangle_corners = nullptr;
    if (pieces_[i].triangles != nullptr) {
      words += ClothTriangleCornerWords(pieces_[i].columns, pieces_[i].rows, pieces_[i].triangle_count);
    }
  }
  if (words == 0) return;
  // Without the map every later triangle is looked at after a push: the same result.
  triangle_corners_ = static_cast<uint32_t*>(::operator new[](words * sizeof(uint32_t), std::nothrow));
  if (triangle_corners_ == nullptr) return;
  uint32_t* out = triangle_corners_;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    ClothPiece& p = pieces_[i];
    if (p.triangles == nullptr) continue;
    const size_t n = ClothTriangleCornerWords(p.columns, p.rows, p.triangle_count);
    if (n == 0) continue;
    if (ClothMapTriangleCorners(p.triangles, p.triangle_count, p.columns, p.rows, out)) p.triangle_corners = out;
    out += n;
  }
}

static_assert(sizeof(ClothSettled) % 16 == 0, "the positions after a settled record stay aligned");

void KtJobCloth::MakeSettled() {
  ::operator delete[](settled_, std::align_val_t(16), std::nothrow);
  settled_ = nullptr;
  size_t bytes = 0;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    pieces_[i].settled = nullptr;
    if (pieces_[i].columns > 1 && pieces_[i].triangles != nullptr) {
      bytes += sizeof(ClothSettled) + size_t(pieces_[i].columns) * pieces_[i].rows * sizeof(KtVector);
    }
  }
  if (bytes == 0) return;
  // Without it every capsule is tested in every pass: the same result.
  settled_ = ::operator new[](bytes, std::align_val_t(16), std::nothrow);
  if (settled_ == nullptr) return;
  std::memset(settled_, 0, bytes);
  auto* out = static_cast<unsigned char*>(settled_);
  for (uint32_t i = 0; i < piece_count_; ++i) {
    ClothPiece& p = pieces_[i];
    if (!(p.columns > 1 && p.triangles != nullptr)) continue;
    auto* settled = reinterpret_cast<ClothSettled*>(out);
    out += sizeof(ClothSettled);
    settled->particle_count = p.columns * p.rows;
    settled->positions = reinterpret_cast<KtVector*>(out);
    out += size_t(settled->particle_count) * sizeof(KtVector);
    p.settled = settled;
  }
}

void KtJobCloth::GroupSprings() {
  ::operator delete[](spring_groups_, std::nothrow);
  ::operator delete[](spring_lanes_, std::nothrow);
  spring_groups_ = nullptr;
  spring_lanes_ = nullptr;
  size_t words = 0, scratch = 0, springs = 0;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    pieces_[i].spring_groups = nullptr;
    pieces_[i].spring_group_count = 0;
    pieces_[i].spring_lanes = nullptr;
    const size_t n = size_t(pieces_[i].columns) * pieces_[i].rows;
    words += 4 * size_t(pieces_[i].spring_count);
    springs += pieces_[i].spring_count;
    if (n + pieces_[i].spring_count > scratch) scratch = n + pieces_[i].spring_count;
  }
  if (words == 0) return;
  // Without the groups the springs are stepped one by one: the same result.
  spring_groups_ = static_cast<uint32_t*>(::operator new[]((words + scratch) * sizeof(uint32_t), std::nothrow));
  spring_lanes_ = static_cast<ClothSpringLanes*>(::operator new[](springs * sizeof(ClothSpringLanes), std::nothrow));
  if (spring_groups_ == nullptr || spring_lanes_ == nullptr) {
    ::operator delete[](spring_groups_, std::nothrow);
    ::operator delete[](spring_lanes_, std::nothrow);
    spring_groups_ = nullptr;
    spring_lanes_ = nullptr;
    return;
  }
  uint32_t* out = spring_groups_;
  ClothSpringLanes* lanes = spring_lanes_;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    ClothPiece& p = pieces_[i];
    if (p.springs == nullptr || p.spring_count == 0) continue;
    p.spring_group_count = ClothGroupSprings(p.springs, p.spring_count, p.columns * p.rows, out, spring_groups_ + words);
    p.spring_groups = out;
    p.spring_lanes = lanes;
    for (uint32_t g = 0; g < p.spring_group_count; ++g) {
      ClothSpringLanes& l = lanes[g];
      l.used = 0;
      for (int k = 0; k < 4; ++k) {
        const uint32_t s = out[4 * g + k];
        if (s == kClothNoSpring) {
          l.spring[k] = l.a[k] = l.b[k] = 0;
          l.kind[k] = 0;
          continue;
        }
        l.used |= 1u << k;
        l.spring[k] = s;
        l.a[k] = p.springs[s].a;
        l.b[k] = p.springs[s].b;
        l.kind[k] = uint8_t(s < p.structural_end ? 0 : (s < p.shear_end ? 1 : 2));
      }
    }
    out += 4 * size_t(p.spring_group_count);
    lanes += p.spring_group_count;
  }
}

void KtJobCloth::SetAttachMatrix(uint32_t index, const KtMatrix& m) {
  if (index >= piece_count_) return;
  pieces_[index].previous_attach = reset_ != 0 ? m : pieces_[index].attach;
  pieces_[index].attach = m;
}

void KtJobCloth::SetModelMatrix(const KtMatrix& m) {
  previous_model_ = reset_ != 0 ? m : model_;
  model_ = m;
}

uint64_t KtJobCloth::Push(int32_t wait) { return KtJobPush(this, wait, 100); }

void KtJobCloth::Execute() {
  ClothFrame frame;
  frame.dt = time_step_;
  KtMatrix rotation = model_;
  SetRow(&rotation, 3, KtVector{0, 0, 0, 1});
  MatrixInverse(&frame.R, &rotation, true);
  frame.M = &model_;
  frame.Mp = &previous_model_;
  frame.d = Transform(Sub(Translation(model_), Translation(previous_model_)), frame.R);
  frame.w = Mul(Transform(wind_vector_, frame.R), time_step_);
  if (piece_count_ == 0 || (work_ == nullptr && largest_particles_ != 0)) return;
  if (carved_.vectors == nullptr) return;
  for (uint32_t i = 0; i < piece_count_; ++i) {
    const ClothPiece& p = pieces_[i];
    if (p.particles == nullptr || p.params == nullptr) return;
    // A piece set up larger than the work block was sized for would step
    // past its end: nothing is stepped until the next AllocateWork.
    if (uint64_t(p.columns) * p.rows > largest_particles_ || p.triangle_count > largest_triangles_ ||
        p.rows > largest_rows_) {
      if (!warned_outgrown_) {
        KtLog(KtLogLevel::kWarning, "model: cloth \"%s\" outgrew the job's work block; it waits for AllocateWork",
              p.name);
        warned_outgrown_ = true;
      }
      return;
    }
  }
  if (reset_ != 0) {
    for (uint32_t i = 0; i < piece_count_; ++i) {
      ClothResetPiece(&pieces_[i]);
      for (uint32_t c = 0; c < pieces_[i].capsule_count; ++c) {
        pieces_[i].capsules[c].previous_a = pieces_[i].capsules[c].a;
        pieces_[i].capsules[c].previous_b = pieces_[i].capsules[c].b;
      }
    }
  }
  for (uint32_t step = 0; step < step_count_; ++step) {
    if (step == 1) {
      // The attach and model matrices moved in the first step; the later
      // ones step the cloth where they now stand.
      for (uint32_t i = 0; i < piece_count_; ++i) pieces_[i].previous_attach = pieces_[i].attach;
      frame.Mp = &model_;
      frame.d = KtVector{0, 0, 0, 0};
    }
    for (uint32_t i = 0; i < piece_count_; ++i) ClothStepPiece(i, pieces_, piece_count_, frame, carved_);
  }
  for (uint32_t i = 0; i < piece_count_; ++i) ClothWriteOutput(&pieces_[i], carved_);
}

// ---------------------------------------------------------------------------
// The step

void ClothResetPiece(ClothPiece* piece) {
  const KtMatrix M = RigidInverse(piece->attach);
  const uint32_t n = piece->columns * piece->rows;
  for (uint32_t j = 0; j < n; ++j) {
    ClothParticle& p = piece->particles[j];
    p.position = p.previous = Transform(p.rest, M);
    p.correction = KtVector{0, 0, 0, 0};
  }
}

uint32_t ClothGroupSprings(const ClothSpring* springs, uint32_t spring_count, uint32_t particle_count,
                           uint32_t* groups, uint32_t* scratch) {
  // latest[p]: one past the group of the last spring on particle p;
  // filled[g]: the lanes taken in group g.
  uint32_t* latest = scratch;
  uint32_t* filled = scratch + particle_count;
  for (uint32_t j = 0; j < particle_count; ++j) latest[j] = 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < spring_count; ++i) {
    const ClothSpring& sp = springs[i];
    if (sp.a >= particle_count || sp.b >= particle_count) continue;
    uint32_t g = latest[sp.a] > latest[sp.b] ? latest[sp.a] : latest[sp.b];
    while (g < count && filled[g] == 4) ++g;
    if (g == count) {
      filled[count] = 0;
      for (uint32_t k = 0; k < 4; ++k) groups[4 * count + k] = kClothNoSpring;
      ++count;
    }
    groups[4 * g + filled[g]++] = i;
    latest[sp.a] = latest[sp.b] = g + 1;
  }
  return count;
}

namespace {

// The spring pass one spring at a time, in index order.
void StepSprings(const ClothPiece& piece, const ClothParams& P, KtVector* next) {
  const ClothParticle* particles = piece.particles;
  const uint32_t n = piece.columns * piece.rows;
  for (uint32_t i = 0; i < piece.spring_count; ++i) {
    const ClothSpring& sp = piece.springs[i];
    if (sp.a >= n || sp.b >= n) continue;
    const float stiffness =
        i < piece.structural_end ? P.structural_stiffness : (i < piece.shear_end ? P.shear_stiffness : P.bend_stiffness);
    const float ma = particles[sp.a].mobility, mb = particles[sp.b].mobility;
    float fa = 0.5f, fb = 0.5f;
    if (ma + mb > 0.01f) {
      fa = ma / (ma + mb);
      fb = mb / (ma + mb);
    }
    KtVector e = Sub(next[sp.b], next[sp.a]);
    e.w = 0.0f;
    const float L = Length3(e);
    // Coinciding ends have no direction to pull along.
    if (!(L > 0.0f)) continue;
    const float c = (L - sp.rest_length) / L * stiffness;
    next[sp.a] = Add(next[sp.a], Mul(e, fa * c));
    next[sp.b] = Sub(next[sp.b], Mul(e, fb * c));
  }
}

#if defined(__SSE2__)
// The same pass four springs at a time, a spring a lane, over the piece's
// spring groups: no two lanes share a particle and each particle meets its
// springs in index order, and every lane does StepSprings' operations in its
// order, so the positions come out to the bit.
void StepSpringGroups(const ClothPiece& piece, const ClothParams& P, KtVector* next) {
  const ClothParticle* particles = piece.particles;
  const __m128 zero = _mm_setzero_ps(), half = _mm_set1_ps(0.5f), least = _mm_set1_ps(0.01f);
  auto select = [](__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); };
  const float stiffness_of[3] = {P.structural_stiffness, P.shear_stiffness, P.bend_stiffness};
  for (uint32_t g = 0; g < piece.spring_group_count; ++g) {
    const ClothSpringLanes& lane = piece.spring_lanes[g];
    KtVector* pa[4];
    KtVector* pb[4];
    alignas(16) float ma[4], mb[4], rest[4], stiffness[4];
    const uint32_t used = lane.used;
    for (int k = 0; k < 4; ++k) {
      pa[k] = &next[lane.a[k]];
      pb[k] = &next[lane.b[k]];
      ma[k] = particles[lane.a[k]].mobility;
      mb[k] = particles[lane.b[k]].mobility;
      rest[k] = piece.springs[lane.spring[k]].rest_length;
      stiffness[k] = stiffness_of[lane.kind[k]];
    }
    __m128 ax = _mm_load_ps(&pa[0]->x), ay = _mm_load_ps(&pa[1]->x), az = _mm_load_ps(&pa[2]->x),
           aw = _mm_load_ps(&pa[3]->x);
    _MM_TRANSPOSE4_PS(ax, ay, az, aw);
    __m128 bx = _mm_load_ps(&pb[0]->x), by = _mm_load_ps(&pb[1]->x), bz = _mm_load_ps(&pb[2]->x),
           bw = _mm_load_ps(&pb[3]->x);
    _MM_TRANSPOSE4_PS(bx, by, bz, bw);
    const __m128 vma = _mm_load_ps(ma), vmb = _mm_load_ps(mb);
    const __m128 sum = _mm_add_ps(vma, vmb);
    const __m128 shared = _mm_cmpgt_ps(sum, least);
    const __m128 fa = select(shared, _mm_div_ps(vma, sum), half);
    const __m128 fb = select(shared, _mm_div_ps(vmb, sum), half);
    const __m128 ex = _mm_sub_ps(bx, ax), ey = _mm_sub_ps(by, ay), ez = _mm_sub_ps(bz, az);
    const __m128 l2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez));
    const __m128 L = _mm_and_ps(_mm_cmpgt_ps(l2, zero), _mm_sqrt_ps(l2));
    const __m128 pulled = _mm_cmpgt_ps(L, zero);
    const __m128 c = _mm_mul_ps(_mm_div_ps(_mm_sub_ps(L, _mm_load_ps(rest)), L), _mm_load_ps(stiffness));
    const __m128 sa = _mm_mul_ps(fa, c), sb = _mm_mul_ps(fb, c);
    ax = select(pulled, _mm_add_ps(ax, _mm_mul_ps(ex, sa)), ax);
    ay = select(pulled, _mm_add_ps(ay, _mm_mul_ps(ey, sa)), ay);
    az = select(pulled, _mm_add_ps(az, _mm_mul_ps(ez, sa)), az);
    aw = select(pulled, _mm_add_ps(aw, _mm_mul_ps(zero, sa)), aw);
    bx = select(pulled, _mm_sub_ps(bx, _mm_mul_ps(ex, sb)), bx);
    by = select(pulled, _mm_sub_ps(by, _mm_mul_ps(ey, sb)), by);
    bz = select(pulled, _mm_sub_ps(bz, _mm_mul_ps(ez, sb)), bz);
    bw = select(pulled, _mm_sub_ps(bw, _mm_mul_ps(zero, sb)), bw);
    _MM_TRANSPOSE4_PS(ax, ay, az, aw);
    _MM_TRANSPOSE4_PS(bx, by, bz, bw);
    const __m128 rows_a[4] = {ax, ay, az, aw}, rows_b[4] = {bx, by, bz, bw};
    for (int k = 0; k < 4; ++k) {
      if ((used & (1u << k)) == 0) continue;
      _mm_store_ps(&pa[k]->x, rows_a[k]);
      _mm_store_ps(&pb[k]->x, rows_b[k]);
    }
  }
}
#endif

#if defined(__SSE2__)
// The wind on a grid's row r, four particles at a time (a particle a lane)
// with the one-by-one loop's operations in its order; returns the first
// column left to that loop.
uint32_t WindRowInLanes(const ClothParticle* particles, KtVector* next, uint32_t C, uint32_t Rw, uint32_t r,
                        const KtVector& wind_dir, float wind_floor, float scale) {
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), minus_one = _mm_set1_ps(-1.0f);
  const __m128 wx = _mm_set1_ps(wind_dir.x), wy = _mm_set1_ps(wind_dir.y), wz = _mm_set1_ps(wind_dir.z);
  const __m128 keep = _mm_set1_ps(1.0f - wind_floor), floor = _mm_set1_ps(wind_floor);
  const __m128 half = _mm_set1_ps(0.5f), vscale = _mm_set1_ps(scale);
  const uint32_t up = (r + 1 < Rw ? r + 1 : r) * C, down = (r > 0 ? r - 1 : r) * C, row = r * C;
  uint32_t c = 0;
  for (; c + 4 <= C; c += 4) {
    auto gather = [&](uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3, __m128* x, __m128* y, __m128* z) {
      __m128 a = _mm_load_ps(&particles[k0].position.x), b = _mm_load_ps(&particles[k1].position.x);
      __m128 d = _mm_load_ps(&particles[k2].position.x), w = _mm_load_ps(&particles[k3].position.x);
      _MM_TRANSPOSE4_PS(a, b, d, w);
      *x = a;
      *y = b;
      *z = d;
    };
    auto right = [&](uint32_t k) { return (k + 1 < C ? k + 1 : k) + row; };
    auto left = [&](uint32_t k) { return (k > 0 ? k - 1 : k) + row; };
    __m128 rx, ry, rz, lx, ly, lz, ux, uy, uz, dx, dy, dz;
    gather(right(c), right(c + 1), right(c + 2), right(c + 3), &rx, &ry, &rz);
    gather(left(c), left(c + 1), left(c + 2), left(c + 3), &lx, &ly, &lz);
    gather(c + up, c + 1 + up, c + 2 + up, c + 3 + up, &ux, &uy, &uz);
    gather(c + down, c + 1 + down, c + 2 + down, c + 3 + down, &dx, &dy, &dz);
    const __m128 t1x = _mm_sub_ps(rx, lx), t1y = _mm_sub_ps(ry, ly), t1z = _mm_sub_ps(rz, lz);
    const __m128 t2x = _mm_sub_ps(ux, dx), t2y = _mm_sub_ps(uy, dy), t2z = _mm_sub_ps(uz, dz);
    __m128 nx = _mm_sub_ps(_mm_mul_ps(t1y, t2z), _mm_mul_ps(t1z, t2y));
    __m128 ny = _mm_sub_ps(_mm_mul_ps(t1z, t2x), _mm_mul_ps(t1x, t2z));
    __m128 nz = _mm_sub_ps(_mm_mul_ps(t1x, t2y), _mm_mul_ps(t1y, t2x));
    // Normalize3: a zero (or NaN) length leaves a zero vector.
    const __m128 l2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz));
    const __m128 has_length = _mm_cmpgt_ps(l2, zero);
    const __m128 length = _mm_sqrt_ps(_mm_or_ps(_mm_and_ps(has_length, l2), _mm_andnot_ps(has_length, one)));
    nx = _mm_and_ps(has_length, _mm_div_ps(nx, length));
    ny = _mm_and_ps(has_length, _mm_div_ps(ny, length));
    nz = _mm_and_ps(has_length, _mm_div_ps(nz, length));
    __m128 k = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, wx), _mm_mul_ps(ny, wy)), _mm_mul_ps(nz, wz));
    // Facing away: the normal turned round (times -1) and k negated.
    const __m128 away = _mm_cmplt_ps(k, zero);
    auto pick = [&](__m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(away, yes), _mm_andnot_ps(away, no)); };
    nx = pick(_mm_mul_ps(nx, minus_one), nx);
    ny = pick(_mm_mul_ps(ny, minus_one), ny);
    nz = pick(_mm_mul_ps(nz, minus_one), nz);
    k = pick(_mm_xor_ps(k, _mm_set1_ps(-0.0f)), k);
    const __m128 s = _mm_mul_ps(_mm_mul_ps(half, _mm_add_ps(_mm_mul_ps(keep, k), floor)), vscale);
    KtVector* d = next + row + c;
    __m128 ox = _mm_load_ps(&d[0].x), oy = _mm_load_ps(&d[1].x), oz = _mm_load_ps(&d[2].x), ow = _mm_load_ps(&d[3].x);
    _MM_TRANSPOSE4_PS(ox, oy, oz, ow);
    ox = _mm_add_ps(ox, _mm_mul_ps(_mm_add_ps(nx, wx), s));
    oy = _mm_add_ps(oy, _mm_mul_ps(_mm_add_ps(ny, wy), s));
    oz = _mm_add_ps(oz, _mm_mul_ps(_mm_add_ps(nz, wz), s));
    _MM_TRANSPOSE4_PS(ox, oy, oz, ow);
    _mm_store_ps(&d[0].x, ox);
    _mm_store_ps(&d[1].x, oy);
    _mm_store_ps(&d[2].x, oz);
    _mm_store_ps(&d[3].x, ow);
  }
  return c;
}
#endif

}  // namespace

void ClothStepPiece(uint32_t index, ClothPiece* pieces, uint32_t piece_count, const ClothFrame& f,
                    const ClothWork& work) {
  ClothPiece& piece = pieces[index];
  const ClothParams& P = *piece.params;
  ClothParticle* particles = piece.particles;
  const uint32_t C = piece.columns, Rw = piece.rows, n = C * Rw;
  KtVector* next = work.vectors;
  const KtMatrix& A = piece.attach;
  const KtMatrix& B = piece.previous_attach;
  const KtMatrix Ai = RigidInverse(A);
  const KtMatrix Bi = RigidInverse(B);
  const KtVector dA = Transform(f.d, Ai);
  const KtVector o = Translation(Ai);

  // Moving through still air is a head wind.
  const KtVector W = Sub(Transform(f.w, Ai), Mul(dA, 0.01f));
  const float wind_mag = Length3(W);
  const KtVector wind_dir =
      wind_mag > 0.0f ? KtVector{W.x / wind_mag, W.y / wind_mag, W.z / wind_mag, W.w} : KtVector{0, 0, 0, W.w};

  const ClothPiece* partner =
      piece.partner >= 0 && uint32_t(piece.partner) < piece_count ? &pieces[piece.partner] : nullptr;
  if (partner != nullptr) ClothPartnerPrePass(&piece, *partner);

  const KtVector g = Transform(Transform(KtVector{0, -9.8f * P.gravity_scale * f.dt * f.dt, 0, 0}, f.R), Ai);
  for (uint32_t j = 0; j < n; ++j) {
    ClothParticle& p = particles[j];
    const KtVector v = Sub(Sub(p.position, p.previous), p.correction);
    p.previous = p.position;
    p.correction = KtVector{0, 0, 0, 0};
    next[j] = Add(Add(p.position, Mul(v, P.damping)), g);
    next[j].w = 1.0f;
  }

  if (wind_mag > 9.9999997e-05f) {
    const float scale = P.wind_scale * wind_mag;
    if (C > 1) {
      for (uint32_t r = 0; r < Rw; ++r) {
        uint32_t c = 0;
#if defined(__SSE2__)
        c = WindRowInLanes(particles, next, C, Rw, r, wind_dir, P.wind_floor, scale);
#endif
        for (; c < C; ++c) {
          const KtVector T1 = Sub(particles[(c + 1 < C ? c + 1 : c) + r * C].position,
                                  particles[(c > 0 ? c - 1 : c) + r * C].position);
          const KtVector T2 = Sub(particles[c + (r + 1 < Rw ? r + 1 : r) * C].position,
                                  particles[c + (r > 0 ? r - 1 : r) * C].position);
          KtVector nrm = Normalize3(Cross3(T1, T2));
          float k = Dot3(nrm, wind_dir);
          if (k < 0.0f) {
            nrm = Mul(nrm, -1.0f);
            k = -k;
          }
          const float s = 0.5f * ((1.0f - P.wind_floor) * k + P.wind_floor) * scale;
          KtVector& d = next[c + r * C];
          d.x += (nrm.x + wind_dir.x) * s;
          d.y += (nrm.y + wind_dir.y) * s;
          d.z += (nrm.z + wind_dir.z) * s;
        }
      }
    } else {
      for (uint32_t j = 0; j < n; ++j) {
        const KtVector t = Normalize3(Sub(particles[j + 1 < n ? j + 1 : j].position, particles[j > 0 ? j - 1 : j].position));
        const KtVector u = Normalize3(Cross3(t, Cross3(wind_dir, t)));
        const float s = 0.5f * Dot3(u, wind_dir) * scale;
        next[j].x += (u.x + wind_dir.x) * s;
        next[j].y += (u.y + wind_dir.y) * s;
        next[j].z += (u.z + wind_dir.z) * s;
      }
    }
  }

  if (P.model_move_inertia + P.bone_move_inertia > 0.0f) {
    KtVector s = Sub(Mul(dA, -P.model_move_inertia), Mul(Sub(Translation(A), Translation(B)), P.bone_move_inertia));
    s.w = 0.0f;
    const float l = Length3(s);
    if (l > P.follow_limit) s = l > 0.0f ? Mul(s, P.follow_limit / l) : KtVector{0, 0, 0, 0};
    for (uint32_t j = 0; j < n; ++j) {
      next[j] = Add(next[j], s);
      particles[j].correction = Add(particles[j].correction, s);
    }
  }

  if (P.model_turn_inertia + P.bone_turn_inertia > 0.0f) {
    const KtMatrix E = Multiply(Multiply(Multiply(A, *f.M), RigidInverse(*f.Mp)), Ai);
    KtQuaternion q1, q2;
    QuaternionFromMatrix(&q1, &E);
    const KtMatrix AB = Multiply(A, Bi);
    QuaternionFromMatrix(&q2, &AB);
    const KtVector v1{q1.x, q1.y, q1.z, 0}, v2{q2.x, q2.y, q2.z, 0};
    const float cap = 0.5f * P.follow_limit;
    for (uint32_t j = 0; j < n; ++j) {
      const KtVector& pos = particles[j].position;
      KtVector s = Add(Mul(Cross3(v1, Sub(pos, o)), 2.0f * P.model_turn_inertia),
                       Mul(Cross3(v2, pos), 2.0f * P.bone_turn_inertia));
      s.w = 0.0f;
      const float l2 = Dot3(s, s);
      if (l2 > cap * cap) s = Mul(s, cap / std::sqrt(l2));
      next[j] = Sub(next[j], s);
      particles[j].correction = Sub(particles[j].correction, s);
    }
  }

  // A mobility of 0.5 keeps 90 % of the free motion, 0 keeps none.
  const float exponent = std::log(0.9f) / -0.6931470f;
  for (uint32_t j = 0; j < n; ++j) {
    const float mobility = particles[j].mobility;
    if (!(mobility < 1.0f)) continue;
    const float k = mobility > 0.0f ? std::pow(mobility, exponent) : 0.0f;
    const KtVector r = Transform(particles[j].rest, Ai);
    next[j].x = next[j].x * k + r.x * (1.0f - k);
    next[j].y = next[j].y * k + r.y * (1.0f - k);
    next[j].z = next[j].z * k + r.z * (1.0f - k);
  }

#if defined(__SSE2__)
  if (piece.spring_groups != nullptr && piece.spring_lanes != nullptr) {
    StepSpringGroups(piece, P, next);
  } else {
    StepSprings(piece, P, next);
  }
#else
  StepSprings(piece, P, next);
#endif

  for (uint32_t j = 0; j < n; ++j) {
    const float m = particles[j].max_distance;
    if (m == 0.0f) continue;
    const KtVector r = Transform(particles[j].rest, Ai);
    KtVector e = Sub(next[j], r);
    e.w = 0.0f;
    const float l2 = Dot3(e, e);
    if (l2 > m * m) {
      const float l = std::sqrt(l2);
      next[j] = Sub(next[j], Mul(e, (l - m) / l));
    }
  }

  const float* half = &P.box_half.x;
  for (uint32_t j = 0; j < n; ++j) {
    KtVector e = Sub(next[j], P.box_center);
    for (int k = 0; k < 3; ++k) {
      const float t = Dot3(e, P.box_axes[k]);
      if (t < -half[k]) {
        e = Add(e, Mul(P.box_axes[k], -half[k] - t));
      } else if (t > half[k]) {
        e = Add(e, Mul(P.box_axes[k], half[k] - t));
      }
    }
    next[j] = Add(e, P.box_center);
  }

  for (uint32_t j = 0; j < n; ++j) {
    next[j] = Sub(next[j], particles[j].position);
    next[j].w = 0.0f;
  }

  if (piece.capsule_count == 0 && partner == nullptr) {
    for (uint32_t j = 0; j < n; ++j) {
      particles[j].position = Add(particles[j].position, next[j]);
      particles[j].position.w = 1.0f;
    }
    return;
  }
  ClothCollide(&piece, partner, Ai, Bi, work);
}

// ---------------------------------------------------------------------------
// Output

void ClothWriteOutput(ClothPiece* piece, const ClothWork& work) {
  const ClothParams& P = *piece->params;
  ClothParticle* particles = piece->particles;
  const uint32_t C = piece->columns, Rw = piece->rows, n = C * Rw;
  KtVector* O = work.vectors;
  const KtMatrix& A = piece->attach;
  for (uint32_t j = 0; j < n; ++j) O[j] = particles[j].position;
  if (P.length_preserving != 0 && Rw > 1 && piece->vertical_count >= C * (Rw - 1)) {
    float* L = work.lengths;
    for (uint32_t c = 0; c < C; ++c) {
      const ClothSpring* col = piece->springs + c * (Rw - 1);
      for (uint32_t k = 0; k + 1 < Rw; ++k) L[k] = Length3(Sub(particles[col[k].a].position, particles[col[k].b].position));
      float s = 0.0f;
      uint32_t j = 0;
      for (uint32_t k = 0; k + 1 < Rw; ++k) {
        s += col[k].rest_length;
        while (j + 2 < Rw && L[j] <= s) {
          s -= L[j];
          ++j;
        }
        float t = L[j] > 0.0f ? s / L[j] : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        O[col[k].b] = Add(Mul(particles[col[j].a].position, 1.0f - t), Mul(particles[col[j].b].position, t));
      }
    }
  }
  uint32_t c = 0, r = 0;  // j's column and row, kept without a division
  for (uint32_t j = 0; j < n; ++j, c = c + 1 < C ? c + 1 : 0, r += c == 0 ? 1 : 0) {
    KtMatrix& out = particles[j].output;
    KtVector pos = O[j];
    pos.w = 1.0f;
    const KtVector model_pos = Transform(pos, A);
    const bool first = C > 1 ? j < C : j == 0;
    if ((P.flags & ClothParams::kFlagIdentityRotation) != 0 || (first && P.root_share == 0.0f)) {
      out = kIdentity;
    } else if (C > 1) {
      const KtVector T1 = Sub(O[(c + 1 < C ? c + 1 : c) + r * C], O[(c > 0 ? c - 1 : c) + r * C]);
      const KtVector T2 = Sub(O[c + (r + 1 < Rw ? r + 1 : r) * C], O[c + (r > 0 ? r - 1 : r) * C]);
      const KtVector X = Normalize3(KtVector{T1.x, T1.y, T1.z, 0});
      const KtVector Z = Normalize3(Cross3(T1, T2));
      const KtVector Y = Cross3(Z, X);
      KtMatrix F = {{{X.x, X.y, X.z, 0}, {Y.x, Y.y, Y.z, 0}, {Z.x, Z.y, Z.z, 0}, {0, 0, 0, 1}}};
      F = Multiply(F, A);
      const KtMatrix frame = InlineQuaternionMatrix(particles[j].rest_frame);
      const KtMatrix Bm = Multiply(Multiply(frame, *particles[j].inverse_bind), *particles[j].bone);
      out = Multiply(InlineRigidInverse(Bm), F);
      if (first) {
        for (int k = 0; k < 3; ++k) {
          KtVector row = Row(out, k);
          const KtVector id = Row(kIdentity, k);
          row = Add(Mul(row, P.root_share), Mul(id, 1.0f - P.root_share));
          row = Normalize3(KtVector{row.x, row.y, row.z, 0});
          SetRow(&out, k, row);
        }
      }
    } else {
      KtVector t = j + 1 < n ? Sub(O[j + 1], O[j]) : (j > 0 ? Sub(O[j], O[j - 1]) : KtVector{0, 0, 0, 0});
      t.w = 0.0f;
      t = Normalize3(t);
      const KtVector to = Transform(t, A);
      KtVector from = particles[j].rest_frame;
      from.w = 0.0f;
      from = Transform(Transform(from, *particles[j].inverse_bind), *particles[j].bone);
      KtQuaternion q = QuaternionFromTo(from, to);
      if (j == 0) {
        const float share = P.root_share;
        const float aw = std::fabs(q.w) > 1.0f ? 1.0f : std::fabs(q.w);
        const float a = std::acos(aw);
        const float s = std::sin(a);
        if (s < 1e-6f) {
          q = KtQuaternion{0, 0, 0, 1};
        } else {
          const float f = std::sin(a * share) / s;
          q = KtQuaternion{q.x * f, q.y * f, q.z * f, q.w * f + std::sin((1.0f - share) * a) / s};
        }
      }
      QuaternionToMatrix(&out, &q);
    }
    SetRow(&out, 3, KtVector{model_pos.x, model_pos.y, model_pos.z, 1.0f});
    for (int k = 0; k < 3; ++k) out.m[k][3] = 0.0f;
  }
}
