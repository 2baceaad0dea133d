// A font file from arbitrary bytes: u32 ".stx" size (little-endian), the
// ".stx", then the ".srdv" (the size is cut to what is there). A font the game
// takes (texture set up, font block parsed, every glyph inside the texture)
// unpacks with its layout and packs back to the same two files. Seeds: fonts
// from q7tool font build, and fonts laid out by other writers.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/log.h"
#include "writers/font_layout.h"
#include "fuzz_check.h"
#include "fuzz_layout_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    KtLogSetLevel(KtLogLevel::kError);
    return true;
  }();
  (void)quiet;
  if (size < 4) return 0;
  uint32_t stxSize = 0;
  std::memcpy(&stxSize, data, 4);
  data += 4;
  size -= 4;
  if (stxSize > size) stxSize = uint32_t(size);
  const std::vector<uint8_t> stx(data, data + stxSize), srdv(data + stxSize, data + size);
  std::vector<SrdLayoutFile> files;
  std::string layout;
  std::string error;
  if (!FontUnpackWithLayout(stx, srdv, &files, &layout, &error)) {
    Check(!error.empty());
    return 0;
  }
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  std::vector<uint8_t> stxAgain, srdvAgain;
  Check(FontPackWithLayout(layout, read, &stxAgain, &srdvAgain, &error));
  Check(stxAgain == stx && srdvAgain == srdv);
  return 0;
}
