#include "formats/game_flash_file_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "formats/game_flash_format.h"
#include "kernel/byte_order.h"
#include "kernel/try_resize.h"

namespace ff = flash_format;

namespace {

// Sprites may nest this deep: drawing and updating recurse once per level.
constexpr uint32_t kMaxNesting = 64;
// Depth slots of all timelines that can be on screen at once, in all.
constexpr uint64_t kMaxDepthSlots = 1u << 20;

struct Section {
  bool present = false;
  size_t offset = 0;     // of the header in the image
  size_t body_size = 0;  // bytes after the header
  std::vector<size_t> records;  // offsets of the record headers in the image
};

class Checker {
 public:
  Checker(const uint8_t* image, size_t size, char* reason, size_t reason_size)
      : image_(image), size_(size), reason_(reason), reason_size_(reason_size) {}

  bool Run();

 private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ReadSections();
  bool ReadRecords(uint32_t type, size_t body, size_t body_size, uint32_t count);
  bool CheckPlaces();
  bool CheckShapes();
  bool CheckTexts();
  bool CheckSpriteIds();
  bool CheckTimeline(bool is_sprite, uint32_t index, size_t record);
  bool CheckTag(uint16_t code, const uint8_t* body, uint32_t length);
  bool CheckDepth(uint32_t depth);
  bool CheckCharacter(uint8_t kind, uint16_t id);
  bool CheckActions(const uint8_t* data, uint32_t length);
  bool CheckNesting();

  const uint8_t* Record(const Section& s, uint32_t i) const { return image_ + s.records[i]; }
  uint32_t Count(uint32_t type) const { return static_cast<uint32_t>(sections_[type].records.size()); }
  // The sprite record index with that character id, or -1.
  int64_t FindSprite(uint32_t character_id) const;

  const uint8_t* image_;
  size_t size_;
  char* reason_;
  size_t reason_size_;
  Section sections_[ff::kSectionTypeCount];
  std::vector<std::pair<uint32_t, uint32_t>> sprite_ids_;  // (character id, record index), sorted
  // Where a failure is ("sprite 2, frame 3, tag 1: "), kept as numbers and
  // written out only when a check fails: a large file has many tags.
  struct Where {
    const char* kind = nullptr;  // null: nowhere in particular
    uint32_t index = 0;
    int64_t frame = -1, tag = -1;
  } where_;
  int WriteWhere(char* out, size_t size) const;
  // Sprites placed by the timeline being checked (character ids).
  std::vector<uint32_t>* placed_ = nullptr;
  uint16_t depth_count_ = 0;
  // Sprite placements by sprites: (placing, placed) sprite record indexes.
  std::vector<std::pair<uint32_t, uint32_t>> edges_;
};

int Checker::WriteWhere(char* out, size_t size) const {
  if (where_.kind == nullptr) return std::snprintf(out, size, "%s", "");
  const unsigned index = where_.index;
  if (where_.frame < 0) return std::snprintf(out, size, "%s %u: ", where_.kind, index);
  const unsigned frame = static_cast<unsigned>(where_.frame);
  if (where_.tag < 0) return std::snprintf(out, size, "%s %u, frame %u: ", where_.kind, index, frame);
  return std::snprintf(out, size, "%s %u, frame %u, tag %u: ", where_.kind, index, frame,
                       static_cast<unsigned>(where_.tag));
}

bool Checker::Fail(const char* format, ...) {
  if (reason_size_ == 0) return false;
  const int prefix = WriteWhere(reason_, reason_size_);
  const size_t at = prefix < 0 ? 0 : std::min(static_cast<size_t>(prefix), reason_size_ - 1);
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason_ + at, reason_size_ - at, format, args);
  va_end(args);
  return false;
}

bool Checker::Run() {
  if (!ReadSections()) return false;
  for (uint32_t type = 1; type < ff::kSectionTypeCount; ++type) {
    if (!sections_[type].present) return Fail("no %s section", ff::SectionName(type));
  }
  if (Count(ff::kSectionMain) == 0) return Fail("the main section holds no timeline");
  if (!CheckSpriteIds() || !CheckPlaces() || !CheckShapes() || !CheckTexts()) return false;
  for (uint32_t i = 0; i < Count(ff::kSectionSprite); ++i) {
    if (!CheckTimeline(true, i, sections_[ff::kSectionSprite].records[i])) return false;
  }
  for (uint32_t i = 0; i < Count(ff::kSectionMain); ++i) {
    if (!CheckTimeline(false, i, sections_[ff::kSectionMain].records[i])) return false;
  }
  return CheckNesting();
}

bool Checker::ReadSections() {
  if (size_ < ff::kFileHeaderSize) return Fail("%zu bytes, shorter than the 16-byte file header", size_);
  const uint32_t count = ReadLe32(image_ + 12);
  size_t at = ff::kFileHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (size_ - at < ff::kSectionHeaderSize) {
      return Fail("section %u of %u: its header lies past the end of the file", i, count);
    }
    const uint32_t type = ReadLe32(image_ + at);
    const uint32_t body_size = ReadLe32(image_ + at + 4);
    if (body_size > size_ - at - ff::kSectionHeaderSize) {
      return Fail("section %u (type %u): its size %u runs past the end of the file", i, type, body_size);
    }
    if (type >= 1 && type < ff::kSectionTypeCount) {
      Section& s = sections_[type];
      if (s.present) return Fail("a second %s section (section %u)", ff::SectionName(type), i);
      s.present = true;
      s.offset = at;
      s.body_size = body_size;
      if (!ReadRecords(type, at + ff::kSectionHeaderSize, body_size, ReadLe32(image_ + at + 8))) return false;
    }
    at += ff::kSectionHeaderSize + body_size;
  }
  return true;
}

bool Checker::ReadRecords(uint32_t type, size_t body, size_t body_size, uint32_t count) {
  // Walk once to check the records fit, then note where each starts.
  size_t at = 0;
  for (uint32_t r = 0; r < count; ++r) {
    if (body_size - at < ff::kRecordHeaderSize) {
      return Fail("%s section: record %u of %u: its header lies past the end of the section", ff::SectionName(type), r,
                  count);
    }
    const uint32_t record_size = ReadLe32(image_ + body + at + 4);
    if (record_size > body_size - at - ff::kRecordHeaderSize) {
      return Fail("%s section: record %u: its size %u runs past the end of the section", ff::SectionName(type), r,
                  record_size);
    }
    at += ff::kRecordHeaderSize + record_size;
  }
  std::vector<size_t>& records = sections_[type].records;
  if (!KtTryResize(&records, count)) return Fail("no memory to check %u records", count);
  at = 0;
  for (uint32_t r = 0; r < count; ++r) {
    records[r] = body + at;
    at += ff::kRecordHeaderSize + ReadLe32(image_ + body + at + 4);
  }
  return true;
}

bool Checker::CheckSpriteIds() {
  const Section& s = sections_[ff::kSectionSprite];
  if (!KtTryResize(&sprite_ids_, s.records.size())) return Fail("no memory to check the sprites");
  for (uint32_t i = 0; i < s.records.size(); ++i) sprite_ids_[i] = {ReadLe32(Record(s, i)), i};
  std::sort(sprite_ids_.begin(), sprite_ids_.end());
  for (size_t i = 1; i < sprite_ids_.size(); ++i) {
    if (sprite_ids_[i].first == sprite_ids_[i - 1].first) {
      return Fail("sprites %u and %u share the character id %u", sprite_ids_[i - 1].second, sprite_ids_[i].second,
                  sprite_ids_[i].first);
    }
  }
  return true;
}

int64_t Checker::FindSprite(uint32_t character_id) const {
  auto it = std::lower_bound(sprite_ids_.begin(), sprite_ids_.end(), std::make_pair(character_id, 0u));
  return it != sprite_ids_.end() && it->first == character_id ? static_cast<int64_t>(it->second) : -1;
}

bool Checker::CheckPlaces() {
  const Section& s = sections_[ff::kSectionPlace];
  const uint32_t sprites = Count(ff::kSectionSprite);
  for (uint32_t i = 0; i < s.records.size(); ++i) {
    const uint8_t* r = Record(s, i);
    if (ReadLe32(r + 4) < 2) return Fail("place record %u: its body holds no sprite index", i);
    const uint16_t sprite = ReadLe16(r + ff::kRecordHeaderSize);
    if (sprite >= sprites) return Fail("place record %u names sprite %u, the file has %u", i, sprite, sprites);
  }
  return true;
}

bool Checker::CheckShapes() {
  const Section& s = sections_[ff::kSectionShape];
  const uint32_t textures = Count(ff::kSectionTexture);
  for (uint32_t i = 0; i < s.records.size(); ++i) {
    const uint8_t* r = Record(s, i);
    const uint32_t quads = ReadLe16(r + 10);
    const uint32_t body_size = ReadLe32(r + 4);
    if (static_cast<uint64_t>(quads) * ff::kQuadSize > body_size) {
      return Fail("shape %u: %u quads need %zu bytes, its body has %u", i, quads, quads * ff::kQuadSize, body_size);
    }
    for (uint32_t q = 0; q < quads; ++q) {
      const int32_t slot = int32_t(ReadLe32(r + ff::kRecordHeaderSize + q * ff::kQuadSize));
      if (slot >= 0 && static_cast<uint32_t>(slot) >= textures) {
        return Fail("shape %u, quad %u: texture slot %d, the file has %u", i, q, slot, textures);
      }
    }
  }
  return true;
}

bool Checker::CheckTexts() {
  const Section& s = sections_[ff::kSectionText];
  const size_t first_record = s.offset + ff::kSectionHeaderSize;
  for (uint32_t i = 0; i < s.records.size(); ++i) {
    const uint8_t* r = Record(s, i);
    const uint32_t body_size = ReadLe32(r + 4);
    if (body_size < ff::kTextRecordMinSize) {
      return Fail("text %u: its body of %u bytes is shorter than 40", i, body_size);
    }
    const uint64_t offset = ReadLe64(r + ff::kRecordHeaderSize + 32);
    if (offset >= s.body_size) {
      return Fail("text %u: its initial text at %llu lies outside the text section (%zu bytes)", i,
                  static_cast<unsigned long long>(offset), s.body_size);
    }
    if (std::memchr(image_ + first_record + offset, 0, s.body_size - offset) == nullptr) {
      return Fail("text %u: its initial text runs past the end of the text section", i);
    }
  }
  return true;
}

bool Checker::CheckTimeline(bool is_sprite, uint32_t index, size_t record) {
  const char* kind = is_sprite ? "sprite" : "main timeline";
  const uint8_t* r = image_ + record;
  const uint8_t* body = r + ff::kRecordHeaderSize;
  const size_t body_size = ReadLe32(r + 4);
  const uint32_t frames = ReadLe16(r + 10);
  depth_count_ = ReadLe16(r + 12);
  where_ = Where{kind, index, -1, -1};
  if (frames == 0) return Fail("no frames, not even its end frame");
  std::vector<uint32_t> placed;
  placed_ = &placed;
  size_t at = 0;
  for (uint32_t f = 0; f < frames; ++f) {
    where_.frame = f;
    where_.tag = -1;
    if (body_size - at < ff::kFrameFixedSize) return Fail("its header lies past the end of the timeline");
    const uint8_t* frame = body + at;
    const uint32_t tag_block = ReadLe32(frame);
    const uint16_t header_size = ReadLe16(frame + 4);
    const uint16_t tags = ReadLe16(frame + 6);
    if (header_size <= ff::kFrameFixedSize) return Fail("header size %u leaves no room for its label", header_size);
    if (header_size > body_size - at) return Fail("header size %u runs past the end of the timeline", header_size);
    if (std::memchr(frame + ff::kFrameFixedSize, 0, header_size - ff::kFrameFixedSize) == nullptr) {
      return Fail("its label is not terminated within its header");
    }
    if (tag_block > body_size - at - header_size) {
      return Fail("its tag block of %u bytes runs past the end of the timeline", tag_block);
    }
    if (f + 1 == frames && tag_block != 0) return Fail("the last frame is not an end frame (empty tag block)");
    const uint8_t* tag = frame + header_size;
    uint32_t left = tag_block;
    for (uint32_t t = 0; t < tags; ++t) {
      where_.tag = t;
      if (left < ff::kTagHeaderSize) return Fail("its header lies past the end of the frame's tag block");
      const uint16_t length = ReadLe16(tag + 2);
      if (length > left - ff::kTagHeaderSize) return Fail("its length %u runs past the frame's tag block", length);
      if (!CheckTag(ReadLe16(tag), tag + ff::kTagHeaderSize, length)) return false;
      tag += ff::kTagHeaderSize + length;
      left -= ff::kTagHeaderSize + length;
    }
    at += header_size + tag_block;
  }
  where_ = Where{};
  placed_ = nullptr;
  // Remember which sprites this timeline places, for the nesting check.
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  if (is_sprite) {
    for (uint32_t id : placed) edges_.push_back({index, static_cast<uint32_t>(FindSprite(id))});
  }
  return true;
}


bool Checker::CheckDepth(uint32_t depth) {
  if (depth == 0 || depth > depth_count_) return Fail("depth %u, the timeline has depths 1 to %u", depth, depth_count_);
  return true;
}

bool Checker::CheckCharacter(uint8_t kind, uint16_t id) {
  switch (kind) {
    case ff::kKindShape:
      if (id >= Count(ff::kSectionShape)) return Fail("shape %u, the file has %u", id, Count(ff::kSectionShape));
      return true;
    case ff::kKindText:
      if (id >= Count(ff::kSectionText)) return Fail("text %u, the file has %u", id, Count(ff::kSectionText));
      return true;
    case ff::kKindSprite:
      if (FindSprite(id) < 0) return Fail("no sprite has the character id %u", id);
      if (placed_ != nullptr) placed_->push_back(id);
      return true;
    default:
      return Fail("kind %u (3 shape, 4 text, 5 sprite)", kind);
  }
}

bool Checker::CheckTag(uint16_t code, const uint8_t* body, uint32_t length) {
  switch (code) {
    case ff::kTagPlaceObject: {
      if (length < 6) return Fail("PlaceObject of %u bytes, shorter than 6", length);
      if (!CheckDepth(ReadLe16(body + 1)) || !CheckCharacter(body[3], ReadLe16(body + 4))) return false;
      size_t at = 6;
      if (body[0] & ff::kPlaceHasMatrix) {
        const size_t used = GameFlashDecodeMatrix(body + at, length - at, nullptr);
        if (used == 0) return Fail("its matrix runs past the tag");
        at += used;
      }
      if ((body[0] & ff::kPlaceHasColorTransform) &&
          GameFlashDecodeColorTransform(body + at, length - at, nullptr) == 0) {
        return Fail("its colour transform runs past the tag");
      }
      return true;
    }
    case ff::kTagPlaceObject2: {
      if (length < 3) return Fail("PlaceObject2 of %u bytes, shorter than 3", length);
      const uint8_t flags = body[0];
      if (!CheckDepth(ReadLe16(body + 1))) return false;
      size_t at = 3;
      if (flags & ff::kPlaceHasCharacter) {
        if (length - at < 3) return Fail("its kind and character id run past the tag");
        if (!CheckCharacter(body[at], ReadLe16(body + at + 1))) return false;
        at += 3;
      }
      if (flags & ff::kPlaceHasMatrix) {
        const size_t used = GameFlashDecodeMatrix(body + at, length - at, nullptr);
        if (used == 0) return Fail("its matrix runs past the tag");
        at += used;
      }
      if (flags & ff::kPlaceHasColorTransform) {
        const size_t used = GameFlashDecodeColorTransform(body + at, length - at, nullptr);
        if (used == 0) return Fail("its colour transform runs past the tag");
        at += used;
      }
      if (flags & ff::kPlaceHasClipDepth) {
        if (length - at < 2) return Fail("its clip depth runs past the tag");
        const uint16_t clip = ReadLe16(body + at);
        if (clip > depth_count_) return Fail("clip depth %u, the timeline has depths 1 to %u", clip, depth_count_);
        at += 2;
      }
      if ((flags & ff::kPlaceHasName) && std::memchr(body + at, 0, length - at) == nullptr) {
        return Fail("its instance name is not terminated within the tag");
      }
      return true;
    }
    case ff::kTagRemoveObject:
      if (length < 3) return Fail("RemoveObject of %u bytes, shorter than 3", length);
      if (!CheckDepth(ReadLe16(body))) return false;
      if (body[2] < ff::kKindShape || body[2] > ff::kKindSprite) return Fail("kind %u (3 shape, 4 text, 5 sprite)", body[2]);
      return true;
    case ff::kTagRemoveObject2:
      if (length < 2) return Fail("RemoveObject2 of %u bytes, shorter than 2", length);
      return CheckDepth(ReadLe16(body));
    case ff::kTagDoAction:
    case ff::kTagDoInitAction:
      return CheckActions(body, length);
    default:
      return true;  // not acted on
  }
}

bool Checker::CheckActions(const uint8_t* data, uint32_t length) {
  uint32_t at = 0;
  for (uint32_t a = 0;; ++a) {
    if (length - at < ff::kActionHeaderSize) return Fail("its action list has no end record");
    const uint8_t code = data[at];
    const uint16_t data_length = ReadLe16(data + at + 2);
    const uint8_t* operand = data + at + ff::kActionHeaderSize;
    if (data_length > length - at - ff::kActionHeaderSize) {
      return Fail("action %u (0x%02X): its %u bytes of data run past the tag", a, code, data_length);
    }
    switch (code) {
      case ff::kActionEnd:
        return true;
      case ff::kActionGotoFrame:
        if (data_length < 2) return Fail("action %u: GotoFrame without its frame number", a);
        break;
      case ff::kActionGetUrl: {
        const void* end = std::memchr(operand, 0, data_length);
        const size_t first = end != nullptr ? static_cast<const uint8_t*>(end) - operand + 1 : data_length;
        if (end == nullptr || std::memchr(operand + first, 0, data_length - first) == nullptr) {
          return Fail("action %u: GetURL without two terminated strings", a);
        }
        break;
      }
      case ff::kActionSetTarget:
      case ff::kActionGotoLabel:
        if (std::memchr(operand, 0, data_length) == nullptr) return Fail("action %u (0x%02X): its name is not terminated", a, code);
        break;
      default:
        break;  // skipped by its length
    }
    at += ff::kActionHeaderSize + data_length;
  }
}

bool Checker::CheckNesting() {
  // Longest chain of placements, sprite by sprite in an order where every
  // sprite comes after those that place it; what is left over places itself.
  const uint32_t n = Count(ff::kSectionSprite);
  std::vector<uint32_t> incoming, level, order, first_edge;
  if (!KtTryResize(&incoming, n) || !KtTryResize(&level, n) || !KtTryResize(&order, n) ||
      !KtTryResize(&first_edge, n + 1)) {
    return Fail("no memory to check how sprites nest");
  }
  std::sort(edges_.begin(), edges_.end());
  for (const auto& e : edges_) {
    ++incoming[e.second];
    ++first_edge[e.first + 1];
  }
  for (uint32_t i = 0; i < n; ++i) first_edge[i + 1] += first_edge[i];
  uint32_t ordered = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (incoming[i] == 0) order[ordered++] = i;
    level[i] = 1;
  }
  for (uint32_t k = 0; k < ordered; ++k) {
    const uint32_t from = order[k];
    for (uint32_t e = first_edge[from]; e < first_edge[from + 1]; ++e) {
      const uint32_t to = edges_[e].second;
      level[to] = std::max(level[to], level[from] + 1);
      if (--incoming[to] == 0) order[ordered++] = to;
    }
  }
  if (ordered != n) {
    for (uint32_t i = 0; i < n; ++i) {
      if (incoming[i] != 0) return Fail("sprite %u places itself, directly or through other sprites", i);
    }
  }
  uint32_t deepest = 0;
  for (uint32_t i = 0; i < n; ++i) deepest = std::max(deepest, level[i]);
  if (deepest > kMaxNesting) return Fail("sprites nest %u deep, more than %u", deepest, kMaxNesting);
  // Depth slots of the main timeline and of every sprite instance together.
  uint64_t slots = ReadLe16(Record(sections_[ff::kSectionMain], 0) + 12);
  const Section& places = sections_[ff::kSectionPlace];
  for (uint32_t i = 0; i < places.records.size(); ++i) {
    const uint16_t sprite = ReadLe16(Record(places, i) + ff::kRecordHeaderSize);
    slots += ReadLe16(Record(sections_[ff::kSectionSprite], sprite) + 12);
  }
  if (slots > kMaxDepthSlots) {
    return Fail("its timelines declare %llu depth slots in all, more than %llu", static_cast<unsigned long long>(slots),
                static_cast<unsigned long long>(kMaxDepthSlots));
  }
  return true;
}

}  // namespace

bool GameFlashCheckFile(const uint8_t* image, size_t size, char* reason, size_t reason_size) {
  if (reason_size > 0) reason[0] = '\0';
  if (image == nullptr) {
    if (reason_size > 0) std::snprintf(reason, reason_size, "no data");
    return false;
  }
  Checker checker(image, size, reason, reason_size);
  return checker.Run();
}
