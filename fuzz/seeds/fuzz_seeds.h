#pragma once
// The seed sets fuzz_seeds writes, one function a group of fuzz targets; each
// adds its seeds to `out` (fuzz/README.md says what they are).
#include "seed_writer.h"

void WriteFormatsSeeds(SeedWriter& out);
void WriteFilesSeeds(SeedWriter& out);
void WriteTablesSeeds(SeedWriter& out);
void WriteEngineSeeds(SeedWriter& out);
void WriteScriptSeeds(SeedWriter& out);
