#pragma once
// The storefront of the storefront targets: its user folder under /fuzz (the
// targets make an in-memory file system current first), quiet.
#include <optional>
#include <string>

#include "platform/storefront.h"

inline platform::StorefrontOptions FuzzStorefrontOptions() {
  platform::StorefrontOptions options;
  options.environment = [](const char* name) -> std::optional<std::string> {
    if (std::string(name) == "XDG_DATA_HOME") return std::string("/fuzz");
    return std::nullopt;
  };
  options.log = [](const std::string&) {};
  return options;
}
