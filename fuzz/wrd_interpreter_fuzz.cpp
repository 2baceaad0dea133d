// Opens arbitrary bytes as a story script and runs it with the interpreter
// (every command's default handler, tracing on) from position 0 for at most
// 10000 runs, until an error or the code's end; also steps the forward-scan
// skip from every word. Nothing may read outside the image.
#include <cstdint>
#include <vector>

#include "script/wrd_interpreter.h"
#include "script/wrd_script_file.h"

namespace {

struct DiscardTrace : WrdTraceSink {
  uint32_t sum = 0;
  void TraceCommand(uint16_t position, const char* line) override { sum += position + static_cast<uint8_t>(line[0]); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WrdInterpreter* interpreter = new WrdInterpreter();
  static DiscardTrace trace;
  // The reader only reads, but the image is its caller's: keep a copy of our own.
  std::vector<uint8_t> image(data, data + size);
  WrdScriptFile file;
  if (!file.Open(image.data(), image.size())) return 0;
  const uint8_t* code = file.GetCode();
  const uint32_t length = file.GetCodeLength();
  for (uint32_t position = 0; position < length; position += 2) {
    uint32_t next = 0;
    WrdSkipCommand(code, length, position, &next);
    if (next > length || (next <= position && next != length)) __builtin_trap();
  }
  interpreter->Reset();
  interpreter->SetScript(&file);
  interpreter->SetTraceSink(&trace);
  uint16_t pc = 0;
  for (int run = 0; run < 10000 && pc < length && !interpreter->HasError(); ++run) {
    WrdExecute(interpreter, code, &pc);
    if (pc > length) __builtin_trap();
  }
  interpreter->SetScript(nullptr);
  return 0;
}
