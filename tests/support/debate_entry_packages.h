#pragma once
// Debate packages that are always loaded and answer "nonstop_type.dat" with
// the kind table and every other entry with the statement file, for tests
// and benchmarks that run a debate on files built in code.
#include <cstdint>
#include <cstring>
#include <vector>

#include "trial/debate_data_loader.h"

namespace q7test {

class DebateEntryPackages final : public DebateDataPackages {
 public:
  std::vector<uint8_t> statements, types;
  State GetState(const char*) override { return State::kLoaded; }
  bool GetEntry(const char*, const char* entry, const uint8_t** bytes, size_t* size) override {
    const std::vector<uint8_t>& b = std::strcmp(entry, "nonstop_type.dat") == 0 ? types : statements;
    *bytes = b.data();
    *size = b.size();
    return true;
  }
};

}  // namespace q7test
