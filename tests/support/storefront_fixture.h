#pragma once
// Storefront stand-in options for tests over the in-memory disk: the user's
// home is /home/tester, so the user data folder is kTesterUserFolder; log
// lines are dropped.
#include <cstring>
#include <optional>
#include <string>

#include "platform/storefront.h"

namespace q7test {

inline constexpr const char kTesterUserFolder[] = "/home/tester/.local/share/briselvekto-q7/";

inline platform::StorefrontOptions TesterStorefrontOptions() {
  platform::StorefrontOptions options;
  options.environment = [](const char* name) -> std::optional<std::string> {
    if (std::strcmp(name, "HOME") == 0) return std::string("/home/tester");
    return std::nullopt;
  };
  options.log = [](const std::string&) {};
  return options;
}

}  // namespace q7test
