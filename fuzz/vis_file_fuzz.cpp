// Reads music visualiser files from arbitrary bytes: the game's view reads
// every frame a position can reach without leaving the bytes (the sanitizers
// watch the reads; frames past them read as zeros), packed levels stay within
// 0 to 1, and a file the tool's check accepts comes back byte for byte from
// the writer's text form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/vis_file.h"
#include "fuzz_check.h"
#include "writers/vis_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VisView view;
  if (!view.Open(data, size)) return 0;
  const VisHeader& header = view.GetHeader();
  const int64_t positions[] = {0, 1, int64_t(header.loop_start), int64_t(header.loop_start) + header.loop_length,
                               int64_t(header.frame_count) * 800, INT64_MAX / kVisFramesPerSecond, -1};
  const int32_t rates[] = {0, 1, 48000, INT32_MAX, -1};
  float levels[kVisLevelCount];
  for (int64_t position : positions) {
    for (int32_t rate : rates) {
      const int64_t frame = view.FrameAt(position, rate);
      Check(frame >= -1 && frame < int64_t(header.frame_count));
      Check(view.LevelsAt(position, rate, levels) == (frame >= 0 && frame < int64_t(view.GetStoredFrames())));
    }
  }
  for (int64_t frame = 0; frame <= int64_t(view.GetStoredFrames()); ++frame) {
    Check(view.ReadFrame(frame, levels) == (frame < int64_t(view.GetStoredFrames())));
    for (float level : levels) Check(!view.IsPacked() || (level >= 0.0f && level <= 1.0f));
  }
  VisDocument document;
  std::string error;
  if (VisCheckFile(data, size, nullptr, 0) && VisFromFile(data, size, &document, &error)) {
    VisDocument again;
    Check(VisFromText(VisToText(document), &again, &error));
    Check(VisWrite(again) == std::vector<uint8_t>(data, data + size));
  }
  return 0;
}
