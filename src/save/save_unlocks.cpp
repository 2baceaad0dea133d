#include "save/save_unlocks.h"

#include "save/save_access.h"
#include "tables/chapter_tables.h"
#include "tables/handbook_tables.h"

using save_access::Live;

namespace {

template <typename Table>
int32_t Test(const char* label, uint32_t* (*bits)(SaveImage*), uint32_t count) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? save_access::SaveNoOf<Table>(label, count) : -1;
  return n >= 0 && save_access::TestBit(bits(image), static_cast<uint32_t>(n)) ? 1 : 0;
}

template <typename Table>
void Put(const char* label, uint32_t* (*bits)(SaveImage*), uint32_t count, int32_t flag) {
  SaveImage* image = Live();
  const int32_t n = image != nullptr ? save_access::SaveNoOf<Table>(label, count) : -1;
  if (n >= 0) save_access::PutBit(bits(image), static_cast<uint32_t>(n), flag);
}

uint32_t* HandbookOpen(SaveImage* image) { return image->handbook_open_bits; }
uint32_t* HandbookNew(SaveImage* image) { return image->handbook_new_bits; }
uint32_t* ModeOpen(SaveImage* image) { return &image->mode_open_bits; }
uint32_t* ModeChapterOpen(SaveImage* image) { return &image->mode_chapter_open_bits; }

constexpr uint32_t kHandbookOpenBits = 128;
constexpr uint32_t kHandbookNewBits = 4096;
constexpr uint32_t kModeBits = 32;

}  // namespace

void SaveUnlocks::SetHandbookOpen(const char* label, int32_t flag) {
  Put<TechouTable>(label, HandbookOpen, kHandbookOpenBits, flag);
}
int32_t SaveUnlocks::IsHandbookOpen(const char* label) {
  return Test<TechouTable>(label, HandbookOpen, kHandbookOpenBits);
}
int32_t SaveUnlocks::IsHandbookNew(const char* label) {
  return Test<TechouTable>(label, HandbookNew, kHandbookNewBits);
}
void SaveUnlocks::ClearHandbookNew(const char* label) { Put<TechouTable>(label, HandbookNew, kHandbookNewBits, 0); }
void SaveUnlocks::SetModeOpen(const char* label, int32_t flag) { Put<ModeTable>(label, ModeOpen, kModeBits, flag); }
int32_t SaveUnlocks::IsModeOpen(const char* label) { return Test<ModeTable>(label, ModeOpen, kModeBits); }

void SaveUnlocks::OpenAllModes() {
  SaveImage* image = Live();
  if (image == nullptr) return;
  save_access::ForEachSaveNo<ModeTable>(kModeBits,
                                        [image](uint32_t n) { save_access::SetBit(&image->mode_open_bits, n); });
}

void SaveUnlocks::SetModeChapterOpen(const char* label, int32_t flag) {
  Put<ModeChapterTable>(label, ModeChapterOpen, kModeBits, flag);
}
int32_t SaveUnlocks::IsModeChapterOpen(const char* label) {
  return Test<ModeChapterTable>(label, ModeChapterOpen, kModeBits);
}
