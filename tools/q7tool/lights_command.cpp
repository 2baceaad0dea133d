// q7tool lights build / dump / derive: the scene-light records of a stage
// (".lar"), written from a description, printed field by field, and turned
// into the engine lights the scene light manager makes of them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model_components/light_node.h"
#include "model_components/light_record.h"
#include "tool_common.h"
#include "writers/light_array_writer.h"

namespace {

std::string Vec(KtVector v, int32_t n) {
  // -0 prints as 0: a turned (0, 0, -1) reads the same either way.
  v = KtVector{v.x + 0.0f, v.y + 0.0f, v.z + 0.0f, v.w + 0.0f};
  char text[128];
  if (n == 3) std::snprintf(text, sizeof(text), "%g,%g,%g", v.x, v.y, v.z);
  else std::snprintf(text, sizeof(text), "%g,%g,%g,%g", v.x, v.y, v.z, v.w);
  return text;
}

const char* KindName(int32_t kind) {
  static const char* const kNames[] = {"ambient", "cylinder", "directional", "point", "spot"};
  return kind >= 0 && kind <= 4 ? kNames[kind] : "none";
}

// The file's records, or one error line.
bool ReadRecords(const char* path, std::vector<uint8_t>* bytes, Op::Light::LightArrayBlock* block,
                 std::string* error) {
  if (!ToolReadFile(path, bytes, error)) return false;
  if (Op::Light::ReadLightArrayBlock(bytes->data(), bytes->size(), block, error)) return true;
  *error = std::string(path) + ": " + *error;
  return false;
}

}  // namespace

int LightsBuildCommand(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("lights", "build");
  std::vector<uint8_t> text_bytes, out;
  std::string error;
  if (!ToolReadFile(argv[1], &text_bytes, &error)) return ToolError("%s", error.c_str());
  if (!BuildLightArrayFromDescription(std::string(text_bytes.begin(), text_bytes.end()), &out, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  if (!ToolWriteFile(argv[2], out.data(), out.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int LightsDumpCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("lights", "dump");
  std::vector<uint8_t> bytes;
  Op::Light::LightArrayBlock block;
  std::string error;
  if (!ReadRecords(argv[1], &bytes, &block, &error)) return ToolError("%s", error.c_str());
  std::string text = "records " + std::to_string(block.count) + "\n";
  for (uint32_t i = 0; i < block.count; ++i) {
    const Op::Light::LightRecord& r = block.records[i];
    char line[1024];
    std::snprintf(line, sizeof(line),
                  "record %u kind=%d color=%s euler=%s position=%s position2=%s attenuation=%s direction=%s "
                  "intensity=%g cone=%g dispersion=%g penumbra=%g range=%g cutoff=%g freeze=%d order=%d "
                  "usedirection=%d priority=%u animation=%d\n",
                  i, r.kind, Vec(r.color, 4).c_str(), Vec(r.euler, 3).c_str(), Vec(r.position, 4).c_str(),
                  Vec(r.position2, 4).c_str(), Vec(r.attenuation, 4).c_str(), Vec(r.direction, 3).c_str(), r.intensity,
                  r.cone_angle, r.dispersion, r.penumbra, r.range, r.cut_off, r.range_freeze, r.euler_order,
                  r.use_direction, r.priority, r.animation);
    text += line;
  }
  return ToolPrint(text, "lights dump");
}

int LightsDeriveCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("lights", "derive");
  std::vector<uint8_t> bytes;
  Op::Light::LightArrayBlock block;
  std::string error;
  if (!ReadRecords(argv[1], &bytes, &block, &error)) return ToolError("%s", error.c_str());
  std::string text;
  for (uint32_t i = 0; i < block.count; ++i) {
    const Op::Light::LightRecord& r = block.records[i];
    const auto light = Op::Light::MakeEngineLight(r, "", nullptr);
    float range = 0.0f, angle = 0.0f;
    KtVector direction{0.0f, 0.0f, 0.0f, 0.0f};
    if (light != nullptr) {
      if (r.kind == Op::Light::kLightPoint) range = static_cast<const Kt2LightPoint*>(light.get())->GetAttenuationRange();
      if (r.kind == Op::Light::kLightSpot) {
        const auto* spot = static_cast<const Kt2LightSpot*>(light.get());
        range = spot->GetAttenuationRange();
        angle = spot->GetAngle();
        direction = spot->GetDirection();
      }
      if (r.kind == Op::Light::kLightCylinder) {
        const auto* cylinder = static_cast<const Kt2LightCylinder*>(light.get());
        range = cylinder->GetAttenuationRange();
        angle = cylinder->GetAngle();
      }
      if (r.kind == Op::Light::kLightDirectional)
        direction = static_cast<const Kt2LightDirectional*>(light.get())->GetDirection();
    }
    const KtSphere sphere = Op::Light::GetInitialBounds(light.get(), light != nullptr ? r.kind : -1);
    char line[512];
    std::snprintf(line, sizeof(line), "light %u %s range=%g angle=%g dir=%s sphere=%s,%g\n", i, KindName(r.kind), range,
                  angle, Vec(direction, 3).c_str(), Vec(sphere.centre, 3).c_str(), sphere.radius);
    text += line;
  }
  return ToolPrint(text, "lights derive");
}
