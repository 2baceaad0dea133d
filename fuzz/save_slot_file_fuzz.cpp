// Reads arbitrary bytes as a save-slot file ("SAVE-DATAnn.dat": the slot
// header, then the save image) with the load checks a read of a slot runs.
// A file is refused with one line, or it is exactly one header and one image
// whose checks pass; then a header made again from that image (as a save
// writes it) holds texts that end inside their fields and the image's
// numbers. Whatever the checks say, the slot list's line made from the
// file's header bytes (the list reads only the header) is one line of
// bounded length. Seeds: "q7tool save new" and files cut from it and changed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "menus/save_slot_line.h"
#include "fuzz_check.h"

namespace {

template <size_t N>
bool Ends(const char (&field)[N]) {
  return std::memchr(field, 0, N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kSaveSlotHeaderSize) {
    auto header = std::make_unique<SaveSlotHeader>();
    std::memcpy(header.get(), data, sizeof(SaveSlotHeader));
    const std::string line = FormatSaveSlotLine(2, SaveSlotLineKind::kSaved, header.get());
    Check(line.size() < 256 && line.find('\n') == std::string::npos && line.find('\0') == std::string::npos);
  }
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
