// shader_pack: packs the built-in shaders, compiled to SPIR-V, into shader
// resource images ("$CFH", "$VSD"/"$PSD" with its "$RSI", "$CT0") and writes
// them as byte arrays of a C++ source that the resource layer compiles in.
//
//   shader_pack LIST SPV_DIR OUT_CPP [--set HEADER VS_TABLE PS_TABLE]
//
// LIST is src/resource/builtin_shaders/shader_list.txt; SPV_DIR holds
// vs<N>.spv and ps<N>.spv. Each shader's descriptor is made from two sources:
// the constants (names, offsets, sizes) are read from the byte code's uniform
// block, so they cannot disagree with it; the elements and textures come from
// the list, and the elements' locations are checked against the byte code's.
// Any disagreement stops the build with a message naming the shader.
// With --set the tool packs another set (the flash shaders): the source
// includes HEADER and defines the tables VS_TABLE and PS_TABLE, sized by the
// list (the header's declarations must agree, or the source does not compile).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "writers/srd_shader_writer.h"
#include "kernel/resource_block.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "shader_pack: %s\n", message.c_str());
  std::exit(1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text == "-") return parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// ---------------------------------------------------------------------------
// What the packer needs of a SPIR-V module.

struct SpirvMember {
  std::string name;
  uint32_t offset = 0, size = 0, columns = 0, rows = 0;
};

struct SpirvModule {
  std::vector<SpirvMember> uniforms;  // members of the one constants block, in order
  // The uniform blocks the list names as filled whole by the code that
  // dispatches the shader (a skinning shader's bone matrices): by binding,
  // their type names. They give no constants.
  std::map<uint32_t, std::string> other_blocks;
  std::set<uint32_t> input_locations, output_locations;
  uint32_t instructions = 0;
};

SpirvModule Reflect(const std::vector<uint8_t>& bytes, const std::string& shader,
                    const std::set<std::string>& extra_blocks = {}) {
  if (bytes.size() < 20 || bytes.size() % 4 != 0) Fail(shader + ": not a SPIR-V module");
  std::vector<uint32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  if (words[0] != 0x07230203u) Fail(shader + ": not a SPIR-V module");
  struct Type {
    uint32_t op = 0, a = 0, b = 0;
    std::vector<uint32_t> members;
  };
  std::map<uint32_t, Type> types;
  std::map<uint32_t, std::string> names;
  std::map<std::pair<uint32_t, uint32_t>, std::string> member_names;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> offsets, strides;
  std::set<std::pair<uint32_t, uint32_t>> row_major;
  std::set<uint32_t> blocks, builtins;
  std::map<uint32_t, uint32_t> locations, bindings;
  std::vector<std::pair<uint32_t, uint32_t>> variables;  // (pointer type, id)
  std::map<uint32_t, uint32_t> variable_class;
  SpirvModule module;
  for (size_t i = 5; i < words.size();) {
    const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
    if (count == 0 || i + count > words.size()) Fail(shader + ": broken SPIR-V instruction stream");
    const uint32_t* w = &words[i];
    ++module.instructions;
    auto text = [&](uint32_t from) { return std::string(reinterpret_cast<const char*>(w + from)); };
    switch (op) {
      case 5: names[w[1]] = text(2); break;                                     // OpName
      case 6: member_names[{w[1], w[2]}] = text(3); break;                      // OpMemberName
      case 21: case 22: case 23: case 24: types[w[1]] = {op, w[2], count > 3 ? w[3] : 0, {}}; break;
      case 30: types[w[1]] = {op, 0, 0, std::vector<uint32_t>(w + 2, w + count)}; break;  // OpTypeStruct
      case 32: types[w[1]] = {op, w[2], w[3], {}}; break;                       // OpTypePointer
      case 59: variables.push_back({w[1], w[2]}); variable_class[w[2]] = w[3]; break;  // OpVariable
      case 71:                                                                  // OpDecorate
        if (w[2] == 2) blocks.insert(w[1]);
        if (w[2] == 30) locations[w[1]] = w[3];
        if (w[2] == 11) builtins.insert(w[1]);
        if (w[2] == 33) bindings[w[1]] = w[3];
        break;
      case 72:                                                                  // OpMemberDecorate
        if (w[3] == 35) offsets[{w[1], w[2]}] = w[4];
        if (w[3] == 7) strides[{w[1], w[2]}] = w[4];
        if (w[3] == 4) row_major.insert({w[1], w[2]});
        break;
      default: break;
    }
    i += count;
  }
  int uniform_blocks = 0;
  for (const auto& [pointer, id] : variables) {
    const uint32_t storage = variable_class[id];
    if (storage == 1 || storage == 3) {
      if (builtins.count(id)) continue;
      auto it = locations.find(id);
      if (it == locations.end()) Fail(shader + ": interface variable without a location");
      (storage == 1 ? module.input_locations : module.output_locations).insert(it->second);
      continue;
    }
    if (storage != 2) continue;  // textures and samplers: from the list
    const uint32_t block = types[pointer].b;
    if (!blocks.count(block)) continue;
    // A block the list names as filled by the dispatching code; every other
    // block is taken as the shader's constants, as for every shader before.
    if (extra_blocks.count(names[block])) {
      const auto bound = bindings.find(id);
      module.other_blocks[bound != bindings.end() ? bound->second : 0] = names[block];
      continue;
    }
    if (++uniform_blocks > 1) Fail(shader + ": more than one constant buffer");
    const Type& type = types[block];
    for (uint32_t m = 0; m < type.members.size(); ++m) {
      const Type& t = types[type.members[m]];
      SpirvMember member;
      member.name = member_names[{block, m}];
      member.offset = offsets[{block, m}];
      if (t.op == 22 || (t.op == 21 && t.a == 32)) {  // a float, or a 32-bit integer (the skinning's vertex count)
        member.size = 4, member.columns = 1, member.rows = 1;
      } else if (t.op == 23) {
        member.size = 4 * t.b, member.columns = t.b, member.rows = 1;
      } else if (t.op == 24) {
        const uint32_t column_length = types[t.a].b, column_count = t.b;
        const uint32_t stride = strides[{block, m}];
        // The last row or column is not padded to the stride.
        member.size = row_major.count({block, m}) ? stride * (column_length - 1) + 4 * column_count
                                                   : stride * (column_count - 1) + 4 * column_length;
        member.columns = column_count, member.rows = column_length;
      } else {
        Fail(shader + ": constant \"" + member.name + "\" is not a float, vector or matrix");
      }
      module.uniforms.push_back(member);
    }
  }
  return module;
}

// ---------------------------------------------------------------------------
// The list's vocabulary.

struct Semantic {
  uint8_t usage, index;
  uint32_t location;  // 255: a built-in value without a location
};

// Locations as kt_shader_common.hlsl fixes them.
Semantic ParseSemantic(const std::string& text, bool vertexInput, const std::string& shader) {
  size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  const std::string base = text.substr(0, digits);
  const uint32_t index = digits < text.size() ? uint32_t(std::stoi(text.substr(digits))) : 0;
  if (base == "SV_Position") return {1, 0, 255};
  if (base == "SV_Target") return {3, uint8_t(index), index};
  if (base == "SV_Depth") return {14, 0, 255};  // a pixel shader's depth output (FragDepth)
  if (vertexInput) {
    if (base == "POSITION") return {1, uint8_t(index), 0};
    if (base == "COLOR") return {3, uint8_t(index), 1};
    if (base == "TEXCOORD" && index < 2) return {4, uint8_t(index), 2 + index};
    // The wide screen pass's further rows of values (src/postprocess/shaders).
    if (base == "TEXCOORD" && index < 5) return {4, uint8_t(index), 10 + index};
    if (base == "NORMAL") return {2, uint8_t(index), 4};
    // The model set's skinning inputs (src/model/shaders): a second tangent,
    // binormals and the bone influences.
    if (base == "TANGENT" && index == 1) return {5, 1, 11};
    if (base == "BINORMAL" && index < 2) return {6, uint8_t(index), 8 + index};
    if (base == "BLENDWEIGHT" && index == 0) return {8, 0, 7};
    if (base == "BLENDINDICES" && index == 0) return {9, 0, 10};
    if (base == "TANGENT") return {5, uint8_t(index), 5};
    if (base == "PSIZE") return {11, uint8_t(index), 6};
  } else {
    if (base == "COLOR") return {3, uint8_t(index), 0};
    if (base == "TEXCOORD" && index <= 8) return {4, uint8_t(index), 1 + index};
    // The point-sprite values have no usage of their own. A pixel shader's
    // sprite coordinate becomes the rasteriser's (UsePointCoord).
    if (base == "KT_S_POINT_SIZE") return {0, 0, 10};
    if (base == "KT_S_POINT_COORD") return {0, 0, 255};
    // The skinning vertex shaders' outputs, which stream output writes.
    if (base == "NORMAL" && index == 0) return {2, 0, 12};
    if (base == "TANGENT" && index < 2) return {5, uint8_t(index), 13 + index};
    if (base == "BINORMAL" && index < 2) return {6, uint8_t(index), 15 + index};
  }
  Fail(shader + ": unknown element \"" + text + "\"");
}

std::vector<SrdShaderElement> Elements(const std::string& field, bool vertexInput, const std::string& shader,
                                       std::set<uint32_t>* locations) {
  std::vector<SrdShaderElement> elements;
  for (const std::string& item : Split(field, ',')) {
    const size_t colon = item.find(':');
    if (colon == std::string::npos) Fail(shader + ": element \"" + item + "\" without a component count");
    const Semantic s = ParseSemantic(item.substr(0, colon), vertexInput, shader);
    // "NAME:n:unused": declared in the tables (a layout must still provide it)
    // but never read, so the compiler left it out of the byte code.
    const size_t second = item.find(':', colon + 1);
    const bool unused = second != std::string::npos;
    if (unused && item.substr(second + 1) != "unused") Fail(shader + ": element \"" + item + "\" has a bad suffix");
    const int components = std::stoi(item.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1));
    if (components < 1 || components > 4) Fail(shader + ": element \"" + item + "\" has a bad component count");
    const uint8_t mask = uint8_t((1u << components) - 1);
    elements.push_back({s.usage, s.index, uint8_t(s.location), mask, uint8_t(unused ? 0 : mask), 1});
    if (s.location != 255 && !unused) locations->insert(s.location);
  }
  return elements;
}

// The source-variable name of each built-in constant, where the shader list names no other.
const std::map<std::string, std::string>& Sources() {
  static const std::map<std::string, std::string> table = {
      {"_kt_color", "PRIMITIVE_COLOR"},
      {"_kt_position_z", "PRIMITIVE_Z"},
      {"_kt_size_min", "PRIMITIVE_SIZE_MIN"},
      {"_kt_size_max", "PRIMITIVE_SIZE_MAX"},
      {"_kt_system_virtual_screen_param", "_KT_SYSTEM_VIRTUAL_SCREEN_PARAM"},
      {"_kt_system_viewport_param", "_KT_SYSTEM_VIEWPORT_PARAM"},
      {"_kt_world_view_projection_matrix", "WORLDVIEWPROJECTION"},
      {"_kt_world_view_matrix", "WORLDVIEW"},
      {"_kt_light_lowest", "LIGHT_LOWEST"},
      {"_kt_size", "SIZE"},
      {"_kt_offset", "OFFSET"},
      {"local_matrix", "WORLDVIEWPROJECTION"},
      {"world_matrix", "WORLD"},
      {"light_dir", "LIGHTDIRECTION"},
  };
  return table;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// No vertex shader writes the point-sprite coordinate: on Vulkan it is the
// rasteriser's own, and glslang's HLSL front end has no way to ask for it. So
// a pixel shader's input at the sprite coordinate's location becomes the
// built-in PointCoord (the decoration keeps its length: Location 11 turns into
// BuiltIn PointCoord).
void UsePointCoord(std::vector<uint8_t>* code, const std::string& shader) {
  if (code->size() % 4 != 0 || code->size() < 20) Fail(shader + ": not a SPIR-V module");
  std::vector<uint32_t> words(code->size() / 4);
  std::memcpy(words.data(), code->data(), code->size());
  std::set<uint32_t> inputs;
  for (size_t pass = 0; pass < 2; ++pass) {
    for (size_t i = 5; i < words.size();) {
      const uint32_t count = words[i] >> 16, op = words[i] & 0xFFFF;
      if (count == 0 || i + count > words.size()) Fail(shader + ": broken SPIR-V instruction stream");
      uint32_t* w = &words[i];
      if (pass == 0 && op == 59 && count >= 4 && w[3] == 1) inputs.insert(w[2]);  // OpVariable, Input
      if (pass == 1 && op == 71 && count == 4 && w[2] == 30 && w[3] == 11 && inputs.count(w[1])) {
        w[2] = 11;  // BuiltIn
        w[3] = 16;  // PointCoord
      }
      i += count;
    }
  }
  std::memcpy(code->data(), words.data(), code->size());
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Packed {
  std::string stage;
  int number;
  std::string name;
  std::vector<uint8_t> image;
};

Packed Pack(const std::string& line, const std::string& spvDir) {
  std::istringstream fields(line);
  std::string stage, number, name, source, switches, inputs, outputs, textures, sources;
  if (!(fields >> stage >> number >> name >> source >> switches >> inputs >> outputs >> textures >> sources))
    Fail("short line in the shader list: " + line);
  // cs: a compute shader; ks: a vertex shader of the model set's skinning table.
  if (stage != "vs" && stage != "ps" && stage != "cs" && stage != "ks") Fail(name + ": unknown stage " + stage);
  std::vector<uint8_t> code = ReadFile(spvDir + "/" + stage + number + ".spv");
  if (stage == "ps") UsePointCoord(&code, name);
  // "+NAME" in the constant sources: the byte code has a second constant
  // buffer of that name at binding 1, which the dispatching code fills (only
  // compute shaders: the skinning's bone matrices).
  std::set<std::string> extra_blocks;
  for (const std::string& item : Split(sources, ','))
    if (!item.empty() && item[0] == '+') extra_blocks.insert(item.substr(1));
  if (!extra_blocks.empty() && stage != "cs") Fail(name + ": only a compute shader may have a second constant buffer");
  if (extra_blocks.size() > 1) Fail(name + ": at most one second constant buffer");
  const SpirvModule module = Reflect(code, name, extra_blocks);
  for (const std::string& block : extra_blocks) {
    const auto found = module.other_blocks.find(1);
    if (found == module.other_blocks.end() || found->second != block || module.other_blocks.size() != 1)
      Fail(name + ": the list names a constant buffer \"" + block + "\" at binding 1 that the byte code lacks");
  }

  SrdShader shader;
  shader.tag = stage == "ps" ? kKt2TagPixelShader : stage == "cs" ? kKt2TagComputeShader : kKt2TagVertexShader;
  if (stage == "cs") shader.buffer_name = "SkinningInfo";
  shader.name = name;
  shader.byte_code = code;
  shader.instruction_count = uint16_t(module.instructions > 0xFFFF ? 0xFFFF : module.instructions);
  std::set<uint32_t> in_locations, out_locations;
  shader.inputs = Elements(inputs, stage == "vs" || stage == "ks", name, &in_locations);
  shader.outputs = Elements(outputs, false, name, &out_locations);
  if (in_locations != module.input_locations || out_locations != module.output_locations)
    Fail(name + ": the listed elements do not match the byte code's locations");

  std::map<std::string, std::string> overrides;
  for (const std::string& item : Split(sources, ',')) {
    if (!item.empty() && item[0] == '+') continue;  // a second constant buffer (above)
    const size_t equals = item.find('=');
    if (equals == std::string::npos) Fail(name + ": bad constant source \"" + item + "\"");
    overrides[item.substr(0, equals)] = item.substr(equals + 1);
  }
  for (const SpirvMember& member : module.uniforms) {
    SrdShaderConstant c;
    c.name = member.name;
    auto found = overrides.find(member.name);
    if (found != overrides.end()) {
      c.source = found->second;
      overrides.erase(found);
    } else {
      auto usual = Sources().find(member.name);
      if (usual == Sources().end()) Fail(name + ": constant \"" + member.name + "\" has no source-variable name");
      c.source = usual->second;
    }
    c.offset = uint16_t(member.offset);
    c.size = uint16_t(member.size);
    c.columns = uint8_t(member.columns);
    c.rows = uint8_t(member.rows);
    if (member.name == "_kt_system_viewport_param") c.default_value = Floats({1, 1, 0, 0});
    shader.constants.push_back(c);
  }
  if (!overrides.empty()) Fail(name + ": constant \"" + overrides.begin()->first + "\" is not in the byte code");

  for (const std::string& item : Split(textures, ',')) {
    const std::vector<std::string> parts = Split(item, '/');
    // name/binding/slot/kind, and optionally the material sampler name it answers to.
    if (parts.size() != 4 && parts.size() != 5) Fail(name + ": bad texture \"" + item + "\"");
    SrdShaderTexture t;
    t.name = parts[0];
    t.binding = parts[1];
    t.slot = uint8_t(std::stoi(parts[2]));
    t.kind = uint8_t(std::stoi(parts[3]));
    t.sampler = t.slot;
    if (parts.size() == 5) t.material = parts[4];
    shader.textures.push_back(t);
  }
  Packed packed{stage, std::stoi(number), name, {}};
  std::string error;
  if (!WriteSrdShaderImage(shader, &packed.image, &error)) Fail(error);
  return packed;
}

void WriteArray(std::ostream& out, const std::string& symbol, const std::vector<uint8_t>& bytes) {
  // Writable: the item relocates its "$RSI" in place when it is read.
  out << "alignas(16) uint8_t " << symbol << "[" << bytes.size() << "] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 24 == 0) out << "\n   ";
    out << " " << unsigned(bytes[i]) << ",";
  }
  out << "\n};\n";
}

// The game's own pixel shaders (--game): any number, written as
// kGamePixelShaderBlocks with their names, for code above the resource layer.
int PackGame(const char* list_path, const char* spv_dir, const char* out_path) {
  std::ifstream list(list_path);
  if (!list) Fail(std::string("cannot read ") + list_path);
  std::vector<Packed> pixel;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    Packed packed = Pack(line, spv_dir);
    if (packed.stage != "ps") Fail(packed.name + ": the game's list holds pixel shaders only");
    if (packed.number != int(pixel.size())) Fail(packed.name + ": shaders must be listed in number order");
    pixel.push_back(std::move(packed));
  }
  if (pixel.empty()) Fail("the game's shader list is empty");
  std::ostringstream out;
  out << "// Written by shader_pack --game; do not edit.\n"
      << "#include \"resource/builtin_shader_blocks.h\"\n\nnamespace {\n\n";
  for (const Packed& p : pixel) WriteArray(out, "kPs" + std::to_string(p.number), p.image);
  out << "\n}  // namespace\n\n";
  out << "extern const int32_t kGamePixelShaderCount = " << pixel.size() << ";\n";
  out << "extern const KtBuiltinShaderBlock kGamePixelShaderBlocks[] = {\n";
  for (const Packed& p : pixel) out << "    {kPs" << p.number << ", sizeof(kPs" << p.number << ")},  // " << p.name << "\n";
  out << "};\n\nextern const char* const kGamePixelShaderNames[] = {\n";
  for (const Packed& p : pixel) out << "    \"" << p.name << "\",\n";
  out << "};\n";
  std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + out_path);
  return 0;
}

// The model renderer's set (--model HEADER): three default vertex and pixel
// shaders, the 28 skinning compute shaders and the 28 skinning vertex shaders,
// as the four tables HEADER declares.
int PackModel(const char* list_path, const char* spv_dir, const char* out_path, const char* header) {
  std::ifstream list(list_path);
  if (!list) Fail(std::string("cannot read ") + list_path);
  std::map<std::string, std::vector<Packed>> stages;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    Packed packed = Pack(line, spv_dir);
    std::vector<Packed>& table = stages[packed.stage];
    if (packed.number != int(table.size())) Fail(packed.name + ": shaders must be listed in number order");
    table.push_back(std::move(packed));
  }
  struct Table {
    const char* stage;
    const char* symbol;
    size_t count;
  };
  const Table tables[] = {{"vs", "kKt2ModelVertexShaderBlocks", 3},
                          {"ps", "kKt2ModelPixelShaderBlocks", 3},
                          {"cs", "kKt2ModelSkinningComputeShaderBlocks", 28},
                          {"ks", "kKt2ModelSkinningVertexShaderBlocks", 28}};
  std::ostringstream out;
  out << "// Written by shader_pack --model from " << list_path << "; do not edit.\n"
      << "#include \"" << header << "\"\n\nnamespace {\n\n";
  for (const Table& t : tables) {
    if (stages[t.stage].size() != t.count)
      Fail(std::string("the model list must hold ") + std::to_string(t.count) + " " + t.stage + " shaders");
    for (const Packed& p : stages[t.stage]) WriteArray(out, std::string("k_") + t.stage + std::to_string(p.number), p.image);
  }
  out << "\n}  // namespace\n";
  for (const Table& t : tables) {
    out << "\nconst KtBuiltinShaderBlock " << t.symbol << "[" << t.count << "] = {\n";
    for (const Packed& p : stages[t.stage])
      out << "    {k_" << t.stage << p.number << ", sizeof(k_" << t.stage << p.number << ")},  // " << p.name << "\n";
    out << "};\n";
  }
  std::ofstream file(out_path, std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + out_path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[4], "--game") == 0) return PackGame(argv[1], argv[2], argv[3]);
  if (argc == 6 && std::strcmp(argv[4], "--model") == 0) return PackModel(argv[1], argv[2], argv[3], argv[5]);
  const bool other_set = argc == 8 && std::string(argv[4]) == "--set";
  if (argc != 4 && !other_set) {
    std::fprintf(stderr,
                 "usage: shader_pack LIST SPV_DIR OUT_CPP [--set HEADER VS_TABLE PS_TABLE]\n"
                 "       shader_pack LIST SPV_DIR OUT_CPP --game\n"
                 "       shader_pack LIST SPV_DIR OUT_CPP --model HEADER\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) Fail(std::string("cannot read ") + argv[1]);
  std::vector<Packed> vertex, pixel;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    Packed packed = Pack(line, argv[2]);
    std::vector<Packed>& table = packed.stage == "vs" ? vertex : pixel;
    if (packed.number != int(table.size())) Fail(packed.name + ": shaders must be listed in number order");
    table.push_back(std::move(packed));
  }
  if (!other_set && (vertex.size() != 66 || pixel.size() != 56))
    Fail("the list must hold 66 vertex and 56 pixel shaders");
  // Another set may have shaders of one stage only; its empty table is not written.
  if (other_set && vertex.empty() && pixel.empty()) Fail("the list holds no shader");
  const std::string header = other_set ? argv[5] : "resource/builtin_shader_blocks.h";
  const std::string vs_table = other_set ? argv[6] : "kKtBuiltinVertexShaderBlocks";
  const std::string ps_table = other_set ? argv[7] : "kKtBuiltinPixelShaderBlocks";
  const std::string vs_count = other_set ? std::to_string(vertex.size()) : "kKtBuiltinVertexShaderCount";
  const std::string ps_count = other_set ? std::to_string(pixel.size()) : "kKtBuiltinPixelShaderCount";

  std::ostringstream out;
  out << "// Written by shader_pack from " << argv[1] << "; do not edit.\n"
      << "#include \"" << header << "\"\n\nnamespace {\n\n";
  for (const Packed& p : vertex) WriteArray(out, "kVs" + std::to_string(p.number), p.image);
  for (const Packed& p : pixel) WriteArray(out, "kPs" + std::to_string(p.number), p.image);
  out << "\n}  // namespace\n\n";
  if (!vertex.empty()) {
    out << "const KtBuiltinShaderBlock " << vs_table << "[" << vs_count << "] = {\n";
    for (const Packed& p : vertex) out << "    {kVs" << p.number << ", sizeof(kVs" << p.number << ")},  // " << p.name << "\n";
    out << "};\n";
  }
  if (!pixel.empty()) {
    out << (vertex.empty() ? "" : "\n") << "const KtBuiltinShaderBlock " << ps_table << "[" << ps_count << "] = {\n";
    for (const Packed& p : pixel) out << "    {kPs" << p.number << ", sizeof(kPs" << p.number << ")},  // " << p.name << "\n";
    out << "};\n";
  }
  std::ofstream file(argv[3], std::ios::binary | std::ios::trunc);
  file << out.str();
  if (!file) Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
