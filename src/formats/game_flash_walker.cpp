#include "formats/game_flash_walker.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formats/game_flash_format.h"
#include "kernel/byte_order.h"

namespace ff = flash_format;

GameFlashWalkFault::GameFlashWalkFault(char* reason, size_t reason_size) : reason_(reason), reason_size_(reason_size) {
  if (reason_size_ > 0) reason_[0] = '\0';
}

void GameFlashWalkFault::At(const char* kind, uint32_t index) {
  kind_ = kind;
  index_ = index;
  frame_ = -1;
  tag_ = -1;
}

void GameFlashWalkFault::AtFrame(uint32_t frame) {
  frame_ = frame;
  tag_ = -1;
}

void GameFlashWalkFault::AtTag(uint32_t tag) { tag_ = tag; }

bool GameFlashWalkFault::Fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FailV(format, args);
  va_end(args);
  return false;
}

bool GameFlashWalkFault::FailV(const char* format, va_list args) {
  if (reason_size_ == 0) return false;
  int prefix = 0;
  if (kind_ != nullptr) {
    const unsigned frame = static_cast<unsigned>(frame_), tag = static_cast<unsigned>(tag_);
    if (frame_ < 0) {
      prefix = std::snprintf(reason_, reason_size_, "%s %u: ", kind_, index_);
    } else if (tag_ < 0) {
      prefix = std::snprintf(reason_, reason_size_, "%s %u, frame %u: ", kind_, index_, frame);
    } else {
      prefix = std::snprintf(reason_, reason_size_, "%s %u, frame %u, tag %u: ", kind_, index_, frame, tag);
    }
  }
  const size_t at = prefix < 0 ? 0 : std::min(static_cast<size_t>(prefix), reason_size_ - 1);
  std::vsnprintf(reason_ + at, reason_size_ - at, format, args);
  return false;
}

bool GameFlashSectionWalker::Start() {
  if (size_ < ff::kFileHeaderSize) return fault_->Fail("%zu bytes, shorter than the 16-byte file header", size_);
  count_ = ReadLe32(data_ + 12);
  at_ = ff::kFileHeaderSize;
  return true;
}

bool GameFlashSectionWalker::Next(GameFlashSectionView* out) {
  const uint32_t i = next_;
  if (size_ - at_ < ff::kSectionHeaderSize) {
    return fault_->Fail("section %u of %u: its header lies past the end of the file", i, count_);
  }
  const uint8_t* header = here();
  const uint32_t type = ReadLe32(header);
  const uint32_t body_size = ReadLe32(header + 4);
  if (body_size > size_ - at_ - ff::kSectionHeaderSize) {
    return fault_->Fail("section %u (type %u): its size %u runs past the end of the file", i, type, body_size);
  }
  *out = GameFlashSectionView{i, type, ReadLe32(header + 8), ReadLe32(header + 12), header + ff::kSectionHeaderSize,
                              body_size};
  return Step(ff::kSectionHeaderSize + body_size);
}

bool GameFlashRecordWalker::Next(GameFlashRecordView* out) {
  const uint32_t r = next_;
  // "place section", or "section 7 (type 99)" for types the player skips.
  char name[48];
  const auto label = [&] {
    const char* known = ff::SectionName(section_.type);
    if (known != nullptr) {
      std::snprintf(name, sizeof name, "%s section", known);
    } else {
      std::snprintf(name, sizeof name, "section %u (type %u)", section_.index, section_.type);
    }
    return name;
  };
  if (size_ - at_ < ff::kRecordHeaderSize) {
    return fault_->Fail("%s: record %u of %u: its header lies past the end of the section", label(), r,
                        section_.record_count);
  }
  const uint8_t* header = here();
  const uint32_t body_size = ReadLe32(header + 4);
  if (body_size > size_ - at_ - ff::kRecordHeaderSize) {
    return fault_->Fail("%s: record %u: its size %u runs past the end of the section", label(), r, body_size);
  }
  *out = GameFlashRecordView{r,
                             ReadLe32(header),
                             ReadLe16(header + 8),
                             ReadLe16(header + 10),
                             ReadLe16(header + 12),
                             ReadLe16(header + 14),
                             header,
                             header + ff::kRecordHeaderSize,
                             body_size};
  return Step(ff::kRecordHeaderSize + body_size);
}

bool GameFlashFrameWalker::Next(GameFlashFrameView* out) {
  const uint32_t f = next_;
  fault_->AtFrame(f);
  if (size_ - at_ < ff::kFrameFixedSize) return fault_->Fail("its header lies past the end of the timeline");
  const uint8_t* frame = here();
  const uint32_t tag_block = ReadLe32(frame);
  const uint16_t header_size = ReadLe16(frame + 4);
  if (header_size <= ff::kFrameFixedSize) return fault_->Fail("header size %u leaves no room for its label", header_size);
  if (header_size > size_ - at_) return fault_->Fail("header size %u runs past the end of the timeline", header_size);
  const uint8_t* label = frame + ff::kFrameFixedSize;
  const void* zero = std::memchr(label, 0, header_size - ff::kFrameFixedSize);
  if (zero == nullptr) return fault_->Fail("its label is not terminated within its header");
  if (tag_block > size_ - at_ - header_size) {
    return fault_->Fail("its tag block of %u bytes runs past the end of the timeline", tag_block);
  }
  *out = GameFlashFrameView{f,
                            frame,
                            header_size,
                            ReadLe16(frame + 6),
                            reinterpret_cast<const char*>(label),
                            static_cast<size_t>(static_cast<const uint8_t*>(zero) - label),
                            frame + header_size,
                            tag_block};
  return Step(header_size + size_t(tag_block));
}

bool GameFlashTagWalker::Next(GameFlashTagView* out) {
  const uint32_t t = next_;
  fault_->AtTag(t);
  if (size_ - at_ < ff::kTagHeaderSize) return fault_->Fail("its header lies past the end of the frame's tag block");
  const uint8_t* tag = here();
  const uint16_t length = ReadLe16(tag + 2);
  if (length > size_ - at_ - ff::kTagHeaderSize) return fault_->Fail("its length %u runs past the frame's tag block", length);
  *out = GameFlashTagView{t, ReadLe16(tag), length, tag + ff::kTagHeaderSize};
  return Step(ff::kTagHeaderSize + length);
}

GameFlashActionWalker::GameFlashActionWalker(const uint8_t* body, uint32_t length, GameFlashWalkFault* fault)
    : body_(body), length_(length), fault_(fault) {}

bool GameFlashActionWalker::Next(GameFlashActionView* out) {
  const uint32_t a = next_;
  if (ended_ || length_ - at_ < ff::kActionHeaderSize) return fault_->Fail("its action list has no end record");
  const uint8_t code = body_[at_];
  const uint16_t data_length = ReadLe16(body_ + at_ + 2);
  const uint8_t* data = body_ + at_ + ff::kActionHeaderSize;
  if (data_length > length_ - at_ - ff::kActionHeaderSize) {
    return fault_->Fail("action %u (0x%02X): its %u bytes of data run past the tag", a, code, data_length);
  }
  switch (code) {
    case ff::kActionEnd:
      ended_ = true;
      break;
    case ff::kActionGotoFrame:
      if (data_length < 2) return fault_->Fail("action %u: GotoFrame without its frame number", a);
      break;
    case ff::kActionGetUrl: {
      const void* end = std::memchr(data, 0, data_length);
      const size_t first = end != nullptr ? static_cast<const uint8_t*>(end) - data + 1 : data_length;
      if (end == nullptr || std::memchr(data + first, 0, data_length - first) == nullptr) {
        return fault_->Fail("action %u: GetURL without two terminated strings", a);
      }
      break;
    }
    case ff::kActionSetTarget:
    case ff::kActionGotoLabel:
      if (std::memchr(data, 0, data_length) == nullptr) {
        return fault_->Fail("action %u (0x%02X): its name is not terminated", a, code);
      }
      break;
    default:
      break;  // skipped by its length
  }
  *out = GameFlashActionView{a, code, body_[at_ + 1], data_length, data};
  at_ += ff::kActionHeaderSize + data_length;
  ++next_;
  return true;
}

bool GameFlashReadPlace(const GameFlashTagView& tag, GameFlashPlaceView* out, GameFlashWalkFault* fault) {
  const uint8_t* body = tag.body;
  const size_t length = tag.length;
  const bool first = tag.code == ff::kTagPlaceObject;
  GameFlashPlaceView place;
  if (first && length < 6) return fault->Fail("PlaceObject of %zu bytes, shorter than 6", length);
  if (!first && length < 3) return fault->Fail("PlaceObject2 of %zu bytes, shorter than 3", length);
  place.flags = body[0];
  place.depth = ReadLe16(body + 1);
  size_t at = 3;
  place.has_character = first || (place.flags & ff::kPlaceHasCharacter) != 0;
  if (place.has_character) {
    if (length - at < 3) return fault->Fail("its kind and character id run past the tag");
    place.kind = body[at];
    place.character = ReadLe16(body + at + 1);
    at += 3;
  }
  if (place.flags & ff::kPlaceHasMatrix) {
    const size_t used = GameFlashDecodeMatrix(body + at, length - at, nullptr);
    if (used == 0) return fault->Fail("its matrix runs past the tag");
    place.matrix = body + at;
    place.matrix_size = used;
    at += used;
  }
  if (place.flags & ff::kPlaceHasColorTransform) {
    const size_t used = GameFlashDecodeColorTransform(body + at, length - at, nullptr);
    if (used == 0) return fault->Fail("its colour transform runs past the tag");
    place.color = body + at;
    place.color_size = used;
    at += used;
  }
  if (!first) {
    if (place.flags & ff::kPlaceHasClipDepth) {
      if (length - at < 2) return fault->Fail("its clip depth runs past the tag");
      place.has_clip_depth = true;
      place.clip_depth = ReadLe16(body + at);
      at += 2;
    }
    if (place.flags & ff::kPlaceHasName) {
      const void* zero = std::memchr(body + at, 0, length - at);
      if (zero == nullptr) return fault->Fail("its instance name is not terminated within the tag");
      place.name = reinterpret_cast<const char*>(body + at);
      place.name_size = static_cast<size_t>(static_cast<const uint8_t*>(zero) - (body + at));
      at += place.name_size + 1;
    }
  }
  place.used = at;
  *out = place;
  return true;
}

bool GameFlashCheckPlaceRecord(const GameFlashRecordView& record, GameFlashWalkFault* fault) {
  if (record.body_size < 2) return fault->Fail("place record %u: its body holds no sprite index", record.index);
  return true;
}

bool GameFlashCheckShapeRecord(const GameFlashRecordView& record, GameFlashWalkFault* fault) {
  const uint32_t quads = record.elements;
  if (static_cast<uint64_t>(quads) * ff::kQuadSize > record.body_size) {
    return fault->Fail("shape %u: %u quads need %zu bytes, its body has %u", record.index, quads, quads * ff::kQuadSize,
                       record.body_size);
  }
  return true;
}

bool GameFlashReadTextRecord(const GameFlashSectionView& section, const GameFlashRecordView& record,
                             const char** text, size_t* text_size, GameFlashWalkFault* fault) {
  if (record.body_size < ff::kTextRecordMinSize) {
    return fault->Fail("text %u: its body of %u bytes is shorter than 40", record.index, record.body_size);
  }
  const uint64_t offset = ReadLe64(record.body + 32);
  if (offset >= section.size) {
    return fault->Fail("text %u: its initial text at %llu lies outside the text section (%zu bytes)", record.index,
                       static_cast<unsigned long long>(offset), section.size);
  }
  const uint8_t* start = section.body + offset;
  const void* zero = std::memchr(start, 0, section.size - offset);
  if (zero == nullptr) return fault->Fail("text %u: its initial text runs past the end of the text section", record.index);
  *text = reinterpret_cast<const char*>(start);
  *text_size = static_cast<size_t>(static_cast<const uint8_t*>(zero) - start);
  return true;
}
