#include "app/script_trace.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/game.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_script_state.h"

namespace {

class StdoutTraceSink final : public WrdTraceSink {
 public:
  void TraceCommand(uint16_t position, const char* line) override {
    char reference[2 * kWrdNameSize] = "?";
    const WrdScriptManager* manager = WrdScriptManager::GetInstance();
    const WrdScriptState* state = manager != nullptr ? manager->GetWorkingState() : nullptr;
    if (state != nullptr) manager->GetScriptReference(state->depth, reference, sizeof(reference));
    char text[sizeof(last_)];
    FormatScriptTraceLine(reference, position, line, text, sizeof(text));
    // A command that waits runs again each frame until it can go on: it is
    // one line, however long the wait (which depends on loads), so a trace
    // of the same story is the same on every run.
    if (std::strcmp(text, last_) == 0) return;
    std::memcpy(last_, text, sizeof(last_));
    if (print) {
      std::printf("%s\n", text);
      std::fflush(stdout);
    }
    // Scripted input may wait for a story command.
    if (platform::InputDevice* input = KtMediaGetInputDevice()) input->Report(text);
  }
  bool print = false;

 private:
  char last_[3 * WrdInterpreter::kTraceLineSize] = {};
};

StdoutTraceSink g_sink;

// A story reference part: 1-99 characters.
bool IsReferencePart(size_t length) { return length >= 1 && length <= 99; }

}  // namespace

void InstallScriptTrace(WrdScriptManager* manager, bool print) {
  g_sink.print = print;
  if (manager != nullptr && manager->GetInterpreter() != nullptr) manager->GetInterpreter()->SetTraceSink(&g_sink);
}

size_t FormatScriptTraceLine(const char* reference, uint16_t position, const char* line, char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  const int n = std::snprintf(out, size, "%s %04x %s", reference != nullptr ? reference : "?", position,
                              line != nullptr ? line : "");
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

int ParseStoryOption(int argc, char** argv, int i, GameOptions* options, std::string* error) {
  if (argv == nullptr || i <= 0 || i >= argc || argv[i] == nullptr) return 0;
  const std::string arg = argv[i];
  if (arg == "--trace-script") {
    options->trace_script = true;
    return 1;
  }
  if (arg != "--script") return 0;
  if (i + 1 >= argc || argv[i + 1] == nullptr) {
    if (error != nullptr) *error = "--script needs a script reference (group/name)";
    return -1;
  }
  const std::string reference = argv[i + 1];
  const size_t slash = reference.find('/');
  if (slash == std::string::npos || !IsReferencePart(slash) || !IsReferencePart(reference.size() - slash - 1) ||
      reference.size() > 127) {
    if (error != nullptr) {
      *error = "--script takes a script reference \"group/name\" (each part 1-99 characters), not \"" + reference +
               "\"";
    }
    return -1;
  }
  options->start_script = reference;
  return 2;
}
