// fuzz_seeds CORPUS_FOLDER: writes the seeds of the fuzz targets that our
// writers and the tests' fixtures make, as <corpus>/<target>/<name>
// (fuzz/README.md); the other seed writers are srd_seeds,
// gpu_shader_module_seeds and the scripts beside them.
#include <gtest/gtest.h>

#include "fuzz_seeds.h"

int main(int argc, char** argv) {
  SeedWriter out("fuzz_seeds");
  WriteFormatsSeeds(out);
  WriteFilesSeeds(out);
  WriteTablesSeeds(out);
  WriteEngineSeeds(out);
  WriteScriptSeeds(out);
  // The fixtures check what they build with GoogleTest's expectations; one
  // that failed (its message printed) writes nothing.
  if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) out.Fail("a fixture's check failed");
  return out.Run(argc, argv);
}
