// The save file's text form over arbitrary bytes. An input starting with '{'
// is a form: building it either fails with one line, or gives a file whose
// form builds the same file again. Any other input is a save file (cut or
// padded with zeros to the save size): a file the game's load checks take
// dumps, and its form builds the same bytes again; so does any other file
// whose form the dump writes. Seeds: "q7tool save new", a save holding odd
// bytes (texts past their end, a float's spare bits) and their forms.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "save/save_dump_form.h"
#include "save/save_slot_header.h"
#include "save/save_slot_manager.h"
#include "fuzz_check.h"

namespace {

void CheckFileRoundTrip(const std::vector<uint8_t>& file, bool mustDump) {
  std::string text;
  std::string error;
  const bool dumped = SaveDumpForm(file.data(), file.size(), &text, &error);
  Check(dumped || !mustDump);
  if (!dumped) return;
  std::vector<uint8_t> again;
  Check(SaveBuildFromForm(text, &again, &error));
  Check(again == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == '{') {
    std::vector<uint8_t> built;
    std::string error;
    if (!SaveBuildFromForm(std::string(reinterpret_cast<const char*>(data), size), &built, &error)) {
      Check(!error.empty() && error.find('\n') == std::string::npos);
      return 0;
    }
    Check(built.size() == kSaveFileSize);
    CheckFileRoundTrip(built, true);
    return 0;
  }
  std::vector<uint8_t> file(kSaveFileSize, 0);
  if (size != 0) std::memcpy(file.data(), data, size < file.size() ? size : file.size());
  std::string reason;
  CheckFileRoundTrip(file, CheckSaveFile(file.data(), file.size(), &reason));
  return 0;
}
