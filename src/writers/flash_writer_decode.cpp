// Reads a flash file back into its description (flash_writer.h) through the
// game's walker (formats/game_flash_walker.h), which checks every size, count
// and offset. On top of it this accounts for every byte, since the description
// must write the same file again: bytes the player skips after records,
// frames or tags are kept, and a section of a type it does not read is kept
// whole, its body unread. Tags are decoded into their forms and encoded
// again; a tag whose bytes the form would not reproduce (a matrix with wider
// fields than needed, bytes after an action list) is kept as bytes.
#include <algorithm>
#include <cstring>

#include "formats/game_flash_walker.h"
#include "kernel/byte_order.h"
#include "writers/flash_writer.h"

namespace ff = flash_format;

namespace {

using Bytes = std::vector<uint8_t>;

bool DecodeActions(const GameFlashTagView& tag, std::vector<FlashAction>* out) {
  GameFlashWalkFault quiet(nullptr, 0);  // a list that does not walk stays bytes
  GameFlashActionWalker walker(tag.body, tag.length, &quiet);
  while (true) {
    GameFlashActionView view;
    if (!walker.Next(&view)) return false;
    if (view.code == ff::kActionEnd) return true;
    FlashAction action;
    action.code = view.code;
    action.unused = view.unused;
    const char* text = reinterpret_cast<const char*>(view.data);
    switch (view.code) {
      case ff::kActionGotoFrame:
        action.frame = ReadLe16(view.data);
        break;
      case ff::kActionGetUrl:
        action.text = text;
        action.target = text + action.text.size() + 1;
        break;
      case ff::kActionSetTarget:
      case ff::kActionGotoLabel:
        action.text = text;
        break;
      default:
        action.data.assign(view.data, view.data + view.length);
        break;
    }
    out->push_back(std::move(action));
  }
}

bool DecodePlace(const GameFlashTagView& view, FlashTag* tag) {
  GameFlashWalkFault quiet(nullptr, 0);
  GameFlashPlaceView place;
  if (!GameFlashReadPlace(view, &place, &quiet)) return false;
  const bool first = view.code == ff::kTagPlaceObject;
  tag->depth = place.depth;
  tag->has_character = place.has_character;
  tag->extra_flags = uint8_t(place.flags & (first ? ~(ff::kPlaceHasMatrix | ff::kPlaceHasColorTransform)
                                                  : (ff::kPlaceMove | 0x10 | 0x80)));
  if (place.has_character) {
    tag->kind = place.kind;
    tag->character = place.character;
  }
  if (place.matrix != nullptr) {
    FlashMatrix matrix;
    if (FlashDecodeMatrix(place.matrix, place.matrix_size, &matrix) != place.matrix_size) return false;
    tag->matrix = matrix;
  }
  if (place.color != nullptr) {
    FlashColorTransform color;
    if (FlashDecodeColorTransform(place.color, place.color_size, &color) != place.color_size) return false;
    tag->color = color;
  }
  if (place.has_clip_depth) tag->clip_depth = place.clip_depth;
  if (place.name != nullptr) tag->name = std::string(place.name, place.name_size);
  return true;
}

FlashTag DecodeTag(const GameFlashTagView& view) {
  FlashTag tag;
  tag.code = view.code;
  const uint8_t* p = view.body;
  bool decoded = false;
  switch (view.code) {
    case ff::kTagPlaceObject:
    case ff::kTagPlaceObject2:
      decoded = DecodePlace(view, &tag);
      break;
    case ff::kTagRemoveObject:
      if (view.length >= 3) {
        tag.has_character = true;
        tag.depth = ReadLe16(p);
        tag.kind = p[2];
        decoded = true;
      }
      break;
    case ff::kTagRemoveObject2:
      if (view.length >= 2) {
        tag.depth = ReadLe16(p);
        decoded = true;
      }
      break;
    case ff::kTagDoAction:
    case ff::kTagDoInitAction:
      decoded = DecodeActions(view, &tag.actions);
      break;
    default:
      break;
  }
  if (decoded) {
    Bytes again;
    std::string ignored;
    if (FlashEncodeTagBody(tag, &again, &ignored) && again.size() == view.length &&
        std::equal(again.begin(), again.end(), p)) {
      return tag;
    }
  }
  FlashTag raw;
  raw.code = view.code;
  raw.raw = true;
  raw.body.assign(p, p + view.length);
  return raw;
}

// The description's fields of a record header (a timeline keeps its element and depth counts elsewhere).
FlashRecordHeader Header(const GameFlashRecordView& record) {
  FlashRecordHeader h;
  h.id = record.id;
  h.unused8 = record.unused8;
  h.unused14 = record.unused14;
  h.count = record.elements;
  h.depths = record.depths;
  return h;
}

bool DecodeTimeline(const char* kind, const GameFlashRecordView& record, GameFlashWalkFault* fault,
                    FlashTimeline* timeline) {
  fault->At(kind, record.index);
  timeline->header = Header(record);
  timeline->header.count = 0;
  timeline->header.depths = 0;
  timeline->depths = record.depths;
  timeline->end_frame = false;
  GameFlashFrameWalker frames(record, fault);
  for (uint32_t f = 0; f < frames.count(); ++f) {
    GameFlashFrameView view;
    if (!frames.Next(&view)) return false;
    const std::string label(view.label, view.label_size);
    const uint8_t* const padStart = view.header + 8 + label.size() + 1;
    const uint8_t* const padEnd = view.header + view.header_size;
    std::vector<uint8_t> padding;
    if (std::any_of(padStart, padEnd, [](uint8_t b) { return b != 0; })) padding.assign(padStart, padEnd);
    const uint16_t defaultHeader = uint16_t((8 + label.size() + 1 + 3) & ~size_t(3));
    const uint16_t storedHeader = view.header_size == defaultHeader ? 0 : view.header_size;
    if (view.tag_block_size == 0) {
      if (view.tag_count != 0) return fault->Fail("an empty tag block with a tag count of %u", view.tag_count);
      if (f + 1 != frames.count()) {
        FlashFrame frame;
        frame.label = label;
        frame.header_size = storedHeader;
        frame.padding = std::move(padding);
        frame.show = false;
        frame.empty = true;
        timeline->frames.push_back(std::move(frame));
        continue;
      }
      timeline->end_frame = true;
      timeline->end_label = label;
      timeline->end_header_size = storedHeader;
      timeline->end_padding = std::move(padding);
      break;
    }
    FlashFrame frame;
    frame.label = label;
    frame.header_size = storedHeader;
    frame.padding = std::move(padding);
    frame.show = false;
    GameFlashTagWalker tags(view, fault);
    for (uint32_t t = 0; t < tags.count(); ++t) {
      GameFlashTagView tag;
      if (!tags.Next(&tag)) return false;
      frame.tags.push_back(DecodeTag(tag));
    }
    frame.after.assign(view.tags + view.tag_block_size - tags.trailing(), view.tags + view.tag_block_size);
    if (!frame.tags.empty() && frame.tags.back().code == ff::kTagShowFrame && frame.tags.back().body.empty()) {
      frame.tags.pop_back();
      frame.show = true;
    }
    timeline->frames.push_back(std::move(frame));
  }
  timeline->after.assign(record.body + record.body_size - frames.trailing(), record.body + record.body_size);
  fault->Nowhere();
  return true;
}

bool DecodeText(const GameFlashSectionView& section, const GameFlashRecordView& record, GameFlashWalkFault* fault,
                FlashTextField* text) {
  const char* initial = nullptr;
  size_t initialSize = 0;
  if (!GameFlashReadTextRecord(section, record, &initial, &initialSize, fault)) return false;
  const uint8_t* body = record.body;
  text->header = Header(record);
  text->color = ReadLe32(body);
  text->left = int32_t(ReadLe32(body + 4));
  text->top = int32_t(ReadLe32(body + 8));
  text->width = int32_t(ReadLe32(body + 12));
  text->height = int32_t(ReadLe32(body + 16));
  text->align = body[20];
  text->unused21 = body[21];
  text->font_height = ReadLe16(body + 22);
  std::copy(body + 24, body + 30, text->unused24.begin());
  text->line_spacing = ReadLe16(body + 30);
  text->text.assign(initial, initialSize);
  const uint64_t offset = ReadLe64(body + 32);
  const bool behind = offset == uint64_t(body + 40 - section.body) && record.body_size == 40 + initialSize + 1;
  if (!behind) {
    text->text_offset = offset;
    text->tail.assign(body + 40, body + record.body_size);
  }
  return true;
}

bool DecodeRecord(const GameFlashSectionView& section, const GameFlashRecordView& record, GameFlashWalkFault* fault,
                  FlashMovie* movie) {
  const uint8_t* body = record.body;
  const uint8_t* bodyEnd = body + record.body_size;
  switch (section.type) {
    case ff::kSectionPlace: {
      if (!GameFlashCheckPlaceRecord(record, fault)) return false;
      movie->instances.push_back({Header(record), ReadLe16(body), Bytes(body + 2, bodyEnd)});
      return true;
    }
    case ff::kSectionTexture:
      movie->textures.push_back({Header(record), "", Bytes(body, bodyEnd)});
      return true;
    case ff::kSectionShape: {
      if (!GameFlashCheckShapeRecord(record, fault)) return false;
      FlashShape shape;
      shape.header = Header(record);
      shape.header.count = 0;
      for (uint32_t q = 0; q < record.elements; ++q) {
        const uint8_t* quad = body + ff::kQuadSize * q;
        shape.quads.push_back({int32_t(ReadLe32(quad)), ReadLe32(quad + 4), int32_t(ReadLe32(quad + 8)),
                               int32_t(ReadLe32(quad + 12)), int32_t(ReadLe32(quad + 16)), int32_t(ReadLe32(quad + 20))});
      }
      shape.tail.assign(body + ff::kQuadSize * size_t(record.elements), bodyEnd);
      movie->shapes.push_back(std::move(shape));
      return true;
    }
    case ff::kSectionText: {
      FlashTextField text;
      if (!DecodeText(section, record, fault, &text)) return false;
      movie->texts.push_back(std::move(text));
      return true;
    }
    case ff::kSectionSprite:
    case ff::kSectionMain: {
      const bool sprite = section.type == ff::kSectionSprite;
      FlashTimeline timeline;
      if (!DecodeTimeline(sprite ? "sprite" : "main timeline", record, fault, &timeline)) return false;
      (sprite ? movie->sprites : movie->mains).push_back(std::move(timeline));
      return true;
    }
    default:
      return fault->Fail("section %u (type %u): not a type whose records are read", section.index, section.type);
  }
}

}  // namespace

bool FlashRead(const uint8_t* image, size_t size, FlashMovie* out, std::string* error) {
  char reason[256];
  GameFlashWalkFault fault(reason, sizeof reason);
  const auto fail = [&] {
    *error = reason;
    return false;
  };
  GameFlashSectionWalker sections(image, size, &fault);
  if (!sections.Start()) return fail();
  // The description keeps "no section list" for the writer's six sections.
  if (sections.count() == 0) {
    *error = "a file without sections";
    return false;
  }
  FlashMovie movie;
  std::copy(image, image + 12, movie.header.begin());
  for (uint32_t s = 0; s < sections.count(); ++s) {
    GameFlashSectionView view;
    if (!sections.Next(&view)) return fail();
    for (const FlashSection& earlier : movie.sections) {
      // The game refuses a second section of a type it reads (it skips the others).
      if (earlier.type == view.type && view.type >= ff::kSectionPlace && view.type <= ff::kSectionMain) {
        fault.Fail("section %u (type %u): a second section of that type", s, view.type);
        return fail();
      }
    }
    FlashSection section{view.type, view.unused, {}, {}, {}, {}};
    if (view.type < ff::kSectionPlace || view.type > ff::kSectionMain) {
      // The player skips a section of another type by its size, its body
      // unread: it is kept as its record count and its bytes.
      if (view.record_count != 0) section.count = view.record_count;
      section.pool.assign(view.body, view.body + view.size);
      movie.sections.push_back(std::move(section));
      continue;
    }
    GameFlashRecordWalker records(view, &fault);
    for (uint32_t r = 0; r < records.count(); ++r) {
      GameFlashRecordView record;
      if (!records.Next(&record) || !DecodeRecord(view, record, &fault, &movie)) return fail();
    }
    // Texts pooled after the last record (or any other bytes there) stay as they are.
    section.pool.assign(view.body + view.size - records.trailing(), view.body + view.size);
    movie.sections.push_back(std::move(section));
  }
  movie.trailing.assign(image + size - sections.trailing(), image + size);
  // The writer's default order needs no section list.
  bool standard = movie.sections.size() == 6;
  for (size_t i = 0; standard && i < 6; ++i)
    standard = movie.sections[i].type == i + 1 && movie.sections[i].unused == 0 && movie.sections[i].pool.empty();
  if (standard) movie.sections.clear();
  *out = std::move(movie);
  return true;
}
