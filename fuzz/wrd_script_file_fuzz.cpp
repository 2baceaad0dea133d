// Feeds arbitrary bytes to the story-script reader: Open either refuses the
// image or every getter stays inside it (each name ends at its NUL and each
// string at its two-byte terminator within the bytes), and the disassembler
// prints any opened image without reading outside it; what it prints builds
// the same bytes again. The bytes are also assembled as a text form: an image
// the assembler writes opens, and its dump builds the same bytes again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "script_vm/wrd_script_file.h"
#include "writers/wrd_assembler.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckName(const char* name, const std::vector<uint8_t>& image) {
  if (name == nullptr) return;
  const auto* at = reinterpret_cast<const uint8_t*>(name);
  Check(at >= image.data() && at < image.data() + image.size());
  Check(std::memchr(at, 0, image.data() + image.size() - at) != nullptr);
}

void FuzzImage(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that ASan sees any read past the end.
  const std::vector<uint8_t> image(data, data + size);
  WrdScriptFile file;
  if (!file.Open(image.empty() ? nullptr : image.data(), image.size())) {
    Check(!file.IsOpen() && file.GetParamName(0) == nullptr && file.FindLabel("a") == 0);
    return;
  }
  Check(file.GetCode() + file.GetCodeLength() <= image.data() + image.size());
  // Past each table too: the getters answer null or 0 there.
  for (uint32_t i = 0; i <= file.GetLabelCount(); ++i) {
    const char* name = file.GetLabelName(uint16_t(i));
    Check((name != nullptr) == (i < file.GetLabelCount()));
    CheckName(name, image);
    file.GetLabelPosition(uint16_t(i));
    if (name != nullptr) file.FindLabel(name);
  }
  for (uint32_t i = 0; i <= file.GetParamCount(); ++i) {
    const char* name = file.GetParamName(uint16_t(i));
    Check((name != nullptr) == (i < file.GetParamCount()));
    CheckName(name, image);
  }
  for (uint32_t i = 0; i <= file.GetStringCount(); ++i) {
    uint32_t length = 0;
    const uint8_t* text = file.GetString(uint16_t(i), &length);
    if (text == nullptr) continue;
    Check(text >= image.data() && text + length + 2 <= image.data() + image.size());
    Check(text[length] == 0 && text[length + 1] == 0);
  }
  for (uint32_t i = 0; i <= file.GetSubLabelCount(); ++i) {
    uint16_t key = 0, position = 0;
    if (file.GetSubLabel(uint16_t(i), &key, &position)) file.FindSubLabel(key);
  }
  file.FindLabel("lab_Top");
  file.FindLabel(nullptr);
  file.GetParamName(0xFFFF);
  file.GetString(0xFFFF);

  // Whatever the reader accepts, its dump builds the same bytes again.
  std::string text, error;
  Check(WrdDisassemble(image.data(), image.size(), &text, &error));
  std::vector<uint8_t> again;
  Check(WrdAssemble(text, "fuzz", &again, &error));
  Check(again == image);
}

void FuzzText(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> image;
  std::string error;
  if (!WrdAssemble(source, "fuzz", &image, &error)) return;
  WrdScriptFile file;
  Check(file.Open(image.data(), image.size()));
  std::string text;
  Check(WrdDisassemble(image.data(), image.size(), &text, &error));
  std::vector<uint8_t> again;
  Check(WrdAssemble(text, "dump", &again, &error));
  Check(again == image);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzImage(data, size);
  FuzzText(data, size);
  return 0;
}
