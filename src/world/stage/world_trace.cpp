#include "world/stage/world_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<WorldTraceSink*> g_sink{nullptr};

}  // namespace

void SetWorldTraceSink(WorldTraceSink* sink) { g_sink.store(sink, std::memory_order_release); }

bool IsWorldTraced() { return g_sink.load(std::memory_order_acquire) != nullptr; }

namespace {

void Send(bool event, const char* format, va_list args) {
  WorldTraceSink* sink = g_sink.load(std::memory_order_acquire);
  if (sink == nullptr || format == nullptr) return;
  char line[256];
  const int n = std::vsnprintf(line, sizeof(line), format, args);
  if (n < 0) return;
  sink->TraceWorld(line);
  if (event) sink->ReportWorldEvent(line);
}

}  // namespace

void TraceWorld(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(false, format, args);
  va_end(args);
}

void TraceWorldEvent(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Send(true, format, args);
  va_end(args);
}
