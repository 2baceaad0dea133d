#include "writers/collision_solver_statements.h"

#include <cmath>
#include <cstdint>

#include "collision/world/penetration_solver.h"
#include "collision/world/physics_object.h"
#include "writers/collision_shape.h"

namespace collision_description {

namespace {

bool SolverFail(std::string* error, const std::string& reason) {
  *error = reason;
  return false;
}

bool SolverNumbers(const std::vector<std::string>& words, size_t first, size_t count, float* out,
                   std::string* error) {
  for (size_t i = 0; i < count; ++i) {
    if (!ParseFloat(words[first + i], &out[i])) return SolverFail(error, "\"" + words[first + i] + "\" is not a number");
  }
  return true;
}

// Unit length, or as given when it has none (scaled by the largest part
// first, so that no square overflows).
KtVector SolverDirection(float x, float y, float z) {
  const float largest = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
  if (!(largest > 0.0f)) return KtVector{x, y, z, 0.0f};
  x /= largest, y /= largest, z /= largest;
  const float length = std::sqrt(x * x + y * y + z * z);
  if (!(length > 0.0f) || !std::isfinite(length)) return KtVector{x, y, z, 0.0f};
  return KtVector{x / length, y / length, z / length, 0.0f};
}

bool Resolve(const std::vector<std::string>& words, std::string* line, std::string* error) {
  if (words.size() < 2 || (words.size() - 2) % 4 != 0) {
    return SolverFail(error, "resolve takes a name and planes of 4 numbers (nx ny nz separation)");
  }
  const size_t planes = (words.size() - 2) / 4;
  if (planes > size_t(kKtPenetrationMaxPlanes)) {
    return SolverFail(error, "resolve takes at most " + std::to_string(kKtPenetrationMaxPlanes) + " planes, not " +
                                 std::to_string(planes));
  }
  KtPenetrationSolver solver;
  solver.Init();
  for (size_t i = 0; i < planes; ++i) {
    float v[4];
    if (!SolverNumbers(words, 2 + 4 * i, 4, v, error)) return false;
    solver.AddPlane(SolverDirection(v[0], v[1], v[2]), v[3] > 0.0f ? v[3] * v[3] : 0.0f);
  }
  solver.Solve();
  std::string numbers;
  Put3(&numbers, solver.displacement);
  *line = "resolve " + words[1] + " : | " + numbers;
  return true;
}

bool Supports(const std::vector<std::string>& words, std::string* line, std::string* error) {
  if (words.size() < 9 || (words.size() - 9) % 3 != 0) {
    return SolverFail(error,
                      "supports takes a name, a velocity, an acceleration, the remaining time and normals of 3 numbers");
  }
  const size_t normals = (words.size() - 9) / 3;
  if (normals > size_t(kKtPhysicsMaxContacts)) {
    return SolverFail(error, "supports takes at most " + std::to_string(kKtPhysicsMaxContacts) + " normals, not " +
                                 std::to_string(normals));
  }
  float motion[6];
  if (!SolverNumbers(words, 2, 6, motion, error)) return false;
  int64_t remaining = 0;
  if (!ParseInteger(words[8], 0, INT32_MAX, &remaining)) {
    return SolverFail(error, "\"" + words[8] + "\" is not a remaining time (0 to 2147483647 units)");
  }
  const KtSphere sphere{KtVector{0.0f, 0.0f, 0.0f, 1.0f}, 0.25f};
  KtPhysicsObject object;
  object.GetCell()->AppendSphere(&sphere, 0);
  object.velocity = KtVector{motion[0], motion[1], motion[2], 0.0f};
  object.acceleration = KtVector{motion[3], motion[4], motion[5], 0.0f};
  object.remaining = int32_t(remaining);
  for (size_t i = 0; i < normals; ++i) {
    float n[3];
    if (!SolverNumbers(words, 9 + 3 * i, 3, n, error)) return false;
    object.contacts[i].normal = SolverDirection(n[0], n[1], n[2]);
  }
  object.contact_count = int32_t(normals);
  const int32_t count = object.FindSupports();
  std::string text = "supports " + words[1] + " : " + std::to_string(count) + " |";
  if (count == 0) text += " -";
  for (int32_t i = 0; i < count; ++i) {
    text += " " + std::to_string(object.support_contact[i]) + ":" + Number(object.support_coefficient[i]);
  }
  std::string velocity;
  Put3(&velocity, object.velocity);
  KtVector effective;
  object.GetAcceleration(&effective);
  std::string acceleration;
  Put3(&acceleration, effective);
  *line = text + " | " + velocity + " | " + acceleration;
  return true;
}

}  // namespace

bool IsSolverStatement(const std::string& word) { return word == "resolve" || word == "supports"; }

bool RunSolverStatement(const std::vector<std::string>& words, std::string* line, std::string* error) {
  if (words.empty()) return SolverFail(error, "no statement");
  if (words[0] == "resolve") return Resolve(words, line, error);
  if (words[0] == "supports") return Supports(words, line, error);
  return SolverFail(error, "unknown statement \"" + words[0] + "\"");
}

}  // namespace collision_description
