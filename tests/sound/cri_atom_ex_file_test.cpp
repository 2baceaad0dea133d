// The sound library's default read interface over the in-memory file backend:
// a settings file that cannot be read whole is refused, never half-registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_memory.h"
#include "sound/cri_atom_ex.h"
#include "writers/acf_writer.h"

namespace {

TEST(SoundFileReadTest, SettingsFilesAreRegisteredOnlyWhenReadWhole) {
  AcfWriterDescription description;
  description.categories = {{10, "bgm", 0}, {20, "se", 1}};
  description.dsp_setting.name = "DspBusSetting_0";
  description.dsp_setting.buses = {{"MasterOut", {1.0f, 0.0f, 0.0f, 0.0f}}};
  std::vector<uint8_t> acf;
  std::string error;
  ASSERT_TRUE(AcfWrite(description, &acf, &error)) << error;

  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem current(&fs);
  fs.AddFile("sound/settings.acf", acf);
  platform::MemoryFileFaults chunk, failing, cut, closed;
  chunk.read_chunk = 5;
  failing.fail_reads_from = 2;
  failing.read_chunk = 64;
  cut.visible_bytes = static_cast<int64_t>(acf.size()) - 1;
  closed.fail_open = true;
  struct Case {
    const char* name;
    platform::MemoryFileFaults faults;
    bool registered;
  };
  const Case cases[] = {
      {"short reads", chunk, true},
      {"a read error after two pieces", failing, false},
      {"the file ends a byte early", cut, false},
      {"the file cannot be opened", closed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CriAtomExInitialize(nullptr));
    fs.SetFaults(c.faults);
    EXPECT_EQ(CriAtomExAcfRegisterAcfFile(nullptr, "sound/settings.acf"), c.registered);
    EXPECT_EQ(CriAtomExAcfIsRegistered(), c.registered);
    EXPECT_EQ(CriAtomExAcfGetNumCategories(), c.registered ? 2 : -1);
    CriAtomExFinalize();
  }
}

}  // namespace
