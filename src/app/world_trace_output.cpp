#include "app/world_trace_output.h"

#include <cstdio>

#include "media/media_install.h"
#include "platform/input_device.h"
#include "world/stage/world_trace.h"

namespace {

class StdoutWorldTrace final : public WorldTraceSink {
 public:
  void TraceWorld(const char* line) override {
    std::printf("%s\n", line);
    std::fflush(stdout);
  }
  // Only the loaded line: the others come while the story waits on presses,
  // and a report ends a repeated press.
  void ReportWorldEvent(const char* line) override {
    if (platform::InputDevice* input = KtMediaGetInputDevice(); input != nullptr && input->TakesReports())
      input->Report(line);
  }
};

StdoutWorldTrace g_world_trace;

}  // namespace

void InstallWorldTrace(bool print) {
  if (print) SetWorldTraceSink(&g_world_trace);
}

void RemoveWorldTrace() { SetWorldTraceSink(nullptr); }
