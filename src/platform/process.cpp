#include "platform/process.h"

#include <cstdio>
#include <unistd.h>

namespace platform {

void ExitProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

}  // namespace platform
