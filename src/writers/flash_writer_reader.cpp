// Reads a flash file back into its description (flash_writer.h). Every size,
// count and offset is checked against the image. Tags are decoded into their
// forms and encoded again; a tag whose bytes the form would not reproduce
// (a matrix with wider fields than needed, bytes after an action list) is
// kept as bytes, so that writing the description gives the file back.
#include <algorithm>
#include <cstring>

#include "writers/flash_writer.h"
#include "kernel/byte_order.h"

namespace ff = flash_format;

namespace {

using Bytes = std::vector<uint8_t>;

const char* SectionName(uint32_t type) {
  const char* name = ff::SectionName(type);
  return name != nullptr ? name : "unknown";
}

// A NUL-terminated string inside [p, end); false when there is no NUL.
bool ReadString(const uint8_t* p, const uint8_t* end, std::string* out) {
  const void* zero = std::memchr(p, 0, size_t(end - p));
  if (zero == nullptr) return false;
  out->assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(zero) - p);
  return true;
}

bool DecodeActions(const uint8_t* p, const uint8_t* end, std::vector<FlashAction>* out) {
  while (true) {
    if (end - p < 4) return false;
    FlashAction action;
    action.code = p[0];
    action.unused = p[1];
    const uint16_t length = ReadLe16(p + 2);
    const uint8_t* data = p + 4;
    if (end - data < length) return false;
    if (action.code == ff::kActionEnd) return true;
    const uint8_t* dataEnd = data + length;
    switch (action.code) {
      case ff::kActionGotoFrame:
        if (length < 2) return false;
        action.frame = ReadLe16(data);
        break;
      case ff::kActionGetUrl: {
        if (!ReadString(data, dataEnd, &action.text)) return false;
        if (!ReadString(data + action.text.size() + 1, dataEnd, &action.target)) return false;
        break;
      }
      case ff::kActionSetTarget:
      case ff::kActionGotoLabel:
        if (!ReadString(data, dataEnd, &action.text)) return false;
        break;
      default:
        action.data.assign(data, dataEnd);
        break;
    }
    out->push_back(std::move(action));
    p = dataEnd;
  }
}

bool DecodePlace(uint16_t code, const uint8_t* p, const uint8_t* end, FlashTag* tag) {
  if (end - p < 3) return false;
  const uint8_t flags = p[0];
  tag->depth = ReadLe16(p + 1);
  p += 3;
  const bool first = code == ff::kTagPlaceObject;
  tag->has_character = first || (flags & ff::kPlaceHasCharacter) != 0;
  tag->extra_flags = uint8_t(flags & (first ? ~(ff::kPlaceHasMatrix | ff::kPlaceHasColorTransform)
                                            : (ff::kPlaceMove | 0x10 | 0x80)));
  if (tag->has_character) {
    if (end - p < 3) return false;
    tag->kind = p[0];
    tag->character = ReadLe16(p + 1);
    p += 3;
  }
  if (flags & ff::kPlaceHasMatrix) {
    FlashMatrix matrix;
    const size_t used = FlashDecodeMatrix(p, size_t(end - p), &matrix);
    if (used == 0) return false;
    tag->matrix = matrix;
    p += used;
  }
  if (flags & ff::kPlaceHasColorTransform) {
    FlashColorTransform color;
    const size_t used = FlashDecodeColorTransform(p, size_t(end - p), &color);
    if (used == 0) return false;
    tag->color = color;
    p += used;
  }
  if (first) return true;
  if (flags & ff::kPlaceHasClipDepth) {
    if (end - p < 2) return false;
    tag->clip_depth = ReadLe16(p);
    p += 2;
  }
  if (flags & ff::kPlaceHasName) {
    std::string name;
    if (!ReadString(p, end, &name)) return false;
    tag->name = name;
  }
  return true;
}

FlashTag DecodeTag(uint16_t code, const uint8_t* p, size_t length) {
  FlashTag tag;
  tag.code = code;
  const uint8_t* end = p + length;
  bool decoded = false;
  switch (code) {
    case ff::kTagPlaceObject:
    case ff::kTagPlaceObject2:
      decoded = DecodePlace(code, p, end, &tag);
      break;
    case ff::kTagRemoveObject:
      if (length >= 3) {
        tag.has_character = true;
        tag.depth = ReadLe16(p);
        tag.kind = p[2];
        decoded = true;
      }
      break;
    case ff::kTagRemoveObject2:
      if (length >= 2) {
        tag.depth = ReadLe16(p);
        decoded = true;
      }
      break;
    case ff::kTagDoAction:
    case ff::kTagDoInitAction:
      decoded = DecodeActions(p, end, &tag.actions);
      break;
    default:
      break;
  }
  if (decoded) {
    Bytes again;
    std::string ignored;
    if (FlashEncodeTagBody(tag, &again, &ignored) && again.size() == length &&
        std::equal(again.begin(), again.end(), p)) {
      return tag;
    }
  }
  FlashTag raw;
  raw.code = code;
  raw.raw = true;
  raw.body.assign(p, end);
  return raw;
}

struct Reader {
  std::string* error;
  std::string where;

  bool Fail(const std::string& reason) {
    *error = where + ": " + reason;
    return false;
  }

  // A timeline body of `frameCount` frame records.
  bool Timeline(const uint8_t* p, const uint8_t* end, uint16_t frameCount, FlashTimeline* timeline) {
    timeline->end_frame = false;
    const std::string outer = where;
    for (uint32_t f = 0; f < frameCount; ++f) {
      where = outer + ", frame " + std::to_string(f);
      if (end - p < 8) return Fail("the frame header runs past the record");
      const uint32_t blockSize = ReadLe32(p);
      const uint16_t headerSize = ReadLe16(p + 4);
      const uint16_t tagCount = ReadLe16(p + 6);
      if (headerSize < 8 || headerSize > end - p) return Fail("frame header size " + std::to_string(headerSize) + " is out of bounds");
      std::string label;
      if (!ReadString(p + 8, p + headerSize, &label)) return Fail("the label has no terminating zero inside the frame header");
      for (const uint8_t* pad = p + 8 + label.size(); pad < p + headerSize; ++pad) {
        if (*pad != 0) return Fail("the label's padding holds bytes other than zero");
      }
      const uint8_t* block = p + headerSize;
      if (blockSize > size_t(end - block)) return Fail("the tag block of " + std::to_string(blockSize) + " bytes runs past the record");
      const uint16_t defaultHeader = uint16_t((8 + label.size() + 1 + 3) & ~size_t(3));
      const uint16_t storedHeader = headerSize == defaultHeader ? 0 : headerSize;
      const bool last = f + 1 == frameCount;
      if (blockSize == 0) {
        if (tagCount != 0) return Fail("an empty tag block with a tag count of " + std::to_string(tagCount));
        if (!last) return Fail("an empty tag block (the end-frame mark) before the last frame");
        timeline->end_frame = true;
        timeline->end_label = label;
        timeline->end_header_size = storedHeader;
        p = block;
        break;
      }
      FlashFrame frame;
      frame.label = label;
      frame.header_size = storedHeader;
      frame.show = false;
      const uint8_t* tag = block;
      const uint8_t* blockEnd = block + blockSize;
      for (uint32_t t = 0; t < tagCount; ++t) {
        if (blockEnd - tag < 4) return Fail("tag " + std::to_string(t + 1) + " runs past the tag block");
        const uint16_t code = ReadLe16(tag);
        const uint16_t length = ReadLe16(tag + 2);
        if (length > blockEnd - tag - 4) return Fail("tag " + std::to_string(t + 1) + " (code " + std::to_string(code) + ") runs past the tag block");
        frame.tags.push_back(DecodeTag(code, tag + 4, length));
        tag += 4 + length;
      }
      if (tag != blockEnd) return Fail(std::to_string(blockEnd - tag) + " bytes in the tag block after its last tag");
      if (!frame.tags.empty() && frame.tags.back().code == ff::kTagShowFrame && frame.tags.back().body.empty()) {
        frame.tags.pop_back();
        frame.show = true;
      }
      timeline->frames.push_back(std::move(frame));
      p = blockEnd;
    }
    where = outer;
    if (p != end) return Fail(std::to_string(end - p) + " bytes after the last frame");
    return true;
  }
};

}  // namespace

bool FlashRead(const uint8_t* image, size_t size, FlashMovie* out, std::string* error) {
  FlashMovie movie;
  if (size < 16) {
    *error = "shorter than the 16-byte file header";
    return false;
  }
  std::copy(image, image + 12, movie.header.begin());
  const uint32_t sectionCount = ReadLe32(image + 12);
  // The description keeps "no section list" for the writer's six sections.
  if (sectionCount == 0) {
    *error = "a file without sections";
    return false;
  }
  size_t position = 16;
  Reader reader{error, ""};
  for (uint32_t s = 0; s < sectionCount; ++s) {
    reader.where = "section " + std::to_string(s);
    if (size - position < 16) return reader.Fail("the section header runs past the end of the file");
    const uint8_t* header = image + position;
    FlashSection section;
    section.type = ReadLe32(header);
    section.unused = ReadLe32(header + 12);
    const uint32_t sectionSize = ReadLe32(header + 4);
    const uint32_t recordCount = ReadLe32(header + 8);
    reader.where += std::string(" (") + SectionName(section.type) + ")";
    if (sectionSize > size - position - 16) return reader.Fail("its size of " + std::to_string(sectionSize) + " bytes runs past the end of the file");
    for (const FlashSection& earlier : movie.sections) {
      if (earlier.type == section.type) return reader.Fail("a second section of type " + std::to_string(section.type));
    }
    const uint8_t* first = header + 16;
    const uint8_t* sectionEnd = first + sectionSize;
    const uint8_t* p = first;
    const std::string sectionWhere = reader.where;
    for (uint32_t r = 0; r < recordCount; ++r) {
      reader.where = sectionWhere + ", record " + std::to_string(r);
      if (sectionEnd - p < 16) return reader.Fail("the record header runs past the section");
      FlashRecordHeader h;
      h.id = ReadLe32(p);
      const uint32_t bodySize = ReadLe32(p + 4);
      h.unused8 = ReadLe16(p + 8);
      const uint16_t elements = ReadLe16(p + 10);
      const uint16_t depths = ReadLe16(p + 12);
      h.unused14 = ReadLe16(p + 14);
      const uint8_t* body = p + 16;
      if (bodySize > size_t(sectionEnd - body)) return reader.Fail("its body of " + std::to_string(bodySize) + " bytes runs past the section");
      const uint8_t* bodyEnd = body + bodySize;
      switch (section.type) {
        case ff::kSectionPlace: {
          if (bodySize < 2) return reader.Fail("a place record body shorter than 2 bytes");
          FlashInstance instance;
          h.count = elements;
          h.depths = depths;
          instance.header = h;
          instance.sprite = ReadLe16(body);
          instance.tail.assign(body + 2, bodyEnd);
          movie.instances.push_back(std::move(instance));
          break;
        }
        case ff::kSectionTexture: {
          FlashTextureSlot texture;
          h.count = elements;
          h.depths = depths;
          texture.header = h;
          texture.body.assign(body, bodyEnd);
          movie.textures.push_back(std::move(texture));
          break;
        }
        case ff::kSectionShape: {
          if (size_t(elements) * 24 > bodySize) return reader.Fail(std::to_string(elements) + " quads do not fit a body of " + std::to_string(bodySize) + " bytes");
          FlashShape shape;
          h.depths = depths;
          shape.header = h;
          for (uint32_t q = 0; q < elements; ++q) {
            const uint8_t* quad = body + 24 * q;
            shape.quads.push_back({int32_t(ReadLe32(quad)), ReadLe32(quad + 4), int32_t(ReadLe32(quad + 8)), int32_t(ReadLe32(quad + 12)),
                                   int32_t(ReadLe32(quad + 16)), int32_t(ReadLe32(quad + 20))});
          }
          shape.tail.assign(body + 24 * size_t(elements), bodyEnd);
          movie.shapes.push_back(std::move(shape));
          break;
        }
        case ff::kSectionText: {
          if (bodySize < 40) return reader.Fail("a text record body shorter than 40 bytes");
          FlashTextField text;
          h.count = elements;
          h.depths = depths;
          text.header = h;
          text.color = ReadLe32(body);
          text.left = int32_t(ReadLe32(body + 4));
          text.top = int32_t(ReadLe32(body + 8));
          text.width = int32_t(ReadLe32(body + 12));
          text.height = int32_t(ReadLe32(body + 16));
          text.align = body[20];
          text.unused21 = body[21];
          text.font_height = ReadLe16(body + 22);
          std::copy(body + 24, body + 30, text.unused24.begin());
          text.line_spacing = ReadLe16(body + 30);
          const uint64_t offset = ReadLe64(body + 32);
          if (offset >= sectionSize || !ReadString(first + offset, sectionEnd, &text.text)) {
            return reader.Fail("the initial text at offset " + std::to_string(offset) + " is not a string inside the section");
          }
          const bool behind = offset == uint64_t(body + 40 - first) && bodySize == 40 + text.text.size() + 1;
          if (!behind) {
            text.text_offset = offset;
            text.tail.assign(body + 40, bodyEnd);
          }
          movie.texts.push_back(std::move(text));
          break;
        }
        case ff::kSectionSprite:
        case ff::kSectionMain: {
          FlashTimeline timeline;
          timeline.header = h;
          timeline.depths = depths;
          if (!reader.Timeline(body, bodyEnd, elements, &timeline)) return false;
          (section.type == ff::kSectionSprite ? movie.sprites : movie.mains).push_back(std::move(timeline));
          break;
        }
        default: {
          FlashRawRecord record;
          h.count = elements;
          h.depths = depths;
          record.header = h;
          record.body.assign(body, bodyEnd);
          section.records.push_back(std::move(record));
          break;
        }
      }
      p = bodyEnd;
    }
    reader.where = sectionWhere;
    if (p != sectionEnd) return reader.Fail(std::to_string(sectionEnd - p) + " bytes after the last record");
    movie.sections.push_back(std::move(section));
    position += 16 + size_t(sectionSize);
  }
  if (position != size) {
    *error = std::to_string(size - position) + " bytes after the last section";
    return false;
  }
  // The writer's default order needs no section list.
  bool standard = movie.sections.size() == 6;
  for (size_t i = 0; standard && i < 6; ++i)
    standard = movie.sections[i].type == i + 1 && movie.sections[i].unused == 0;
  if (standard) movie.sections.clear();
  *out = std::move(movie);
  return true;
}
