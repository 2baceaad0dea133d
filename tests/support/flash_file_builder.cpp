#include "support/flash_file_builder.h"

#include <cmath>
#include <cstring>

namespace q7test {

FlashBytes& FlashBytes::U8(uint32_t v) {
  bytes_.push_back(static_cast<uint8_t>(v));
  return *this;
}
FlashBytes& FlashBytes::U16(uint32_t v) { return U8(v).U8(v >> 8); }
FlashBytes& FlashBytes::U32(uint32_t v) { return U16(v).U16(v >> 16); }
FlashBytes& FlashBytes::I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
FlashBytes& FlashBytes::U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
FlashBytes& FlashBytes::Str(const std::string& s) {
  bytes_.insert(bytes_.end(), s.begin(), s.end());
  return U8(0);
}
FlashBytes& FlashBytes::Append(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

void FlashBitWriter::Put(int64_t value, uint32_t bits) {
  for (uint32_t i = bits; i-- > 0;) {
    if (bit_count_ % 8 == 0) bytes_.push_back(0);
    if ((static_cast<uint64_t>(value) >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(0x80u >> (bit_count_ % 8));
    ++bit_count_;
  }
}

uint32_t FlashSignedBits(int64_t v) {
  if (v == 0) return 0;
  uint32_t bits = 1;
  while (v < -(int64_t{1} << (bits - 1)) || v >= (int64_t{1} << (bits - 1))) ++bits;
  return bits;
}

namespace {

std::vector<uint8_t> WithPresence(uint8_t presence, const std::vector<uint8_t>& packed) {
  FlashBytes out;
  out.U8(presence).Append(packed);
  return out.bytes();
}

uint32_t Width(std::optional<int32_t> a, std::optional<int32_t> b) {
  uint32_t w = 0;
  if (a) w = std::max(w, FlashSignedBits(*a));
  if (b) w = std::max(w, FlashSignedBits(*b));
  return w;
}

}  // namespace

std::vector<uint8_t> FlashMatrix(const FlashMatrixFields& m) {
  uint8_t presence = 0;
  if (m.scale_x) presence |= 0x01;
  if (m.scale_y) presence |= 0x10;
  if (m.skew0) presence |= 0x02;
  if (m.skew1) presence |= 0x08;
  if (m.translate_x) presence |= 0x04;
  if (m.translate_y) presence |= 0x20;
  FlashBitWriter bits;
  struct Group {
    std::optional<int32_t> a, b;
    std::optional<uint32_t> forced;
  };
  const Group groups[3] = {{m.scale_x, m.scale_y, m.scale_bits},
                           {m.skew0, m.skew1, m.skew_bits},
                           {m.translate_x, m.translate_y, m.translate_bits}};
  for (const Group& g : groups) {
    if (!g.a && !g.b) continue;
    const uint32_t n = g.forced ? *g.forced : Width(g.a, g.b);
    bits.Put(n, 5);
    if (g.a) bits.Put(*g.a, n);
    if (g.b) bits.Put(*g.b, n);
  }
  return WithPresence(presence, bits.Finish());
}

std::vector<uint8_t> FlashMatrix(float sx, float sy, float tx, float ty) {
  FlashMatrixFields m;
  m.scale_x = static_cast<int32_t>(std::lround(sx * 65536.0f));
  m.scale_y = static_cast<int32_t>(std::lround(sy * 65536.0f));
  m.translate_x = static_cast<int32_t>(std::lround(tx * 20.0f));
  m.translate_y = static_cast<int32_t>(std::lround(ty * 20.0f));
  return FlashMatrix(m);
}

std::vector<uint8_t> FlashTranslate(float tx, float ty) {
  FlashMatrixFields m;
  m.translate_x = static_cast<int32_t>(std::lround(tx * 20.0f));
  m.translate_y = static_cast<int32_t>(std::lround(ty * 20.0f));
  return FlashMatrix(m);
}

std::vector<uint8_t> FlashColorTransform(const FlashColorFields& c) {
  uint8_t presence = 0;
  uint32_t width = 0;
  for (int i = 0; i < 4; ++i) {
    if (c.multiply[i]) presence |= static_cast<uint8_t>(1u << i), width = std::max(width, FlashSignedBits(*c.multiply[i]));
    if (c.add[i]) presence |= static_cast<uint8_t>(0x10u << i), width = std::max(width, FlashSignedBits(*c.add[i]));
  }
  if (presence == 0) return {0};
  const uint32_t n = c.bits ? *c.bits : width;
  FlashBitWriter bits;
  bits.Put(n, 4);
  for (int i = 0; i < 4; ++i) {
    if (c.multiply[i]) bits.Put(*c.multiply[i], n);
  }
  for (int i = 0; i < 4; ++i) {
    if (c.add[i]) bits.Put(*c.add[i], n);
  }
  return WithPresence(presence, bits.Finish());
}

std::vector<uint8_t> FlashColorMultiply(float r, float g, float b, float a) {
  FlashColorFields c;
  const float v[4] = {r, g, b, a};
  for (int i = 0; i < 4; ++i) c.multiply[i] = static_cast<int32_t>(std::lround(v[i] * 256.0f));
  return FlashColorTransform(c);
}

FlashActions& FlashActions::GotoFrame(uint16_t frame) {
  return Raw(0x81, {static_cast<uint8_t>(frame), static_cast<uint8_t>(frame >> 8)});
}

FlashActions& FlashActions::GetUrl(const std::string& url, const std::string& target) {
  FlashBytes data;
  data.Str(url).Str(target);
  return Raw(0x83, data.bytes());
}

FlashActions& FlashActions::SetTarget(const std::string& name) { return Raw(0x8B, FlashBytes().Str(name).bytes()); }
FlashActions& FlashActions::GotoLabel(const std::string& label) { return Raw(0x8C, FlashBytes().Str(label).bytes()); }

FlashActions& FlashActions::Raw(uint8_t code, const std::vector<uint8_t>& data) {
  body_.U8(code).U8(0).U16(static_cast<uint32_t>(data.size())).Append(data);
  return *this;
}

std::vector<uint8_t> FlashActions::Bytes() const {
  FlashBytes out;
  out.Append(body_.bytes()).U8(0).U8(0).U16(0);
  return out.bytes();
}

FlashTag FlashPlaceObject(uint16_t depth, uint8_t kind, uint16_t id, const std::vector<uint8_t>& matrix,
                          const std::vector<uint8_t>& color) {
  FlashBytes b;
  uint8_t flags = 0;
  if (!matrix.empty()) flags |= 0x04;
  if (!color.empty()) flags |= 0x08;
  b.U8(flags).U16(depth).U8(kind).U16(id).Append(matrix).Append(color);
  return {4, b.bytes()};
}

FlashTag FlashPlaceObject2(const FlashPlace2& p) {
  uint8_t flags = 0;
  if (p.kind) flags |= 0x02;
  if (p.matrix) flags |= 0x04;
  if (p.color) flags |= 0x08;
  if (p.name) flags |= 0x20;
  if (p.clip_depth) flags |= 0x40;
  FlashBytes b;
  b.U8(flags).U16(p.depth);
  if (p.kind) b.U8(*p.kind).U16(p.id);
  if (p.matrix) b.Append(*p.matrix);
  if (p.color) b.Append(*p.color);
  if (p.clip_depth) b.U16(*p.clip_depth);
  if (p.name) b.Str(*p.name);
  return {26, b.bytes()};
}

FlashTag FlashRemoveObject(uint16_t depth, uint8_t kind) { return {5, FlashBytes().U16(depth).U8(kind).bytes()}; }
FlashTag FlashRemoveObject2(uint16_t depth) { return {28, FlashBytes().U16(depth).bytes()}; }
FlashTag FlashDoAction(const FlashActions& actions) { return {12, actions.Bytes()}; }
FlashTag FlashDoInitAction(const FlashActions& actions) { return {59, actions.Bytes()}; }
FlashTag FlashShowFrame() { return {1, {}}; }

namespace {

void AppendFrame(FlashBytes* out, const std::string& label, const std::vector<FlashTag>& tags) {
  FlashBytes block;
  for (const FlashTag& tag : tags) block.U16(tag.code).U16(static_cast<uint32_t>(tag.body.size())).Append(tag.body);
  const size_t header = 8 + label.size() + 1;
  out->U32(static_cast<uint32_t>(block.size())).U16(static_cast<uint32_t>(header));
  out->U16(static_cast<uint32_t>(tags.size())).Str(label).Append(block.bytes());
}

}  // namespace

std::vector<uint8_t> FlashTimelineBody(const FlashTimeline& timeline) {
  FlashBytes out;
  for (const FlashFrame& frame : timeline.frames) {
    // A frame without tags would read as an end frame: it gets a ShowFrame.
    AppendFrame(&out, frame.label, frame.tags.empty() ? std::vector<FlashTag>{FlashShowFrame()} : frame.tags);
  }
  AppendFrame(&out, "", {});
  return out.bytes();
}

FlashFileBuilder& FlashFileBuilder::AddPlace(uint16_t sprite_index) {
  places_.push_back(sprite_index);
  return *this;
}
FlashFileBuilder& FlashFileBuilder::SetTextureCount(uint32_t count) {
  texture_count_ = count;
  return *this;
}
FlashFileBuilder& FlashFileBuilder::AddShape(const std::vector<FlashQuad>& quads) {
  shapes_.push_back(quads);
  return *this;
}
FlashFileBuilder& FlashFileBuilder::AddText(const FlashText& text) {
  texts_.push_back(text);
  return *this;
}
FlashFileBuilder& FlashFileBuilder::AddSprite(const FlashTimeline& timeline) {
  sprites_.push_back(timeline);
  return *this;
}
FlashFileBuilder& FlashFileBuilder::AddMain(const FlashTimeline& timeline) {
  mains_.push_back(timeline);
  return *this;
}
FlashFileBuilder& FlashFileBuilder::SetSectionOrder(const std::vector<uint32_t>& types) {
  order_ = types;
  return *this;
}

namespace {

void AppendRecord(FlashBytes* out, std::vector<size_t>* records, uint32_t id, const std::vector<uint8_t>& body,
                  uint32_t elements, uint32_t depths) {
  records->push_back(out->size());
  out->U32(id).U32(static_cast<uint32_t>(body.size())).U16(0).U16(elements).U16(depths).U16(0).Append(body);
}

}  // namespace

std::vector<uint8_t> FlashFileBuilder::SectionBody(uint32_t type, uint32_t* count, std::vector<size_t>* records) const {
  FlashBytes out;
  switch (type) {
    case 1:
      for (uint16_t p : places_) AppendRecord(&out, records, 0, FlashBytes().U16(p).U16(0).bytes(), 0, 0);
      break;
    case 2:
      for (uint32_t i = 0; i < texture_count_; ++i) AppendRecord(&out, records, 0, {}, 0, 0);
      break;
    case 3:
      for (const auto& quads : shapes_) {
        FlashBytes body;
        for (const FlashQuad& q : quads) body.I32(q.texture_slot).U32(q.color).I32(q.left).I32(q.right).I32(q.top).I32(q.bottom);
        AppendRecord(&out, records, 0, body.bytes(), static_cast<uint32_t>(quads.size()), 0);
      }
      break;
    case 4: {
      // Records first, then the initial texts, each offset counted from the first record.
      const size_t records_size = texts_.size() * (16 + 40);
      size_t text_at = records_size;
      for (const FlashText& t : texts_) {
        FlashBytes body;
        body.U32(t.color).I32(t.left).I32(t.top).I32(t.width).I32(t.height).U8(t.alignment).U8(0);
        body.U16(t.font_height_twips).U32(0).U16(0).U16(t.line_spacing).U64(text_at);
        AppendRecord(&out, records, 0, body.bytes(), 0, 0);
        text_at += t.initial_text.size() + 1;
      }
      for (const FlashText& t : texts_) out.Str(t.initial_text);
      break;
    }
    case 5:
    case 6:
      for (const FlashTimeline& t : type == 5 ? sprites_ : mains_) {
        AppendRecord(&out, records, t.character_id, FlashTimelineBody(t), static_cast<uint32_t>(t.frames.size() + 1),
                     t.depth_count);
      }
      break;
    default:
      break;
  }
  *count = static_cast<uint32_t>(records->size());
  return out.bytes();
}

std::vector<uint8_t> FlashFileBuilder::Build(FlashLayout* layout) const {
  FlashBytes out;
  for (int i = 0; i < 12; ++i) out.U8(0);
  out.U32(static_cast<uint32_t>(order_.size()));
  for (uint32_t type : order_) {
    uint32_t count = 0;
    std::vector<size_t> records;
    const std::vector<uint8_t> body = SectionBody(type, &count, &records);
    const size_t at = out.size();
    out.U32(type).U32(static_cast<uint32_t>(body.size())).U32(count).U32(0).Append(body);
    if (layout != nullptr && type < 7) {
      layout->section[type] = at;
      layout->records[type].clear();
      for (size_t r : records) layout->records[type].push_back(at + 16 + r);
    }
  }
  return out.bytes();
}

void PatchU16(std::vector<uint8_t>* bytes, size_t offset, uint16_t v) {
  (*bytes)[offset] = static_cast<uint8_t>(v);
  (*bytes)[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void PatchU32(std::vector<uint8_t>* bytes, size_t offset, uint32_t v) {
  PatchU16(bytes, offset, static_cast<uint16_t>(v));
  PatchU16(bytes, offset + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace q7test
