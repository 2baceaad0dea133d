// Feeds arbitrary bytes to the settings-file parser: it must end, keep every
// value inside its range, and whatever it read must survive writing and
// reading back (the text written from the re-read values is the same text).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shell/game_config.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameConfig config;
  config.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  config.Parse();
  Check(config.window_mode >= 0 && config.window_mode <= 2);
  Check(config.pad_help_type >= 0 && config.pad_help_type <= 2);
  Check(config.fxaa == 0 || config.fxaa == 1);
  for (const auto& slots : config.bindings) {
    for (int key : slots) Check(key >= 0 && key <= GameConfig::kKeyWordCount);
  }
  for (int key : config.bindings[GameConfig::kPadAnyAction]) Check(key == 0);
  Check(std::isfinite(config.mouse_speed));
  config.BuildText();
  const std::string written = config.GetText();
  GameConfig again;
  again.SetText(written);
  again.Parse();
  Check(again.parseError == 0);
  again.BuildText();
  Check(again.GetText() == written);
  return 0;
}
