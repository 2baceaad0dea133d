#include "platform/gpu/gpu_shader_module.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/gpu/gpu_shader_dxbc.h"

namespace platform {

namespace {

constexpr uint32_t kSpirvMagic = 0x07230203u;
constexpr uint32_t kHeaderWords = 5;

// The opcodes, decorations, storage classes and execution models read here.
constexpr uint32_t kOpExtension = 10;
constexpr uint32_t kOpEntryPoint = 15;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kOpDecorateString = 5632;
constexpr uint32_t kOpMemberDecorateString = 5633;
constexpr uint32_t kDecorationBuiltIn = 11;
constexpr uint32_t kDecorationLocation = 30;
constexpr uint32_t kDecorationDescriptorSet = 34;
constexpr uint32_t kDecorationUserSemantic = 5635;
constexpr uint32_t kStorageClassInput = 1;
constexpr uint32_t kModelVertex = 0;
constexpr uint32_t kModelFragment = 4;
constexpr uint32_t kModelGLCompute = 5;

uint32_t ModelOf(GpuShaderStage stage) {
  switch (stage) {
    case GpuShaderStage::kVertex:
      return kModelVertex;
    case GpuShaderStage::kPixel:
      return kModelFragment;
    case GpuShaderStage::kCompute:
      return kModelGLCompute;
  }
  return kModelVertex;
}

const char* StageName(GpuShaderStage stage) {
  switch (stage) {
    case GpuShaderStage::kVertex:
      return "vertex";
    case GpuShaderStage::kPixel:
      return "pixel";
    case GpuShaderStage::kCompute:
      return "compute";
  }
  return "?";
}

struct EntryPoint {
  uint32_t model = 0;
  std::string name;
  std::vector<uint32_t> interface;  // ids of the variables it uses
};

// One pass over a module: the instructions' places and what the inputs and the
// stage check need. Ids are kept in maps: the header's id bound is not trusted.
struct SpirvScan {
  std::vector<EntryPoint> entry_points;
  std::unordered_map<uint32_t, uint32_t> storage;    // variable id -> storage class
  std::unordered_map<uint32_t, uint32_t> locations;  // id -> Location
  std::unordered_map<uint32_t, bool> built_ins;
  std::unordered_map<uint32_t, std::string> semantics;  // id -> UserSemantic
};

// A literal string of the instruction `words[0..count)` from word `at`: false
// when its terminator is not inside the instruction.
bool ReadString(const uint32_t* words, uint32_t count, uint32_t at, std::string* text, uint32_t* words_used) {
  if (at >= count) return false;
  const char* bytes = reinterpret_cast<const char*>(words + at);
  const size_t room = size_t(count - at) * 4;
  const void* end = std::memchr(bytes, 0, room);
  if (end == nullptr) return false;
  const size_t length = size_t(static_cast<const char*>(end) - bytes);
  text->assign(bytes, length);
  if (words_used != nullptr) *words_used = uint32_t(length / 4 + 1);
  return true;
}

// Walks every instruction of `words` (header checked first), calling
// `visit(word index, words of the instruction, word count)`; false with the
// reason for a module whose header or instruction lengths are wrong.
template <class Visit>
bool Walk(const std::vector<uint32_t>& words, std::string* error, Visit visit) {
  if (words.size() < kHeaderWords || words[0] != kSpirvMagic) return GpuShaderFail(error, "not a SPIR-V module");
  const uint32_t version = words[1];
  if ((version >> 16) != 1 || ((version >> 8) & 0xFF) > 6 || (version & 0xFF0000FFu) != 0)
    return GpuShaderFail(error, "SPIR-V version word 0x%08x is not 1.0 to 1.6", version);
  if (words[3] == 0) return GpuShaderFail(error, "SPIR-V id bound is 0");
  if (words.size() == kHeaderWords) return GpuShaderFail(error, "SPIR-V module has no instructions");
  for (size_t at = kHeaderWords; at < words.size();) {
    const uint32_t count = words[at] >> 16;
    const uint32_t opcode = words[at] & 0xFFFF;
    if (count == 0) return GpuShaderFail(error, "SPIR-V instruction at word %zu (opcode %u) has a word count of 0", at, opcode);
    if (count > words.size() - at)
      return GpuShaderFail(error, "SPIR-V instruction at word %zu (opcode %u, %u words) runs past the end of the module", at,
                  opcode, count);
    if (!visit(at, &words[at], count)) return false;
    at += count;
  }
  return true;
}

bool Scan(const std::vector<uint32_t>& words, SpirvScan* scan, std::string* error) {
  return Walk(words, error, [&](size_t at, const uint32_t* w, uint32_t count) {
    const uint32_t opcode = w[0] & 0xFFFF;
    auto too_short = [&](uint32_t needed) {
      return count < needed ? GpuShaderFail(error, "SPIR-V instruction at word %zu (opcode %u) is too short", at, opcode) : true;
    };
    switch (opcode) {
      case kOpEntryPoint: {
        if (!too_short(4)) return false;
        EntryPoint entry;
        entry.model = w[1];
        uint32_t used = 0;
        if (!ReadString(w, count, 3, &entry.name, &used))
          return GpuShaderFail(error, "SPIR-V entry point at word %zu has an unterminated name", at);
        entry.interface.assign(w + 3 + used, w + count);
        scan->entry_points.push_back(std::move(entry));
        break;
      }
      case kOpVariable:
        if (!too_short(4)) return false;
        scan->storage[w[2]] = w[3];
        break;
      case kOpDecorate:
        if (!too_short(3)) return false;
        if (w[2] == kDecorationLocation || w[2] == kDecorationDescriptorSet) {
          if (!too_short(4)) return false;
          if (w[2] == kDecorationLocation) scan->locations[w[1]] = w[3];
        }
        if (w[2] == kDecorationBuiltIn) scan->built_ins[w[1]] = true;
        break;
      case kOpDecorateString:
        if (!too_short(4)) return false;
        if (w[2] == kDecorationUserSemantic) {
          std::string text;
          if (!ReadString(w, count, 3, &text, nullptr))
            return GpuShaderFail(error, "SPIR-V semantic at word %zu is not terminated", at);
          scan->semantics[w[1]] = std::move(text);
        }
        break;
      case kOpMemberDecorateString:
        if (!too_short(5)) return false;
        break;
      default:
        break;
    }
    return true;
  });
}

// The semantic of an input without a UserSemantic: the built-in shaders' fixed
// locations (kt_shader_common.hlsl).
bool SemanticOfLocation(uint32_t location, GpuShaderInput* input) {
  static const struct {
    const char* name;
    uint32_t index;
  } kFixed[] = {{"POSITION", 0}, {"COLOR", 0},   {"TEXCOORD", 0}, {"TEXCOORD", 1},
                {"NORMAL", 0},   {"TANGENT", 0}, {"PSIZE", 0}};
  if (location >= std::size(kFixed)) return false;
  input->semantic = kFixed[location].name;
  input->semantic_index = kFixed[location].index;
  return true;
}

const EntryPoint* FindEntryPoint(const SpirvScan& scan, uint32_t model) {
  for (const EntryPoint& entry : scan.entry_points) {
    if (entry.model == model) return &entry;
  }
  return nullptr;
}

bool CollectInputs(const SpirvScan& scan, const EntryPoint& entry, std::vector<GpuShaderInput>* inputs,
                   std::string* error) {
  inputs->clear();
  for (uint32_t id : entry.interface) {
    const auto storage = scan.storage.find(id);
    if (storage == scan.storage.end() || storage->second != kStorageClassInput) continue;
    if (scan.built_ins.count(id) != 0) continue;
    const auto location = scan.locations.find(id);
    if (location == scan.locations.end()) continue;
    GpuShaderInput input;
    input.location = location->second;
    const auto semantic = scan.semantics.find(id);
    if (semantic != scan.semantics.end()) {
      if (!GpuSplitSemantic(semantic->second, &input.semantic, &input.semantic_index))
        return GpuShaderFail(error, "SPIR-V input at location %u has the semantic \"%.64s\" with an index past 32 bits",
                    input.location, semantic->second.c_str());
    } else if (!SemanticOfLocation(input.location, &input)) {
      input.semantic.clear();  // matches no input element
      input.semantic_index = input.location;
    }
    inputs->push_back(std::move(input));
  }
  std::sort(inputs->begin(), inputs->end(),
            [](const GpuShaderInput& a, const GpuShaderInput& b) { return a.location < b.location; });
  return true;
}

std::vector<uint32_t> Words(const void* byte_code, size_t size) {
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), byte_code, words.size() * 4);
  return words;
}

bool IsRemovedExtension(const uint32_t* w, uint32_t count) {
  std::string name;
  if (!ReadString(w, count, 1, &name, nullptr)) return false;
  return name == "SPV_GOOGLE_hlsl_functionality1" || name == "SPV_GOOGLE_decorate_string";
}

// The SPIR-V path of GpuPrepareShaderModule; `words` is checked here.
bool PrepareSpirv(std::vector<uint32_t> words, GpuShaderStage stage, uint32_t descriptor_set, GpuShaderModule* module,
                  std::string* error) {
  SpirvScan scan;
  if (!Scan(words, &scan, error)) return false;
  const EntryPoint* entry = FindEntryPoint(scan, ModelOf(stage));
  if (entry == nullptr) return GpuShaderFail(error, "SPIR-V module has no %s entry point", StageName(stage));
  std::vector<GpuShaderInput> inputs;
  if (stage == GpuShaderStage::kVertex && !CollectInputs(scan, *entry, &inputs, error)) return false;

  std::vector<uint32_t> out;
  out.reserve(words.size());
  out.insert(out.end(), words.begin(), words.begin() + kHeaderWords);
  // The module was walked once already, so every length is known to be good.
  Walk(words, nullptr, [&](size_t, const uint32_t* w, uint32_t count) {
    const uint32_t opcode = w[0] & 0xFFFF;
    if (opcode == kOpExtension && IsRemovedExtension(w, count)) return true;
    if (opcode == kOpDecorateString && w[2] == kDecorationUserSemantic) return true;
    if (opcode == kOpMemberDecorateString && w[3] == kDecorationUserSemantic) return true;
    const size_t start = out.size();
    out.insert(out.end(), w, w + count);
    if (opcode == kOpDecorate && w[2] == kDecorationDescriptorSet) out[start + 3] = descriptor_set;
    return true;
  });
  module->spirv = std::move(out);
  module->inputs = std::move(inputs);
  module->entry_point = entry->name;
  module->from_dxbc = false;
  return true;
}

}  // namespace

bool GpuShaderFail(std::string* error, const char* format, ...) {
  if (error != nullptr) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    *error = line;
    // Names and tags come from the byte code: keep the message on one line.
    for (char& c : *error) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
  }
  return false;
}


bool GpuSplitSemantic(const std::string& semantic, std::string* name, uint32_t* index) {
  size_t digits = semantic.size();
  while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') --digits;
  uint64_t value = 0;
  for (size_t i = digits; i < semantic.size(); ++i) {
    value = value * 10 + uint32_t(semantic[i] - '0');
    if (value > 0xFFFFFFFFu) return false;
  }
  name->assign(semantic, 0, digits);
  for (char& c : *name) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  *index = uint32_t(value);
  return true;
}

bool GpuIsSpirv(const void* byte_code, size_t size) {
  uint32_t word = 0;
  if (byte_code == nullptr || size < 20 || size % 4 != 0) return false;
  std::memcpy(&word, byte_code, 4);
  return word == kSpirvMagic;
}

bool GpuIsDxbc(const void* byte_code, size_t size) {
  return byte_code != nullptr && size >= 32 && std::memcmp(byte_code, "DXBC", 4) == 0;
}

bool GpuPrepareShaderModule(const void* byte_code, size_t size, GpuShaderStage stage, uint32_t descriptor_set,
                            GpuShaderModule* module, std::string* error) {
  if (GpuIsSpirv(byte_code, size)) return PrepareSpirv(Words(byte_code, size), stage, descriptor_set, module, error);
  if (GpuIsDxbc(byte_code, size)) {
    std::vector<uint32_t> spirv;
    std::vector<GpuShaderInput> inputs;
    if (!GpuTranslateDxbc(byte_code, size, stage, descriptor_set, &spirv, &inputs, error)) return false;
    // The translation's own module goes through the same checks; the inputs
    // are the container's signature.
    if (!PrepareSpirv(std::move(spirv), stage, descriptor_set, module, error)) return false;
    module->inputs = std::move(inputs);
    module->from_dxbc = true;
    return true;
  }
  return GpuShaderFail(error, "the shader byte code (%zu bytes) is neither SPIR-V nor DXBC", size);
}

bool GpuReadShaderInputs(const void* byte_code, size_t size, std::vector<GpuShaderInput>* inputs, std::string* error) {
  inputs->clear();
  if (GpuIsDxbc(byte_code, size)) return GpuReadDxbcInputs(byte_code, size, inputs, error);
  if (!GpuIsSpirv(byte_code, size))
    return GpuShaderFail(error, "the shader byte code (%zu bytes) is neither SPIR-V nor DXBC", size);
  SpirvScan scan;
  if (!Scan(Words(byte_code, size), &scan, error)) return false;
  const EntryPoint* entry = FindEntryPoint(scan, kModelVertex);
  if (entry == nullptr) return GpuShaderFail(error, "SPIR-V module has no vertex entry point");
  return CollectInputs(scan, *entry, inputs, error);
}

}  // namespace platform
