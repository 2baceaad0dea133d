// Opens arbitrary bytes as a wave bank every way the game can: on memory (an
// AFS2 image, or a CPK image converted in place, on a copy), from a cue sheet's
// header copy, and streamed through a binder whose reads take a few polls; then
// looks up every waveform and reads it. An AFS2 bank the on-memory reader takes
// unpacks with its layout and packs back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/awb_bank.h"
#include "formats/cri_error.h"
#include "writers/awb_layout.h"
#include "fuzz_layout_folder.h"

namespace {

void Quiet(CriErrorSeverity, const char*, void*) {}

volatile uint64_t g_sink;

void Walk(AwbHandle* bank, uint64_t limit, AwbMemoryBinder* binder = nullptr) {
  if (bank == nullptr) return;
  uint64_t sum = 0;
  int32_t status = kAwbStatusLoading;
  for (int poll = 0; poll < 32 && status == kAwbStatusLoading; ++poll) status = bank->GetTocStatus();
  // Waveform reads wait in 1 ms sleeps while a read is busy: make them complete at once.
  if (binder != nullptr) binder->SetPollsPerRead(0);
  const int32_t count = bank->GetNumWaveforms();
  for (int32_t i = 0; i < count && i < 256; ++i) {
    const int32_t id = bank->GetWaveformId(static_cast<uint32_t>(i));
    AwbWaveformInfo info{};
    if (bank->GetWaveformInfo(static_cast<uint32_t>(id < 0 ? i : id), &info) != 1) continue;
    if (bank->IsOnMemory() && info.position + info.size > limit) std::abort();
    uint8_t buffer[64];
    const uint64_t want = info.size < sizeof(buffer) ? info.size : sizeof(buffer);
    const int64_t got = bank->Read(info.position, buffer, want);
    if (got > 0) sum += buffer[got - 1];
  }
  AwbWaveformInfo info{};
  bank->GetWaveformInfo(0xFFFFFFFFu, &info);
  bank->GetLastSourceError();
  g_sink = sum;
  AwbHandle::Destroy(bank);
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  std::vector<AwbLayoutFile> files;
  std::string layout;
  std::string error;
  if (!AwbUnpackWithLayout(data, size, &files, &layout, &error)) return;
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  std::vector<uint8_t> again;
  if (!AwbPackWithLayout(layout, read, &again, &error)) std::abort();
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  {
    // Exact-size copies, so that any access past the end is caught.
    std::vector<uint8_t> image(data, data + size);
    Walk(AwbHandle::CreateOnMemory(image.data(), static_cast<int64_t>(image.size()), nullptr, 0), image.size());
  }
  {
    std::vector<uint8_t> header(data, data + size);
    AwbMemoryBinder binder(header.data(), header.size());
    Walk(AwbHandle::CreateFromAfs2Header(header.data(), static_cast<uint32_t>(header.size()), &binder, "x.awb",
                                         nullptr, 0),
         header.size());
  }
  {
    std::vector<uint8_t> file(data, data + size);
    AwbMemoryBinder binder(file.data(), file.size());
    binder.SetPollsPerRead(1);
    Walk(AwbHandle::CreateFromFile(&binder, "x.awb", nullptr, 0), file.size(), &binder);
    uint8_t work[48];
    binder.SetPollsPerRead(1);
    Walk(AwbHandle::CreateFromFile(&binder, "x.awb", work, sizeof(work)), file.size(), &binder);
    if (binder.GetOpenFiles() != 0) std::abort();
  }
  CheckRoundTrip(data, size);
  return 0;
}
