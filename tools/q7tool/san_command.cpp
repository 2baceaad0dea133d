// q7tool san build / dump: a ".san" animation file (a stage's "anime_in.san",
// an object's "obj%03d_loop.san", a motion) written from its readable
// description, and read back as a package's animation entry is read.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/engine_math.h"
#include "kernel/job_animation.h"
#include "resource/model_data.h"
#include "tool_common.h"
#include "writers/animation_description.h"

namespace {

const char* const kTrackKinds[Kt2ModelAnimationData::kKindCount] = {"joint", "node", "kind2", "kind3"};
const char* const kChannels[AnimationTrack::kChannelCount] = {"translate", "rotate", "scale"};

std::string Number(float v) {
  // Short and stable: six digits; what lies within a step of a packed
  // rotation's 20 bits of 0 (and -0) prints as 0.
  char text[32];
  std::snprintf(text, sizeof(text), "%.6g", std::fabs(v) < 1e-5f ? 0.0f : v);
  return text;
}

// " <number>" at the end of a dump line.
void AddNumber(std::string* line, float v) {
  *line += ' ';
  *line += Number(v);
}

int Build(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("san", "build");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  const std::string name = std::filesystem::path(argv[2]).stem().string();
  std::vector<uint8_t> file;
  if (!BuildAnimationFromDescription(std::string(bytes.begin(), bytes.end()), name, &file, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  if (!ToolWriteFile(argv[2], file.data(), file.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

std::string Dump(const Kt2ModelAnimationData& animation) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\n"; };
  line("animation " + std::string(animation.GetName() != nullptr ? animation.GetName() : "-") + " duration " +
       Number(animation.GetDuration()) + " tracks " + std::to_string(animation.GetTrackCount()) + " values " +
       std::to_string(animation.GetEventCount()));
  for (int32_t kind = 0; kind < Kt2ModelAnimationData::kKindCount; ++kind) {
    const AnimationTrack* tracks = animation.GetTracks(kind);
    for (uint32_t i = 0; i < animation.GetTrackCount(kind); ++i) {
      const AnimationTrack& track = tracks[i];
      line("track " + std::string(kTrackKinds[kind]) + " " + track.name + " keys " +
           std::to_string(track.key_counts[0]) + " " + std::to_string(track.key_counts[1]) + " " +
           std::to_string(track.key_counts[2]));
      for (int32_t c = 0; c < AnimationTrack::kChannelCount; ++c) {
        const uint8_t* values = static_cast<const uint8_t*>(track.channels[c].values);
        for (uint32_t k = 0; k < track.key_counts[c]; ++k) {
          std::string text = "  " + std::string(kChannels[c]) + " " + Number(track.channels[c].times[k]);
          if (c == AnimationTrack::kRotation) {
            uint64_t packed = 0;
            for (int b = 0; b < 8; ++b) packed |= uint64_t(values[8 * k + size_t(b)]) << (8 * b);
            KtQuaternion q;
            DecodeRotationKey(&q, packed);
            for (const float value : {q.x, q.y, q.z, q.w}) AddNumber(&text, value);
          } else {
            const float* v = reinterpret_cast<const float*>(values) + 4 * k;
            for (int i = 0; i < 3; ++i) AddNumber(&text, v[i]);
          }
          line(text);
        }
      }
    }
  }
  const AnimationEvent* events = animation.GetEvents();
  for (uint32_t i = 0; i < animation.GetEventCount(); ++i) {
    const AnimationEvent& event = events[i];
    line("value " + std::string(event.name) + " kind " + std::to_string(event.kind) + " default " +
         Number(event.default_value) + " keys " + std::to_string(event.key_count));
    for (uint32_t k = 0; k < event.key_count; ++k) line("  " + Number(event.times[k]) + " " + Number(event.values[k]));
  }
  return out;
}

int DumpCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("san", "dump");
  std::vector<uint8_t> bytes;
  std::string error;
  // As the package loader hands the entry over: expanded when it is a container.
  if (!ToolReadGameFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  Kt2ModelAnimationData animation;
  if (!animation.SetupFile(bytes.data(), bytes.size()))
    return ToolError("%s: not a readable animation: %s", argv[1], animation.GetReadError());
  return ToolPrint(Dump(animation), "san dump");
}

}  // namespace

int SanBuildCommand(int argc, char** argv) { return Build(argc, argv); }
int SanDumpCommand(int argc, char** argv) { return DumpCommand(argc, argv); }
