// q7tool lightprobe build / dump / eval: light-probe sets (".lps") written
// from JSON, printed, and evaluated at a position as the game's probe
// instance does it.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/kt_light_probe.h"
#include "model/sh_basis.h"
#include "tool_common.h"
#include "writers/light_probe_writer.h"

namespace {

// Just enough JSON for {"probes": [{"pos": [x, y, z], "sh": [48 numbers]}]}:
// objects, arrays, numbers and plain strings; anything else is an error.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : text_(text) {}

  bool ReadProbes(std::vector<LightProbeSource>* probes, std::string* error) {
    if (!Expect('{') || !Key("probes") || !Expect('[')) return Fail(error);
    if (Peek() == ']') return ++at_, Finish(error);
    for (;;) {
      LightProbeSource probe{};
      bool have_pos = false, have_sh = false;
      if (!Expect('{')) return Fail(error);
      for (;;) {
        std::string key;
        if (!String(&key) || !Expect(':')) return Fail(error);
        std::vector<float> numbers;
        if (!Numbers(&numbers)) return Fail(error);
        const std::string which = "probe " + std::to_string(probes->size()) + ": ";
        if (key == "pos") {
          if (numbers.size() != 3) return *error = which + "\"pos\" needs 3 numbers", false;
          for (int i = 0; i < 3; ++i) probe.position[i] = numbers[i];
          have_pos = true;
        } else if (key == "sh") {
          if (numbers.size() != 48) return *error = which + "\"sh\" needs 48 numbers", false;
          for (int i = 0; i < 48; ++i) probe.sh[i] = numbers[i];
          have_sh = true;
        } else {
          return *error = which + "unknown key \"" + key + "\"", false;
        }
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        if (!Expect('}')) return Fail(error);
        break;
      }
      if (!have_pos || !have_sh) return *error = "probe " + std::to_string(probes->size()) + " lacks pos or sh", false;
      probes->push_back(probe);
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (!Expect(']')) return Fail(error);
      return Finish(error);
    }
  }

 private:
  char Peek() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  bool Expect(char c) {
    if (Peek() != c) return false;
    ++at_;
    return true;
  }
  bool String(std::string* out) {
    if (!Expect('"')) return false;
    const size_t end = text_.find('"', at_);
    if (end == std::string::npos) return false;
    *out = text_.substr(at_, end - at_);
    at_ = end + 1;
    return true;
  }
  bool Key(const char* name) {
    std::string key;
    return String(&key) && key == name && Expect(':');
  }
  bool Numbers(std::vector<float>* out) {
    if (!Expect('[')) return false;
    if (Peek() == ']') return ++at_, true;
    for (;;) {
      Peek();
      const char* start = text_.c_str() + at_;
      char* end = nullptr;
      const float value = std::strtof(start, &end);
      if (end == start) return false;
      at_ += static_cast<size_t>(end - start);
      out->push_back(value);
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      return Expect(']');
    }
  }
  bool Finish(std::string* error) {
    if (Expect('}') && Peek() == '\0') return true;
    return Fail(error);
  }
  bool Fail(std::string* error) {
    *error = "JSON not understood at byte " + std::to_string(at_) + " (expected {\"probes\": [{\"pos\": [x, y, z], "
             "\"sh\": [48 numbers]}]})";
    return false;
  }

  const std::string& text_;
  size_t at_ = 0;
};

bool ReadSet(const char* path, KtLightProbeSet* set, std::vector<uint8_t>* bytes, std::string* error) {
  if (!ToolReadFile(path, bytes, error)) return false;
  if (ReadLightProbeSet(bytes->data(), bytes->size(), set, error)) return true;
  *error = std::string(path) + ": " + *error;
  return false;
}

}  // namespace

int LightProbeBuildCommand(int argc, char** argv) {
  if (argc != 3) return ToolUsageError("lightprobe", "build");
  std::vector<uint8_t> bytes, out;
  std::string error;
  if (!ToolReadFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  const std::string text(bytes.begin(), bytes.end());
  std::vector<LightProbeSource> probes;
  if (!JsonReader(text).ReadProbes(&probes, &error) || !BuildLightProbeSet(probes, &out, &error))
    return ToolError("%s: %s", argv[1], error.c_str());
  if (!ToolWriteFile(argv[2], out.data(), out.size(), &error)) return ToolError("%s", error.c_str());
  return 0;
}

int LightProbeDumpCommand(int argc, char** argv) {
  if (argc != 2) return ToolUsageError("lightprobe", "dump");
  KtLightProbeSet set;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadSet(argv[1], &set, &bytes, &error)) return ToolError("%s", error.c_str());
  std::string text = "probes " + std::to_string(set.probes.size()) + " nodes " + std::to_string(set.nodes.size()) + "\n";
  char line[256];
  for (size_t i = 0; i < set.probes.size(); ++i) {
    const KtLightProbeRecord& p = set.probes[i];
    std::snprintf(line, sizeof(line), "probe %zu pos=%g,%g,%g sh0=%g,%g,%g\n", i, p.position[0], p.position[1],
                  p.position[2], p.sh[0], p.sh[16], p.sh[32]);
    text += line;
  }
  for (size_t i = 0; i < set.nodes.size(); ++i) {
    const KtLightProbeNode& n = set.nodes[i];
    std::snprintf(line, sizeof(line), "node %zu depth=%d axis=%u split=%g probe=%d below=%d above=%d size=%u probes=%u\n",
                  i, n.depth, n.axis, n.split, n.probe, n.below, n.above, n.size, n.probes);
    text += line;
  }
  return ToolPrint(text, "lightprobe dump");
}

int LightProbeEvalCommand(int argc, char** argv) {
  if (argc < 2) return ToolUsageError("lightprobe", "eval");
  float position[3] = {0, 0, 0};
  bool have_position = false;
  int bands = 4, frames = 1;
  float rate = 1.0f;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return ToolUsageError("lightprobe", "eval");
    const char* value = argv[++i];
    char* end = nullptr;
    if (option == "--pos") {
      const char* p = value;
      for (int k = 0; k < 3; ++k) {
        position[k] = std::strtof(p, &end);
        if (end == p || (k < 2 && *end != ',') || (k == 2 && *end != '\0'))
          return ToolError("lightprobe eval: --pos wants X,Y,Z, not \"%s\"", value);
        p = end + 1;
      }
      have_position = true;
    } else if (option == "--bands") {
      bands = static_cast<int>(std::strtol(value, &end, 10));
      if (*end != '\0' || end == value) return ToolError("lightprobe eval: bad --bands \"%s\"", value);
    } else if (option == "--rate") {
      rate = std::strtof(value, &end);
      if (*end != '\0' || end == value) return ToolError("lightprobe eval: bad --rate \"%s\"", value);
    } else if (option == "--frames") {
      frames = static_cast<int>(std::strtol(value, &end, 10));
      if (*end != '\0' || end == value || frames < 1 || frames > 100000)
        return ToolError("lightprobe eval: --frames wants 1 to 100000, not \"%s\"", value);
    } else {
      return ToolUsageError("lightprobe", "eval");
    }
  }
  if (!have_position) return ToolUsageError("lightprobe", "eval");
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ToolReadFile(argv[1], &bytes, &error)) return ToolError("%s", error.c_str());
  BuildShBasisTable();
  KtLightProbe probe;
  if (!probe.SetUp(1, bytes.data(), bytes.size(), &error)) return ToolError("%s: %s", argv[1], error.c_str());
  const int32_t index = probe.Acquire();
  const uint8_t* texels = nullptr;
  for (int f = 0; f < frames; ++f) texels = probe.Update(index, position, bands, rate);
  if (texels == nullptr) return ToolError("lightprobe eval: no evaluation finished");
  std::string text;
  char hex[3];
  for (int i = 0; i < 256; ++i) {
    std::snprintf(hex, sizeof(hex), "%02x", texels[i]);
    text += hex;
  }
  return ToolPrint(text + "\n", "lightprobe eval");
}
