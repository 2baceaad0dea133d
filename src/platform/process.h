#pragma once
// Ending the process.

namespace platform {

// Ends the process at once with `code`: standard streams are flushed, but no
// destructor or exit handler runs (the state may be broken when this is called).
[[noreturn]] void ExitProcess(int code);

}  // namespace platform
