// Reads arbitrary bytes as a save-slot file ("SAVE-DATAnn.dat": the slot
// header, then the save image) with the load checks a read of a slot runs.
// A file is refused with one line, or it is exactly one header and one image
// whose checks pass; then a header made again from that image (as a save
// writes it) holds texts that end inside their fields and the image's
// numbers. Seeds: "q7tool save new" and files cut from it and changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "fuzz_check.h"

namespace {

template <size_t N>
bool Ends(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string reason;
  if (!CheckSaveFile(size == 0 ? nullptr : data, size, &reason)) {
    Check(!reason.empty() && reason.find('\n') == std::string::npos);
    return 0;
  }
  Check(size == kSaveFileSize);
  auto image = std::make_unique<SaveImage>();
  std::memcpy(image.get(), data + kSaveSlotHeaderSize, sizeof(SaveImage));
  auto rebuilt = std::make_unique<SaveSlotHeader>();
  BuildSlotHeader(*image, GetSlotHeaderTexts(*image), rebuilt.get());
  Check(Ends(rebuilt->title) && Ends(rebuilt->location) && Ends(rebuilt->summary) && Ends(rebuilt->footer));
  Check(rebuilt->chapter == image->chapter && rebuilt->save_point == image->save_point);
  return 0;
}
