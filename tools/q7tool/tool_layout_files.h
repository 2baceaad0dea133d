#pragma once
// Unpacked entries and their layout (writers/span_layout.h) written under a
// folder, and read back from it for a build.
#include <cstdint>
#include <string>
#include <vector>

#include "writers/span_layout.h"

struct ToolLayoutFile {
  const std::string* path;  // plain and relative (SpanPlainPath)
  const std::vector<uint8_t>* data;
};

// Writes each file under `dir` (refusing a path that would leave it through a
// link already there) and the layout to `layoutPath`. False with a reason.
bool ToolWriteLayoutFiles(const std::string& dir, const std::vector<ToolLayoutFile>& files, const std::string& layout,
                          const std::string& layoutPath, std::string* error);

// Reads the files a layout names from under `dir`.
SpanFileReader ToolLayoutFileReader(const std::string& dir);
