// The flash file writer and the bit-packed transforms (flash_writer.h).
#include "writers/flash_writer.h"
#include "kernel/byte_order.h"

#include <algorithm>
#include <map>

namespace ff = flash_format;

namespace {

using Bytes = std::vector<uint8_t>;

class BitWriter {
 public:
  explicit BitWriter(Bytes* out) : out_(out) {}
  void Put(int64_t value, uint32_t bits) {
    for (uint32_t i = bits; i-- > 0;) {
      if (used_ == 0) out_->push_back(0);
      if ((uint64_t(value) >> i) & 1) out_->back() |= uint8_t(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }

 private:
  Bytes* out_;
  uint32_t used_ = 0;
};

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Two's complement of `bits` bits, most significant first; false past the end.
  bool Signed(uint32_t bits, int32_t* out) {
    int64_t value = 0;
    if (bits > 0 && (position_ + bits + 7) / 8 > size_) return false;
    for (uint32_t i = 0; i < bits; ++i, ++position_) value = (value << 1) | ((data_[position_ / 8] >> (7 - position_ % 8)) & 1);
    if (bits > 0 && (value >> (bits - 1)) & 1) value -= int64_t(1) << bits;
    *out = int32_t(value);
    return true;
  }
  bool Unsigned(uint32_t bits, uint32_t* out) {
    if ((position_ + bits + 7) / 8 > size_) return false;
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits; ++i, ++position_) value = (value << 1) | ((data_[position_ / 8] >> (7 - position_ % 8)) & 1);
    *out = value;
    return true;
  }
  size_t bytes() const { return (position_ + 7) / 8; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

uint32_t GroupBits(std::initializer_list<const std::optional<int32_t>*> values) {
  uint32_t bits = 0;
  for (const std::optional<int32_t>* value : values) {
    if (value->has_value()) bits = std::max(bits, FlashSignedBits(**value));
  }
  return bits;
}

void PutText(Bytes* out, const std::string& text) {
  out->insert(out->end(), text.begin(), text.end());
  out->push_back(0);
}

bool HasZero(const std::string& text) { return text.find('\0') != std::string::npos; }

struct Writer {
  std::string* error;
  std::string where;

  bool Fail(const std::string& reason) {
    *error = where.empty() ? reason : where + ": " + reason;
    return false;
  }

  bool Actions(const std::vector<FlashAction>& actions, Bytes* out) {
    for (size_t i = 0; i < actions.size(); ++i) {
      const FlashAction& action = actions[i];
      Bytes data;
      switch (action.code) {
        case ff::kActionEnd:
          return Fail("action " + std::to_string(i + 1) + ": code 0 ends the list; it is written after the last action");
        case ff::kActionNextFrame:
        case ff::kActionPreviousFrame:
        case ff::kActionPlay:
        case ff::kActionStop:
          data = action.data;
          break;
        case ff::kActionGotoFrame:
          AppendLe16(&data, action.frame);
          break;
        case ff::kActionGetUrl:
          if (HasZero(action.text) || HasZero(action.target)) return Fail("a URL or target with a zero byte");
          PutText(&data, action.text);
          PutText(&data, action.target);
          break;
        case ff::kActionSetTarget:
        case ff::kActionGotoLabel:
          if (HasZero(action.text)) return Fail("a name or label with a zero byte");
          PutText(&data, action.text);
          break;
        default:
          data = action.data;
          break;
      }
      if (data.size() > 0xFFFF) return Fail("action " + std::to_string(i + 1) + ": data longer than 65535 bytes");
      out->push_back(action.code);
      out->push_back(action.unused);
      AppendLe16(out, uint16_t(data.size()));
      out->insert(out->end(), data.begin(), data.end());
    }
    AppendLe32(out, 0);  // the end record
    return true;
  }

  bool Place(const FlashTag& tag, Bytes* out) {
    const bool first = tag.code == ff::kTagPlaceObject;
    uint8_t flags = tag.extra_flags;
    if (tag.matrix) flags |= ff::kPlaceHasMatrix;
    if (tag.color) flags |= ff::kPlaceHasColorTransform;
    if (!first) {
      if (tag.has_character) flags |= ff::kPlaceHasCharacter;
      if (tag.clip_depth) flags |= ff::kPlaceHasClipDepth;
      if (tag.name) flags |= ff::kPlaceHasName;
    } else if (tag.clip_depth || tag.name) {
      return Fail("PlaceObject carries no clip depth and no name (PlaceObject2 does)");
    }
    out->push_back(flags);
    AppendLe16(out, tag.depth);
    if (first || tag.has_character) {
      out->push_back(tag.kind);
      AppendLe16(out, tag.character);
    }
    if (tag.matrix && !FlashEncodeMatrix(*tag.matrix, out, error)) return Fail(*error);
    if (tag.color && !FlashEncodeColorTransform(*tag.color, out, error)) return Fail(*error);
    if (!first && tag.clip_depth) AppendLe16(out, *tag.clip_depth);
    if (!first && tag.name) {
      if (HasZero(*tag.name)) return Fail("an instance name with a zero byte");
      PutText(out, *tag.name);
    }
    return true;
  }

  bool TagBody(const FlashTag& tag, Bytes* out) {
    if (tag.raw) {
      *out = tag.body;
      return true;
    }
    switch (tag.code) {
      case ff::kTagPlaceObject:
      case ff::kTagPlaceObject2:
        return Place(tag, out);
      case ff::kTagRemoveObject:
        AppendLe16(out, tag.depth);
        out->push_back(tag.kind);
        return true;
      case ff::kTagRemoveObject2:
        AppendLe16(out, tag.depth);
        return true;
      case ff::kTagDoAction:
      case ff::kTagDoInitAction:
        return Actions(tag.actions, out);
      default:
        *out = tag.body;
        return true;
    }
  }

  bool Tag(const FlashTag& tag, Bytes* out) {
    Bytes body;
    if (!TagBody(tag, &body)) return false;
    if (body.size() > 0xFFFF) return Fail("a tag body longer than 65535 bytes");
    AppendLe16(out, tag.code);
    AppendLe16(out, uint16_t(body.size()));
    out->insert(out->end(), body.begin(), body.end());
    return true;
  }

  bool FrameRecord(const std::string& label, uint16_t headerSize, const std::vector<uint8_t>& padding,
                   const FlashFrame* frame, Bytes* out) {
    const std::vector<FlashTag>* tags = frame != nullptr ? &frame->tags : nullptr;
    if (HasZero(label)) return Fail("a label with a zero byte");
    const size_t least = 8 + label.size() + 1;
    size_t header = headerSize != 0 ? headerSize : (least + 3) & ~size_t(3);
    if (header < least) return Fail("a frame header of " + std::to_string(header) + " bytes cannot hold its label");
    if (header > 0xFFFF) return Fail("a label too long for the frame header");
    if (!padding.empty() && padding.size() != header - least) {
      return Fail("the padding takes the header's " + std::to_string(header - least) + " bytes after the label");
    }
    Bytes block;
    size_t count = 0;
    if (tags != nullptr) {
      for (size_t i = 0; i < tags->size(); ++i) {
        const std::string outer = where;
        where += ", tag " + std::to_string(i + 1);
        if (!Tag((*tags)[i], &block)) return false;
        where = outer;
      }
      count = tags->size();
      if (frame->show) {
        AppendLe16(&block, ff::kTagShowFrame);
        AppendLe16(&block, 0);
        ++count;
      }
      block.insert(block.end(), frame->after.begin(), frame->after.end());
      if (block.empty()) return Fail("a frame without tags would read as the end frame");
    }
    if (count > 0xFFFF) return Fail("more than 65535 tags");
    AppendLe32(out, uint32_t(block.size()));
    AppendLe16(out, uint16_t(header));
    AppendLe16(out, uint16_t(count));
    out->insert(out->end(), label.begin(), label.end());
    out->resize(out->size() + header - 8 - label.size(), 0);
    std::copy(padding.begin(), padding.end(), out->end() - ptrdiff_t(padding.size()));
    out->insert(out->end(), block.begin(), block.end());
    return true;
  }

  bool Timeline(const FlashTimeline& timeline, Bytes* body, uint16_t* count) {
    const std::string outer = where;
    for (size_t f = 0; f < timeline.frames.size(); ++f) {
      where = outer + ", frame " + std::to_string(f);
      const FlashFrame& frame = timeline.frames[f];
      if (frame.empty && (frame.show || !frame.tags.empty() || !frame.after.empty())) {
        return Fail("an empty frame has no tags, bytes or show");
      }
      if (!FrameRecord(frame.label, frame.header_size, frame.padding, frame.empty ? nullptr : &frame, body)) return false;
    }
    where = outer + ", end frame";
    if (timeline.end_frame &&
        !FrameRecord(timeline.end_label, timeline.end_header_size, timeline.end_padding, nullptr, body))
      return false;
    body->insert(body->end(), timeline.after.begin(), timeline.after.end());
    where = outer;
    const size_t frames = timeline.frames.size() + (timeline.end_frame ? 1 : 0);
    if (frames > 0xFFFF) return Fail("more than 65535 frames");
    *count = uint16_t(frames);
    return true;
  }
};

struct SectionBuilder {
  Bytes bytes;  // the records
  uint32_t count = 0;

  // Appends a record; returns the offset of its body from the first record.
  size_t Add(const FlashRecordHeader& header, uint16_t elements, uint16_t depths, const Bytes& body) {
    AppendLe32(&bytes, header.id);
    AppendLe32(&bytes, uint32_t(body.size()));
    AppendLe16(&bytes, header.unused8);
    AppendLe16(&bytes, elements);
    AppendLe16(&bytes, depths);
    AppendLe16(&bytes, header.unused14);
    const size_t at = bytes.size();
    bytes.insert(bytes.end(), body.begin(), body.end());
    ++count;
    return at;
  }
};

void PutQuad(Bytes* out, const FlashQuad& quad) {
  AppendLe32(out, uint32_t(quad.texture));
  AppendLe32(out, quad.color);
  AppendLe32(out, uint32_t(quad.left));
  AppendLe32(out, uint32_t(quad.right));
  AppendLe32(out, uint32_t(quad.top));
  AppendLe32(out, uint32_t(quad.bottom));
}

}  // namespace

uint32_t FlashSignedBits(int64_t value) {
  if (value == 0) return 0;
  uint64_t magnitude = uint64_t(value < 0 ? ~value : value);
  uint32_t bits = 1;
  while (magnitude != 0) {
    magnitude >>= 1;
    ++bits;
  }
  return bits;
}

bool FlashEncodeMatrix(const FlashMatrix& m, std::vector<uint8_t>* out, std::string* error) {
  uint8_t presence = 0;
  if (m.scale_x) presence |= 0x01;
  if (m.skew0) presence |= 0x02;
  if (m.translate_x) presence |= 0x04;
  if (m.skew1) presence |= 0x08;
  if (m.scale_y) presence |= 0x10;
  if (m.translate_y) presence |= 0x20;
  out->push_back(presence);
  const uint32_t ns = GroupBits({&m.scale_x, &m.scale_y});
  const uint32_t nr = GroupBits({&m.skew0, &m.skew1});
  const uint32_t nt = GroupBits({&m.translate_x, &m.translate_y});
  if (ns > 31 || nr > 31 || nt > 31) {
    *error = "a matrix value needs more than 31 bits";
    return false;
  }
  Bytes stream;
  BitWriter bits(&stream);
  if (m.scale_x || m.scale_y) {
    bits.Put(ns, 5);
    if (m.scale_x) bits.Put(*m.scale_x, ns);
    if (m.scale_y) bits.Put(*m.scale_y, ns);
  }
  if (m.skew0 || m.skew1) {
    bits.Put(nr, 5);
    if (m.skew0) bits.Put(*m.skew0, nr);
    if (m.skew1) bits.Put(*m.skew1, nr);
  }
  if (m.translate_x || m.translate_y) {
    bits.Put(nt, 5);
    if (m.translate_x) bits.Put(*m.translate_x, nt);
    if (m.translate_y) bits.Put(*m.translate_y, nt);
  }
  out->insert(out->end(), stream.begin(), stream.end());
  return true;
}

bool FlashEncodeColorTransform(const FlashColorTransform& c, std::vector<uint8_t>* out, std::string* error) {
  uint8_t presence = 0;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) {
    if (c.multiply[i]) presence |= uint8_t(1 << i);
    if (c.add[i]) presence |= uint8_t(0x10 << i);
    n = std::max({n, GroupBits({&c.multiply[i]}), GroupBits({&c.add[i]})});
  }
  out->push_back(presence);
  if (presence == 0) return true;
  if (n > 15) {
    *error = "a colour-transform term needs more than 15 bits";
    return false;
  }
  Bytes stream;
  BitWriter bits(&stream);
  bits.Put(n, 4);
  for (int i = 0; i < 4; ++i) {
    if (c.multiply[i]) bits.Put(*c.multiply[i], n);
  }
  for (int i = 0; i < 4; ++i) {
    if (c.add[i]) bits.Put(*c.add[i], n);
  }
  out->insert(out->end(), stream.begin(), stream.end());
  return true;
}

size_t FlashDecodeMatrix(const uint8_t* data, size_t size, FlashMatrix* out) {
  *out = FlashMatrix();
  if (size < 1) return 0;
  const uint8_t presence = data[0];
  BitReader bits(data + 1, size - 1);
  uint32_t n = 0;
  int32_t v = 0;
  const auto group = [&](uint8_t firstBit, uint8_t secondBit, std::optional<int32_t>* first,
                         std::optional<int32_t>* second) {
    if ((presence & (firstBit | secondBit)) == 0) return true;
    if (!bits.Unsigned(5, &n)) return false;
    if (presence & firstBit) {
      if (!bits.Signed(n, &v)) return false;
      *first = v;
    }
    if (presence & secondBit) {
      if (!bits.Signed(n, &v)) return false;
      *second = v;
    }
    return true;
  };
  if (!group(0x01, 0x10, &out->scale_x, &out->scale_y) || !group(0x02, 0x08, &out->skew0, &out->skew1) ||
      !group(0x04, 0x20, &out->translate_x, &out->translate_y)) {
    return 0;
  }
  return 1 + bits.bytes();
}

size_t FlashDecodeColorTransform(const uint8_t* data, size_t size, FlashColorTransform* out) {
  *out = FlashColorTransform();
  if (size < 1) return 0;
  const uint8_t presence = data[0];
  if (presence == 0) return 1;
  BitReader bits(data + 1, size - 1);
  uint32_t n = 0;
  int32_t v = 0;
  if (!bits.Unsigned(4, &n)) return 0;
  for (int i = 0; i < 4; ++i) {
    if ((presence & (1 << i)) == 0) continue;
    if (!bits.Signed(n, &v)) return 0;
    out->multiply[i] = v;
  }
  for (int i = 0; i < 4; ++i) {
    if ((presence & (0x10 << i)) == 0) continue;
    if (!bits.Signed(n, &v)) return 0;
    out->add[i] = v;
  }
  return 1 + bits.bytes();
}

bool FlashEncodeTagBody(const FlashTag& tag, std::vector<uint8_t>* body, std::string* error) {
  Writer writer{error, ""};
  body->clear();
  return writer.TagBody(tag, body);
}

bool FlashWrite(const FlashMovie& movie, std::vector<uint8_t>* out, std::string* error) {
  std::vector<FlashSection> order = movie.sections;
  if (order.empty()) {
    for (uint32_t type = ff::kSectionPlace; type <= ff::kSectionMain; ++type) order.push_back({type, 0, {}, {}, {}, {}});
  }
  // The game refuses a second section of a type it reads; it skips the others.
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (order[i].type == order[j].type && order[i].type >= ff::kSectionPlace && order[i].type <= ff::kSectionMain) {
        *error = "section type " + std::to_string(order[i].type) + " is listed twice";
        return false;
      }
    }
  }
  // Records of an unknown type, in listed order across its sections.
  std::map<uint32_t, std::vector<const FlashRawRecord*>> raw;
  for (const FlashSection& section : order) {
    for (const FlashRawRecord& record : section.records) raw[section.type].push_back(&record);
  }
  const auto recordCount = [&](uint32_t type) -> size_t {
    switch (type) {
      case ff::kSectionPlace: return movie.instances.size();
      case ff::kSectionTexture: return movie.textures.size();
      case ff::kSectionShape: return movie.shapes.size();
      case ff::kSectionText: return movie.texts.size();
      case ff::kSectionSprite: return movie.sprites.size();
      case ff::kSectionMain: return movie.mains.size();
      default: return raw[type].size();
    }
  };
  std::map<uint32_t, size_t> taken;  // per type: records laid so far
  // Elements of a known type need their section.
  const auto listed = [&](uint32_t type) {
    return std::any_of(order.begin(), order.end(), [&](const FlashSection& s) { return s.type == type; });
  };
  const struct {
    uint32_t type;
    bool used;
    const char* name;
  } kUses[] = {{ff::kSectionPlace, !movie.instances.empty(), "instance"},
               {ff::kSectionTexture, !movie.textures.empty(), "texture"},
               {ff::kSectionShape, !movie.shapes.empty(), "shape"},
               {ff::kSectionText, !movie.texts.empty(), "text"},
               {ff::kSectionSprite, !movie.sprites.empty(), "sprite"},
               {ff::kSectionMain, !movie.mains.empty(), "main"}};
  for (const auto& use : kUses) {
    if (use.used && !listed(use.type)) {
      *error = std::string("there are ") + use.name + " records but no section of type " + std::to_string(use.type);
      return false;
    }
  }

  Writer writer{error, ""};
  Bytes file(movie.header.begin(), movie.header.end());
  AppendLe32(&file, uint32_t(order.size()));
  for (size_t s = 0; s < order.size(); ++s) {
    const FlashSection& section = order[s];
    const size_t begin = taken[section.type];
    const size_t left = recordCount(section.type) - begin;
    if (section.take && *section.take > left) {
      *error = "section " + std::to_string(s) + " takes " + std::to_string(*section.take) + " records, " +
               std::to_string(left) + " of its type are left";
      return false;
    }
    const size_t end = begin + (section.take ? *section.take : left);
    taken[section.type] = end;
    SectionBuilder records;
    switch (section.type) {
      case ff::kSectionPlace:
        for (size_t i = begin; i < end; ++i) {
          const FlashInstance& instance = movie.instances[i];
          Bytes body;
          AppendLe16(&body, instance.sprite);
          body.insert(body.end(), instance.tail.begin(), instance.tail.end());
          records.Add(instance.header, instance.header.count, instance.header.depths, body);
        }
        break;
      case ff::kSectionTexture:
        for (size_t i = begin; i < end; ++i) {
          const FlashTextureSlot& texture = movie.textures[i];
          records.Add(texture.header, texture.header.count, texture.header.depths, texture.body);
        }
        break;
      case ff::kSectionShape:
        for (size_t i = begin; i < end; ++i) {
          const FlashShape& shape = movie.shapes[i];
          if (shape.quads.size() > 0xFFFF) {
            *error = "shape " + std::to_string(i) + ": more than 65535 quads";
            return false;
          }
          Bytes body;
          for (const FlashQuad& quad : shape.quads) PutQuad(&body, quad);
          body.insert(body.end(), shape.tail.begin(), shape.tail.end());
          records.Add(shape.header, uint16_t(shape.quads.size()), shape.header.depths, body);
        }
        break;
      case ff::kSectionText:
        for (size_t i = begin; i < end; ++i) {
          const FlashTextField& text = movie.texts[i];
          Bytes body;
          AppendLe32(&body, text.color);
          AppendLe32(&body, uint32_t(text.left));
          AppendLe32(&body, uint32_t(text.top));
          AppendLe32(&body, uint32_t(text.width));
          AppendLe32(&body, uint32_t(text.height));
          body.push_back(text.align);
          body.push_back(text.unused21);
          AppendLe16(&body, text.font_height);
          body.insert(body.end(), text.unused24.begin(), text.unused24.end());
          AppendLe16(&body, text.line_spacing);
          const size_t offsetAt = body.size();
          AppendLe64(&body, 0);
          if (text.text_offset) {
            body.insert(body.end(), text.tail.begin(), text.tail.end());
          } else {
            if (HasZero(text.text)) {
              *error = "text " + std::to_string(i) + ": an initial text with a zero byte";
              return false;
            }
            PutText(&body, text.text);
          }
          // The body's own offset from the first record is known before it is added.
          const uint64_t offset = text.text_offset ? *text.text_offset : records.bytes.size() + 16 + 40;
          for (int b = 0; b < 8; ++b) body[offsetAt + b] = uint8_t(offset >> (8 * b));
          records.Add(text.header, text.header.count, text.header.depths, body);
        }
        break;
      case ff::kSectionSprite:
      case ff::kSectionMain: {
        const bool sprite = section.type == ff::kSectionSprite;
        const std::vector<FlashTimeline>& timelines = sprite ? movie.sprites : movie.mains;
        for (size_t i = begin; i < end; ++i) {
          writer.where = std::string(sprite ? "sprite " : "main ") + std::to_string(i);
          Bytes body;
          uint16_t frames = 0;
          if (!writer.Timeline(timelines[i], &body, &frames)) return false;
          records.Add(timelines[i].header, frames, timelines[i].depths, body);
        }
        break;
      }
      default:
        for (size_t i = begin; i < end; ++i) {
          const FlashRawRecord& record = *raw[section.type][i];
          records.Add(record.header, record.header.count, record.header.depths, record.body);
        }
        break;
    }
    if (section.count && section.type >= ff::kSectionPlace && section.type <= ff::kSectionMain) {
      *error = "section " + std::to_string(s) + ": a stated record count is for a type other than 1 to 6";
      return false;
    }
    AppendLe32(&file, section.type);
    AppendLe32(&file, uint32_t(records.bytes.size() + section.pool.size()));
    AppendLe32(&file, section.count ? *section.count : records.count);
    AppendLe32(&file, section.unused);
    file.insert(file.end(), records.bytes.begin(), records.bytes.end());
    file.insert(file.end(), section.pool.begin(), section.pool.end());
    if (file.size() > 0xFFFFFFFFu) {
      *error = "the file outgrows 4 GB";
      return false;
    }
  }
  for (const auto& [type, laid] : taken) {
    if (laid < recordCount(type)) {
      *error = "records of type " + std::to_string(type) + " are left after its last section (take= is too small)";
      return false;
    }
  }
  file.insert(file.end(), movie.trailing.begin(), movie.trailing.end());
  *out = std::move(file);
  return true;
}
