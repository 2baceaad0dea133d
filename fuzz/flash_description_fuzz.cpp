// Feeds arbitrary bytes to the flash walker through both of its readers: the
// game's whole-file check, which refuses with a reason or accepts, and the
// writer's description reader (the one behind q7tool flash dump), whose
// accepted files are printed in the text form, and that text must parse and
// build the very same bytes again. The bytes are also read as
// a text form; whatever builds must read back (unless a hand-given text
// offset points nowhere) and build the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "formats/game_flash_file_check.h"
#include "writers/flash_writer.h"
#include "writers/flash_writer_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzFile(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that ASan sees any read past the end.
  const std::vector<uint8_t> bytes(data, data + size);
  char reason[160];
  if (!GameFlashCheckFile(bytes.data(), bytes.size(), reason, sizeof reason)) Check(reason[0] != '\0');
  FlashMovie movie;
  std::string error;
  if (!FlashRead(bytes.data(), bytes.size(), &movie, &error)) {
    Check(!error.empty());
    return;
  }
  FlashMovie parsed;
  Check(FlashParseText(FlashFormatText(movie), &parsed, &error));
  std::vector<uint8_t> again;
  Check(FlashWrite(parsed, &again, &error));
  Check(again == bytes);
}

void FuzzText(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image;
  std::string error;
  if (!FlashBuildFromText(std::string_view(reinterpret_cast<const char*>(data), size), &image, &error)) return;
  FlashMovie movie;
  if (!FlashRead(image.data(), image.size(), &movie, &error)) {
    // Only a text field's offset given by hand can point where no text is.
    Check(error.find("initial text") != std::string::npos);
    return;
  }
  std::vector<uint8_t> again;
  Check(FlashBuildFromText(FlashFormatText(movie), &again, &error));
  Check(again == image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile(data, size);
  FuzzText(data, size);
  return 0;
}
