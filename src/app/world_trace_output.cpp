#include "app/world_trace_output.h"

#include <cstdio>

#include "media/media_install.h"
#include "platform/input_device.h"
#include "world/stage/world_trace.h"

namespace {

class StdoutWorldTrace final : public WorldTraceSink {
 public:
  void TraceWorld(const char* line) override {
    if (print) {
      std::printf("%s\n", line);
      std::fflush(stdout);
    }
    if (platform::InputDevice* input = KtMediaGetInputDevice(); input != nullptr && input->TakesReports())
      input->Report(line);
  }
  bool print = false;
};

StdoutWorldTrace g_world_trace;

}  // namespace

void InstallWorldTrace(bool print) {
  g_world_trace.print = print;
  const platform::InputDevice* input = KtMediaGetInputDevice();
  if (print || (input != nullptr && input->TakesReports())) SetWorldTraceSink(&g_world_trace);
}

void RemoveWorldTrace() { SetWorldTraceSink(nullptr); }
