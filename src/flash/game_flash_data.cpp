#include "flash/game_flash_data.h"

#include <new>

#include "formats/game_flash_format.h"
#include "flash/game_flash_tag.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"


GameFlashData::GameFlashData(const uint8_t* record) : record_(record), body_(record + flash_format::kRecordHeaderSize) {}

uint32_t GameFlashData::GetCharacterId() const { return ReadLe32(record_); }
uint32_t GameFlashData::GetBodySize() const { return ReadLe32(record_ + 4); }
uint16_t GameFlashData::GetElementCount() const { return ReadLe16(record_ + 10); }
uint16_t GameFlashData::GetDepthCount() const { return ReadLe16(record_ + 12); }

bool GameFlashPlaceData::Build() {
  sprite_index_ = ReadLe16(body_);
  return true;
}

GameFlashShapeData::~GameFlashShapeData() { delete[] quads_; }

bool GameFlashShapeData::Build() {
  const uint32_t count = GetElementCount();
  if (count == 0) return true;
  quads_ = new (std::nothrow) const uint8_t*[count];
  if (quads_ == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i) quads_[i] = body_ + flash_format::kQuadSize * i;
  quad_count_ = count;
  return true;
}

GameFlashQuad GameFlashShapeData::GetQuad(uint32_t i) const {
  const uint8_t* q = quads_[i];
  return GameFlashQuad{int32_t(ReadLe32(q)), ReadLe32(q + 4), int32_t(ReadLe32(q + 8)), int32_t(ReadLe32(q + 12)), int32_t(ReadLe32(q + 16)), int32_t(ReadLe32(q + 20))};
}

bool GameFlashTextData::Build() {
  text_record_ = body_;
  return true;
}

uint64_t GameFlashTextData::GetInitialTextOffset() const { return ReadLe64(text_record_ + 32); }
uint32_t GameFlashTextData::GetColor() const { return ReadLe32(text_record_); }
int32_t GameFlashTextData::GetLeft() const { return int32_t(ReadLe32(text_record_ + 4)); }
int32_t GameFlashTextData::GetTop() const { return int32_t(ReadLe32(text_record_ + 8)); }
int32_t GameFlashTextData::GetWidth() const { return int32_t(ReadLe32(text_record_ + 12)); }
int32_t GameFlashTextData::GetHeight() const { return int32_t(ReadLe32(text_record_ + 16)); }
uint8_t GameFlashTextData::GetAlignment() const { return text_record_[20]; }
uint16_t GameFlashTextData::GetFontHeightTwips() const { return ReadLe16(text_record_ + 22); }
uint16_t GameFlashTextData::GetLineSpacingRaw() const { return ReadLe16(text_record_ + 30); }

uint32_t GameFlashFrame::GetTagBlockSize() const { return ReadLe32(record); }

namespace {

// Frees what one frame entry allocated.
void FreeFrame(GameFlashFrame* f) {
  delete[] f->place_objects;
  delete[] f->place_objects2;
  delete[] f->remove_objects;
  delete[] f->remove_objects2;
  delete[] f->do_actions;
  delete[] f->do_init_actions;
  delete[] f->tag_list;
  *f = GameFlashFrame{};
}

template <typename T>
bool AllocateTags(T** array, uint32_t count) {
  if (count == 0) return true;
  *array = new (std::nothrow) T[count];
  return *array != nullptr;
}

// Builds the tag list and tag arrays of a frame with tags: one pass counting
// the handled codes, one pass handing out the objects in tag order.
bool BuildTags(GameFlashFrame* f) {
  f->tag_list = new (std::nothrow) GameFlashTagData*[f->tag_count]();
  if (f->tag_list == nullptr) return false;
  uint32_t counts[6] = {};
  const uint8_t* tag = f->first_tag;
  for (uint32_t i = 0; i < f->tag_count; ++i) {
    switch (ReadLe16(tag)) {
      case flash_format::kTagPlaceObject: ++counts[0]; break;
      case flash_format::kTagPlaceObject2: ++counts[1]; break;
      case flash_format::kTagRemoveObject: ++counts[2]; break;
      case flash_format::kTagRemoveObject2: ++counts[3]; break;
      case flash_format::kTagDoAction: ++counts[4]; break;
      case flash_format::kTagDoInitAction: ++counts[5]; break;
      default: break;
    }
    tag += flash_format::kTagHeaderSize + ReadLe16(tag + 2);
  }
  if (!AllocateTags(&f->place_objects, counts[0]) || !AllocateTags(&f->place_objects2, counts[1]) ||
      !AllocateTags(&f->remove_objects, counts[2]) || !AllocateTags(&f->remove_objects2, counts[3]) ||
      !AllocateTags(&f->do_actions, counts[4]) || !AllocateTags(&f->do_init_actions, counts[5])) {
    return false;
  }
  uint32_t used[6] = {};
  tag = f->first_tag;
  for (uint32_t i = 0; i < f->tag_count; ++i) {
    GameFlashTagData* object = nullptr;
    switch (ReadLe16(tag)) {
      case flash_format::kTagPlaceObject: object = &f->place_objects[used[0]++]; break;
      case flash_format::kTagPlaceObject2: object = &f->place_objects2[used[1]++]; break;
      case flash_format::kTagRemoveObject: object = &f->remove_objects[used[2]++]; break;
      case flash_format::kTagRemoveObject2: object = &f->remove_objects2[used[3]++]; break;
      case flash_format::kTagDoAction: object = &f->do_actions[used[4]++]; break;
      case flash_format::kTagDoInitAction: object = &f->do_init_actions[used[5]++]; break;
      default: break;
    }
    if (object != nullptr) object->Attach(tag);
    f->tag_list[i] = object;
    tag += flash_format::kTagHeaderSize + ReadLe16(tag + 2);
  }
  return true;
}

}  // namespace

GameFlashTimelineData::~GameFlashTimelineData() {
  for (uint32_t i = 0; i < frame_count_; ++i) FreeFrame(&frames_[i]);
  delete[] frames_;
}

bool GameFlashTimelineData::Build() {
  const uint32_t count = GetElementCount();
  if (count == 0) return true;
  frames_ = new (std::nothrow) GameFlashFrame[count];
  if (frames_ == nullptr) return false;
  frame_count_ = count;
  const uint8_t* frame = body_;
  for (uint32_t n = 0; n < count; ++n) {
    GameFlashFrame& f = frames_[n];
    f.record = frame;
    const char* label = reinterpret_cast<const char*>(frame + flash_format::kFrameFixedSize);
    if (label[0] != '\0') {
      f.label = label;
      f.label_hash = KtStringHash(label);
    }
    const uint16_t header_size = ReadLe16(frame + 4);
    f.first_tag = frame + header_size;
    f.tag_count = ReadLe16(frame + 6);
    if (f.tag_count != 0 && !BuildTags(&f)) return false;
    frame += header_size + ReadLe32(frame);
  }
  return true;
}

int32_t GameFlashTimelineData::FindFrameByLabelHash(uint32_t hash) const {
  for (uint32_t n = 0; n < frame_count_; ++n) {
    if (frames_[n].label != nullptr && frames_[n].label_hash == hash) return static_cast<int32_t>(n);
  }
  return -1;
}

int32_t GameFlashTimelineData::FindFrameByLabel(const char* name) const {
  if (name == nullptr) return -1;
  return FindFrameByLabelHash(KtStringHash(name));
}
