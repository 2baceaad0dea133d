// Feeds arbitrary bytes to the collision description reader as the text of a
// description (what q7tool collision run reads): it runs every statement it
// accepts through the collision library, shapes, function calls and trees,
// and refuses the rest with a line and a reason. A run that prints and a check
// that does not must agree on the answer and on the fault. A description's
// trees are held to 4 MiB together, so one asking for huge grids is refused
// quickly.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "writers/collision_description.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CollisionRunOptions options;
  options.max_tree_bytes = int64_t(4) << 20;
  std::string out;
  CollisionRunFault fault;
  const bool ran = RunCollisionDescription(text, options, &out, &fault);
  if (!ran) Check(fault.line >= 1 && !fault.reason.empty());
  CollisionRunFault checked;
  Check(RunCollisionDescription(text, options, nullptr, &checked) == ran);
  Check(checked.line == fault.line && checked.reason == fault.reason);
  return 0;
}
