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

// Kept from one input to the next, as are the form's own buffers: a fresh
// buffer of the save's size per input was a good part of an input's time.
struct Buffers {
  SaveForm form;
  std::vector<uint8_t> file;
  std::vector<uint8_t> built;
  std::vector<uint8_t> again;
  std::string input;
  std::string text;
  std::string error;
};

void CheckFileRoundTrip(Buffers& b, const std::vector<uint8_t>& file, bool mustDump) {
  const bool dumped = b.form.Dump(file.data(), file.size(), &b.text, &b.error);
  Check(dumped || !mustDump);
  if (!dumped) return;
  Check(b.form.Build(b.text, &b.again, &b.error));
  Check(b.again == file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Buffers& b = *new Buffers;
  if (size > 0 && data[0] == '{') {
    b.input.assign(reinterpret_cast<const char*>(data), size);
    if (!b.form.Build(b.input, &b.built, &b.error)) {
      Check(!b.error.empty() && b.error.find('\n') == std::string::npos);
      return 0;
    }
    Check(b.built.size() == kSaveFileSize);
    CheckFileRoundTrip(b, b.built, true);
    return 0;
  }
  b.file.assign(kSaveFileSize, 0);
  if (size != 0) std::memcpy(b.file.data(), data, size < b.file.size() ? size : b.file.size());
  std::string reason;
  CheckFileRoundTrip(b, b.file, CheckSaveFile(b.file.data(), b.file.size(), &reason));
  return 0;
}
