#include "formats/game_flash_file_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

#include "formats/game_flash_format.h"
#include "formats/game_flash_walker.h"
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
  GameFlashSectionView view;
  std::vector<GameFlashRecordView> records;
};

class Checker {
 public:
  Checker(const uint8_t* image, size_t size, char* reason, size_t reason_size)
      : image_(image), size_(size), fault_(reason, reason_size) {}

  bool Run();

 private:
  bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool ReadSections();
  bool ReadRecords(const GameFlashSectionView& section);
  bool CheckPlaces();
  bool CheckShapes();
  bool CheckTexts();
  bool CheckSpriteIds();
  bool CheckTimeline(bool is_sprite, const GameFlashRecordView& record);
  bool CheckTag(const GameFlashTagView& tag);
  bool CheckDepth(uint32_t depth);
  bool CheckCharacter(uint8_t kind, uint16_t id);
  bool CheckActions(const GameFlashTagView& tag);
  bool CheckNesting();

  const GameFlashRecordView& Record(uint32_t type, uint32_t i) const { return sections_[type].records[i]; }
  uint32_t Count(uint32_t type) const { return static_cast<uint32_t>(sections_[type].records.size()); }
  // The sprite record index with that character id, or -1.
  int64_t FindSprite(uint32_t character_id) const;

  const uint8_t* image_;
  size_t size_;
  GameFlashWalkFault fault_;
  Section sections_[ff::kSectionTypeCount];
  std::vector<std::pair<uint32_t, uint32_t>> sprite_ids_;  // (character id, record index), sorted
  // Sprites placed by the timeline being checked (character ids).
  std::vector<uint32_t>* placed_ = nullptr;
  uint16_t depth_count_ = 0;
  // Sprite placements by sprites: (placing, placed) sprite record indexes.
  std::vector<std::pair<uint32_t, uint32_t>> edges_;
};

bool Checker::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fault_.FailV(format, args);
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
  for (const GameFlashRecordView& r : sections_[ff::kSectionSprite].records) {
    if (!CheckTimeline(true, r)) return false;
  }
  for (const GameFlashRecordView& r : sections_[ff::kSectionMain].records) {
    if (!CheckTimeline(false, r)) return false;
  }
  return CheckNesting();
}

bool Checker::ReadSections() {
  GameFlashSectionWalker walker(image_, size_, &fault_);
  if (!walker.Start()) return false;
  for (uint32_t i = 0; i < walker.count(); ++i) {
    GameFlashSectionView view;
    if (!walker.Next(&view)) return false;
    // Sections of other types are skipped unread, as the player skips them.
    if (view.type < 1 || view.type >= ff::kSectionTypeCount) continue;
    Section& s = sections_[view.type];
    if (s.present) return Fail("a second %s section (section %u)", ff::SectionName(view.type), i);
    s.present = true;
    s.view = view;
    if (!ReadRecords(view)) return false;
  }
  return true;
}

bool Checker::ReadRecords(const GameFlashSectionView& section) {
  // Every record takes at least its header, so room for more than this is
  // never needed: a count past it fails in the walk at the record that does
  // not fit, which is read aside and never stored.
  const size_t room = std::min<size_t>(section.record_count, section.size / ff::kRecordHeaderSize);
  std::vector<GameFlashRecordView>& records = sections_[section.type].records;
  if (!KtTryResize(&records, room)) return Fail("no memory to check %zu records", room);
  GameFlashRecordWalker walker(section, &fault_);
  for (uint32_t r = 0; r < walker.count(); ++r) {
    GameFlashRecordView record;
    if (!walker.Next(&record)) return false;
    if (r >= room)
      return Fail("%s section: record %u lies past the room its bytes give", ff::SectionName(section.type), r);
    records[r] = record;
  }
  return true;
}

bool Checker::CheckSpriteIds() {
  const std::vector<GameFlashRecordView>& sprites = sections_[ff::kSectionSprite].records;
  if (!KtTryResize(&sprite_ids_, sprites.size())) return Fail("no memory to check the sprites");
  for (uint32_t i = 0; i < sprites.size(); ++i) sprite_ids_[i] = {sprites[i].id, i};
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
  const uint32_t sprites = Count(ff::kSectionSprite);
  for (const GameFlashRecordView& r : sections_[ff::kSectionPlace].records) {
    if (!GameFlashCheckPlaceRecord(r, &fault_)) return false;
    const uint16_t sprite = ReadLe16(r.body);
    if (sprite >= sprites) return Fail("place record %u names sprite %u, the file has %u", r.index, sprite, sprites);
  }
  return true;
}

bool Checker::CheckShapes() {
  const uint32_t textures = Count(ff::kSectionTexture);
  for (const GameFlashRecordView& r : sections_[ff::kSectionShape].records) {
    if (!GameFlashCheckShapeRecord(r, &fault_)) return false;
    for (uint32_t q = 0; q < r.elements; ++q) {
      const int32_t slot = int32_t(ReadLe32(r.body + q * ff::kQuadSize));
      if (slot >= 0 && static_cast<uint32_t>(slot) >= textures) {
        return Fail("shape %u, quad %u: texture slot %d, the file has %u", r.index, q, slot, textures);
      }
    }
  }
  return true;
}

bool Checker::CheckTexts() {
  const Section& s = sections_[ff::kSectionText];
  for (const GameFlashRecordView& r : s.records) {
    const char* text = nullptr;
    size_t text_size = 0;
    if (!GameFlashReadTextRecord(s.view, r, &text, &text_size, &fault_)) return false;
  }
  return true;
}

bool Checker::CheckTimeline(bool is_sprite, const GameFlashRecordView& record) {
  fault_.At(is_sprite ? "sprite" : "main timeline", record.index);
  depth_count_ = record.depths;
  GameFlashFrameWalker frames(record, &fault_);
  if (frames.count() == 0) return Fail("no frames, not even its end frame");
  std::vector<uint32_t> placed;
  placed_ = &placed;
  for (uint32_t f = 0; f < frames.count(); ++f) {
    GameFlashFrameView frame;
    if (!frames.Next(&frame)) return false;
    if (f + 1 == frames.count() && frame.tag_block_size != 0) {
      return Fail("the last frame is not an end frame (empty tag block)");
    }
    GameFlashTagWalker tags(frame, &fault_);
    for (uint32_t t = 0; t < tags.count(); ++t) {
      GameFlashTagView tag;
      if (!tags.Next(&tag) || !CheckTag(tag)) return false;
    }
  }
  fault_.Nowhere();
  placed_ = nullptr;
  // Remember which sprites this timeline places, for the nesting check.
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  if (is_sprite) {
    for (uint32_t id : placed) edges_.push_back({record.index, static_cast<uint32_t>(FindSprite(id))});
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

bool Checker::CheckTag(const GameFlashTagView& tag) {
  switch (tag.code) {
    case ff::kTagPlaceObject:
    case ff::kTagPlaceObject2: {
      GameFlashPlaceView place;
      if (!GameFlashReadPlace(tag, &place, &fault_) || !CheckDepth(place.depth)) return false;
      if (place.has_character && !CheckCharacter(place.kind, place.character)) return false;
      if (place.has_clip_depth && place.clip_depth > depth_count_) {
        return Fail("clip depth %u, the timeline has depths 1 to %u", place.clip_depth, depth_count_);
      }
      return true;
    }
    case ff::kTagRemoveObject:
      if (tag.length < 3) return Fail("RemoveObject of %u bytes, shorter than 3", tag.length);
      if (!CheckDepth(ReadLe16(tag.body))) return false;
      if (tag.body[2] < ff::kKindShape || tag.body[2] > ff::kKindSprite) {
        return Fail("kind %u (3 shape, 4 text, 5 sprite)", tag.body[2]);
      }
      return true;
    case ff::kTagRemoveObject2:
      if (tag.length < 2) return Fail("RemoveObject2 of %u bytes, shorter than 2", tag.length);
      return CheckDepth(ReadLe16(tag.body));
    case ff::kTagDoAction:
    case ff::kTagDoInitAction:
      return CheckActions(tag);
    default:
      return true;  // not acted on
  }
}

bool Checker::CheckActions(const GameFlashTagView& tag) {
  GameFlashActionWalker actions(tag.body, tag.length, &fault_);
  GameFlashActionView action;
  while (!actions.ended()) {
    if (!actions.Next(&action)) return false;
  }
  return true;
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
  uint64_t slots = Record(ff::kSectionMain, 0).depths;
  for (const GameFlashRecordView& place : sections_[ff::kSectionPlace].records) {
    slots += Record(ff::kSectionSprite, ReadLe16(place.body)).depths;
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
