#include "writers/srd_shader_writer.h"

#include <map>

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Strings go after the tables; each string is written once and shared.
class Strings {
 public:
  void Want(size_t at, const std::string& text) { wanted_.push_back({at, text}); }
  void Place(SrdData* d) {
    std::map<std::string, size_t> placed;
    for (const auto& [at, text] : wanted_) {
      auto it = placed.find(text);
      if (it == placed.end()) {
        it = placed.emplace(text, d->size()).first;
        d->Text(text);
      }
      d->PatchU16(at, uint16_t(it->second));
    }
  }

 private:
  std::vector<std::pair<size_t, std::string>> wanted_;
};

}  // namespace

bool BuildSrdShaderDescriptor(const SrdShader& s, std::vector<uint8_t>* out, std::string* error) {
  if (s.inputs.size() > 255 || s.outputs.size() > 255 || s.constants.size() > 255 || s.textures.size() > 255)
    return Fail(error, "shader \"" + s.name + "\": more than 255 elements, constants or textures");
  uint32_t buffer_size = s.buffer_size;
  if (buffer_size == 0) {
    for (const SrdShaderConstant& c : s.constants) {
      const uint32_t end = (uint32_t(c.offset) + c.size + 15) / 16 * 16;
      if (end > buffer_size) buffer_size = end;
    }
  }
  SrdData d;
  d.U32(4).Zeros(20);
  d.PatchU8(14, uint8_t(s.inputs.size()));
  d.PatchU8(15, uint8_t(s.outputs.size()));
  d.PatchU8(16, uint8_t(s.constants.size()));
  d.PatchU8(17, uint8_t(s.textures.size()));
  d.PatchU8(18, 0);  // the byte code is data entry 0
  d.PatchU16(20, s.creation_flags);
  d.PatchU16(22, s.instruction_count);
  Strings strings;

  size_t extension = 0;
  if (s.extension) {
    extension = d.size();
    d.PatchU16(4, uint16_t(extension));
    d.Zeros(8);
  }
  const auto elements = [&](const std::vector<SrdShaderElement>& list, size_t field) {
    if (list.empty()) return;
    d.PatchU16(field, uint16_t(d.size()));
    for (const SrdShaderElement& e : list) d.U8(e.usage).U8(e.usage_index);
  };
  elements(s.inputs, 6);
  elements(s.outputs, 8);
  if (s.extension) {
    const auto details = [&](const std::vector<SrdShaderElement>& list, size_t field) {
      if (list.empty()) return;
      d.PatchU16(field, uint16_t(d.size()));
      for (const SrdShaderElement& e : list) d.U8(e.reg).U8(e.mask).U8(e.used_mask).U8(e.component_type);
    };
    details(s.inputs, extension);
    details(s.outputs, extension + 2);
    if (!s.constants.empty()) {
      d.PatchU16(extension + 4, uint16_t(d.size()));
      const size_t at = d.size();
      d.U16(0).U16(uint16_t(buffer_size)).U8(1).U8(uint8_t(s.constants.size()));
      strings.Want(at, s.buffer_name);
      d.PatchU8(extension + 6, 1);
    }
    d.PatchU8(extension + 7, s.details ? 1 : 0);
  }
  if (!s.constants.empty()) {
    d.PatchU16(10, uint16_t(d.size()));
    const size_t table = d.size();
    d.Zeros(12 * s.constants.size());
    for (size_t i = 0; i < s.constants.size(); ++i) {
      const SrdShaderConstant& c = s.constants[i];
      const size_t record = table + 12 * i;
      if (!c.name.empty()) strings.Want(record, c.name);
      if (!c.source.empty()) strings.Want(record + 2, c.source);
      d.PatchU16(record + 4, uint16_t(d.size()));
      d.U16(c.buffer).U16(c.offset).U16(c.size);
      d.PatchU8(record + 8, c.type);
      d.PatchU8(record + 9, c.columns);
      d.PatchU8(record + 10, c.rows);
      d.PatchU8(record + 11, c.flags);
    }
    for (size_t i = 0; i < s.constants.size(); ++i) {
      const SrdShaderConstant& c = s.constants[i];
      if (c.default_value.empty()) continue;
      d.Align(4);
      d.PatchU16(table + 12 * i + 6, uint16_t(d.size()));
      d.Bytes(c.default_value);
      if (c.default_value.size() < 16) d.Zeros(16 - c.default_value.size());
    }
  }
  if (!s.textures.empty()) {
    d.PatchU16(12, uint16_t(d.size()));
    const size_t table = d.size();
    for (size_t i = 0; i < s.textures.size(); ++i) {
      const SrdShaderTexture& t = s.textures[i];
      d.U16(0).U16(0).U8(t.slot).U8(t.kind).U16(0).U8(t.sampler).U8(uint8_t(i));
      strings.Want(table + 10 * i, t.name);
      strings.Want(table + 10 * i + 2, t.binding);
      if (!t.material.empty()) strings.Want(table + 10 * i + 6, t.material);
    }
  }
  strings.Place(&d);
  if (d.size() > 0xFFFF) return Fail(error, "shader \"" + s.name + "\": descriptor beyond 64 KB");
  *out = d.Take();
  return true;
}

namespace {

bool MakeItem(SrdWriter* writer, const SrdShader& s, SrdBlock* item, std::string* error) {
  std::vector<uint8_t> descriptor;
  if (!BuildSrdShaderDescriptor(s, &descriptor, error)) return false;
  SrdInfo info(s.name);
  info.AddLocation(SrdBase::kInfo, s.byte_code);
  *item = writer->MakeItem(s.tag, std::move(descriptor), info);
  return true;
}

}  // namespace

bool AddSrdShader(SrdWriter* writer, const SrdShader& shader, std::string* error) {
  SrdBlock item;
  if (!MakeItem(writer, shader, &item, error)) return false;
  writer->AddBlock(std::move(item));
  return true;
}

bool WriteSrdShaderImage(const SrdShader& shader, std::vector<uint8_t>* out, std::string* error) {
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  if (!AddSrdShader(&writer, shader, error)) return false;
  SrdImages images;
  if (!writer.Finish(&images, error)) return false;
  *out = std::move(images.srd);
  return true;
}
