#pragma once
// Story scripts for the tests, written as assembler text
// (writers/wrd_assembler.h describes the form). Links q7_writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_data.h"
#include "writers/wrd_assembler.h"

namespace q7test {

// The image of `text`; an assembler error fails the calling test with the
// assembler's message (and an empty image comes back).
inline Bytes AssembleWrd(const char* text) {
  Bytes image;
  std::string error;
  if (!WrdAssemble(text, "test.wrd.txt", &image, &error)) {
    ADD_FAILURE() << "the script does not assemble: " << error;
    image.clear();
  }
  return image;
}

}  // namespace q7test
