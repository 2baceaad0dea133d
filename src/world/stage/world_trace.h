#pragma once
// Where the stage's load states, its collision builds and the lens flares'
// starts are traced (q7 --trace-world), one line each, e.g.
//   stage: model/bg/HARBOUR.KTC state 7
//   stage collision: 3 strip meshes
// A line is formed only while a sink is installed. Lines come from the logic
// thread; a sink installed or removed there too.

class WorldTraceSink {
 public:
  virtual ~WorldTraceSink() = default;
  virtual void TraceWorld(const char* /*line*/) {}
  // The stage's loaded line goes here too, after TraceWorld: the one line a
  // run's scripted input and screenshots may wait on (the others come at
  // times of their own and are no step of the story).
  virtual void ReportWorldEvent(const char* /*line*/) {}
};

// Null: none.
void SetWorldTraceSink(WorldTraceSink* sink);
bool IsWorldTraced();
// One line (without its newline; cut at 255 bytes) to the sink, if any.
void TraceWorld(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line that is also an event (ReportWorldEvent).
void TraceWorldEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));
