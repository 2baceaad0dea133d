// Feeds arbitrary bytes to q7tool collision test's reader as the text of a
// JSON description (its meshes and narrow-phase queries): it runs every query
// of a file it accepts through the library's strip-mesh tests, and refuses the
// rest with a reason.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "writers/collision_test_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string out, error;
  if (!RunCollisionTestJson(text, &out, &error) && error.empty()) std::abort();
  return 0;
}
