#include "formats/awb_bank.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "platform/file_memory.h"
#include "writers/awb_writer.h"
#include "writers/cpk_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An AFS2 header written field by field, for positions no writer would produce.
Bytes Afs2Bytes(const std::vector<uint32_t>& ids, const std::vector<uint64_t>& positions, uint8_t id_width,
                uint8_t position_width, uint16_t alignment, const char* magic = "AFS2") {
  Bytes out(16, 0);
  std::memcpy(out.data(), magic, 4);
  out[4] = 1;
  out[5] = position_width;
  out[6] = id_width;
  const uint32_t count = static_cast<uint32_t>(ids.size());
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(count >> (8 * i));
  out[12] = static_cast<uint8_t>(alignment);
  out[13] = static_cast<uint8_t>(alignment >> 8);
  auto put = [&out](uint64_t value, uint8_t width) {
    for (uint8_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  for (uint32_t id : ids) put(id, id_width);
  for (uint64_t position : positions) put(position, position_width);
  return out;
}

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
  return out;
}

Bytes Bank(const std::vector<AwbWriterEntry>& entries, const AwbWriterOptions& options = {}) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(AwbWrite(entries, options, &out, &error)) << error;
  return out;
}

// An ID-only CPK bank (DataL/DataH) of the given entries.
Bytes CpkBank(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
  std::vector<CpkWriterEntry> list;
  for (const auto& [id, data] : entries) {
    CpkWriterEntry entry;
    char name[16];
    std::snprintf(name, sizeof(name), "w%u", id);
    entry.path = name;
    entry.id = id;
    entry.data = data;
    list.push_back(entry);
  }
  CpkWriterOptions options;
  options.toc = false;
  options.id_table = CpkIdTable::kDataLH;
  options.align = 32;
  Bytes out;
  std::string error;
  EXPECT_TRUE(CpkWrite(list, options, &out, &error)) << error;
  return out;
}

AwbWaveformInfo Info(AwbHandle* handle, uint32_t id) {
  AwbWaveformInfo info{};
  handle->GetWaveformInfo(id, &info);
  return info;
}

TEST(AwbBank, AlignedStartsAndSizesFollowThePositions) {
  Bytes bank = Afs2Bytes({0, 1}, {28, 100, 164}, 2, 4, 32);
  bank.resize(164, 0);
  AwbHandle* handle = AwbHandle::CreateOnMemory(bank.data(), static_cast<int64_t>(bank.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetType(), kAwbTypeAfs2);
  EXPECT_EQ(handle->GetNumWaveforms(), 2);
  EXPECT_EQ(Info(handle, 0).position, 32u);
  EXPECT_EQ(Info(handle, 0).size, 68u);
  EXPECT_EQ(Info(handle, 1).position, 128u);
  EXPECT_EQ(Info(handle, 1).size, 36u);
  AwbHandle::Destroy(handle);
}

TEST(AwbBank, EveryWidthRoundTripsThroughTheWriter) {
  struct Case {
    uint8_t id_width;
    uint8_t position_width;
    uint16_t alignment;
    bool crip;
  };
  const Case cases[] = {{2, 2, 4, false}, {2, 4, 32, false}, {4, 4, 2048, false}, {4, 8, 16, false},
                        {2, 8, 1, true},  {4, 2, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << int(c.id_width) << " pos " << int(c.position_width) << " align "
                                    << c.alignment);
    AwbWriterOptions options;
    options.id_width = c.id_width;
    options.position_width = c.position_width;
    options.alignment = c.alignment;
    options.crip_magic = c.crip;
    // Out of order on purpose: the writer sorts by ID.
    const std::vector<AwbWriterEntry> entries = {{900, Pattern(300, 1)}, {5, Pattern(17, 2)}, {77, {}},
                                                 {6, Pattern(1000, 3)}};
    Bytes bank = Bank(entries, options);
    if (c.crip) {
      ASSERT_EQ(std::memcmp(bank.data(), "CRIP", 4), 0);
    }
    AwbHandle* handle = AwbHandle::CreateOnMemory(bank.data(), static_cast<int64_t>(bank.size()), nullptr, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->GetNumWaveforms(), 4);
    const uint32_t expected_ids[] = {5, 6, 77, 900};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(handle->GetWaveformId(i), static_cast<int32_t>(expected_ids[i]));
    for (const AwbWriterEntry& entry : entries) {
      const AwbWaveformInfo info = Info(handle, entry.id);
      ASSERT_EQ(info.size, entry.data.size());
      if (c.alignment > 1) {
        EXPECT_EQ(info.position % c.alignment, 0u);
      }
      Bytes back(info.size);
      EXPECT_EQ(handle->Read(info.position, back.data(), back.size()), static_cast<int64_t>(back.size()));
      EXPECT_EQ(back, entry.data);
    }
    AwbHandle::Destroy(handle);
  }
}

TEST(AwbBank, LookupsFindTheEndsAndRefuseAbsentIds) {
  Bytes bank = Bank({{3, Pattern(10, 0)}, {10, Pattern(20, 0)}, {11, Pattern(5, 0)}, {400, Pattern(1, 0)}});
  AwbHandle* handle = AwbHandle::CreateOnMemory(bank.data(), static_cast<int64_t>(bank.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Info(handle, 3).size, 10u);
  EXPECT_EQ(Info(handle, 400).size, 1u);
  for (uint32_t absent : {0u, 4u, 12u, 401u, 0xFFFFFFFFu}) {
    CriMessageCapture messages;
    AwbWaveformInfo info{};
    EXPECT_EQ(handle->GetWaveformInfo(absent, &info), 0);
    EXPECT_EQ(info.position, static_cast<uint64_t>(-1));
    EXPECT_EQ(info.size, 0u);
    EXPECT_TRUE(messages.Has("E2011041810:Specified ID is out of range.")) << absent;
  }
  {
    CriMessageCapture messages;
    EXPECT_EQ(handle->GetWaveformId(4), -1);
    EXPECT_TRUE(messages.Has("E2015051503:Specified index is out of range."));
  }
  AwbHandle::Destroy(handle);

  Bytes empty = Bank({});
  handle = AwbHandle::CreateOnMemory(empty.data(), static_cast<int64_t>(empty.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetNumWaveforms(), 0);
  AwbWaveformInfo info{};
  CriMessageCapture messages;
  EXPECT_EQ(handle->GetWaveformInfo(0, &info), 0);
  AwbHandle::Destroy(handle);
}

TEST(AwbBank, DamagedHeadersFailCleanly) {
  // Positions running backwards: the waveform has no place, its neighbours do.
  Bytes backwards = Afs2Bytes({0, 1, 2}, {40, 200, 100, 300}, 2, 4, 4);
  backwards.resize(300, 0);
  AwbHandle* handle = AwbHandle::CreateOnMemory(backwards.data(), static_cast<int64_t>(backwards.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  {
    CriMessageCapture messages;
    AwbWaveformInfo info{};
    EXPECT_EQ(handle->GetWaveformInfo(1, &info), 0);
    EXPECT_EQ(info.size, 0u);
    EXPECT_TRUE(messages.Has("E2011041901:Illegal AWB file."));
  }
  EXPECT_EQ(Info(handle, 0).size, 160u);
  EXPECT_EQ(Info(handle, 2).size, 200u);
  AwbHandle::Destroy(handle);

  // A waveform past the image's end is refused on memory.
  Bytes past = Afs2Bytes({0}, {20, 5000}, 2, 2, 4);
  handle = AwbHandle::CreateOnMemory(past.data(), static_cast<int64_t>(past.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  {
    CriMessageCapture messages;
    AwbWaveformInfo info{};
    EXPECT_EQ(handle->GetWaveformInfo(0, &info), 0);
  }
  AwbHandle::Destroy(handle);

  // Alignment 0 places waveforms unaligned.
  Bytes unaligned = Afs2Bytes({7}, {19, 30}, 2, 4, 0);
  unaligned.resize(30, 0);
  handle = AwbHandle::CreateOnMemory(unaligned.data(), static_cast<int64_t>(unaligned.size()), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(Info(handle, 7).position, 19u);
  EXPECT_EQ(Info(handle, 7).size, 11u);
  AwbHandle::Destroy(handle);

  // A count whose tables would wrap 32 bits is a header longer than any buffer.
  Bytes huge = Afs2Bytes({}, {}, 4, 8, 32);
  huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
  huge.resize(64, 0);
  {
    CriMessageCapture messages;
    EXPECT_EQ(AwbHandle::CreateOnMemory(huge.data(), static_cast<int64_t>(huge.size()), nullptr, 0), nullptr);
    EXPECT_EQ(AwbHandle::CreateFromAfs2Header(huge.data(), static_cast<uint32_t>(huge.size()), nullptr, "x", nullptr,
                                              0),
              nullptr);
    EXPECT_TRUE(messages.Has("E2011121202:Input data size is smaller than need AFS2 header size"));
  }
  AwbMemoryBinder binder(huge.data(), huge.size());
  handle = AwbHandle::CreateFromFile(&binder, "huge.awb", nullptr, 0);
  ASSERT_NE(handle, nullptr);
  {
    CriMessageCapture messages;
    EXPECT_EQ(handle->GetTocStatus(), kAwbStatusError);
  }
  AwbHandle::Destroy(handle);
  EXPECT_EQ(binder.GetOpenFiles(), 0);
}

TEST(AwbBank, StreamedHeaderLoadsIn16ThenWholeHeader) {
  Bytes bank = Bank({{1, Pattern(50, 1)}, {2, Pattern(60, 2)}, {3, Pattern(70, 3)}});
  ASSERT_EQ(Afs2Header::HeaderSize(3, 2, 4), 38u);
  AwbMemoryBinder binder(bank.data(), bank.size());
  binder.SetPollsPerRead(2);
  AwbHandle* handle = AwbHandle::CreateFromFile(&binder, "bank.awb", nullptr, 0);
  ASSERT_NE(handle, nullptr);
  {
    CriMessageCapture messages;
    EXPECT_EQ(handle->GetNumWaveforms(), 0);
    EXPECT_TRUE(messages.Has("E2011041814:Load Toc before calling function."));
  }
  int32_t status = kAwbStatusLoading;
  for (int poll = 0; poll < 20 && status == kAwbStatusLoading; ++poll) status = handle->GetTocStatus();
  ASSERT_EQ(status, kAwbStatusComplete);
  ASSERT_EQ(binder.GetReadCount(), 2);
  EXPECT_EQ(binder.GetReadSize(0), 16u);
  EXPECT_EQ(binder.GetReadSize(1), 40u);
  EXPECT_EQ(handle->GetNumWaveforms(), 3);
  const AwbWaveformInfo info = Info(handle, 2);
  Bytes back(info.size);
  EXPECT_EQ(handle->Read(info.position, back.data(), back.size()), 60);
  EXPECT_EQ(back, Pattern(60, 2));
  AwbHandle::Destroy(handle);
  EXPECT_EQ(binder.GetOpenFiles(), 0);
}

TEST(AwbBank, StreamedFailuresReportError) {
  Bytes bank = Bank({{1, Pattern(50, 1)}});
  struct Case {
    const char* what;
    bool bind_fails;
    bool reads_fail;
    Bytes data;
    const char* message;
  };
  Bytes junk = Pattern(64, 9);
  const Case cases[] = {
      {"bind", true, false, bank, nullptr},
      {"read", false, true, bank, nullptr},
      {"not a bank", false, false, junk, "E2011041901:Illegal AWB file."},
      {"cut header", false, false, Bytes(bank.begin(), bank.begin() + 20), "E2011041901:Illegal AWB file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AwbMemoryBinder binder(c.data.data(), c.data.size());
    binder.SetBindFails(c.bind_fails);
    binder.SetReadsFail(c.reads_fail);
    CriMessageCapture messages;
    AwbHandle* handle = AwbHandle::CreateFromFile(&binder, "bank.awb", nullptr, 0);
    ASSERT_NE(handle, nullptr);
    int32_t status = kAwbStatusLoading;
    for (int poll = 0; poll < 10 && status == kAwbStatusLoading; ++poll) status = handle->GetTocStatus();
    EXPECT_EQ(status, kAwbStatusError);
    EXPECT_EQ(handle->GetTocStatus(), kAwbStatusError);  // stays
    if (c.message != nullptr) {
      EXPECT_TRUE(messages.Has(c.message));
    }
    AwbHandle::Destroy(handle);
  }
}

TEST(AwbBank, PlainFilesThroughTheFileBinder) {
  const Bytes bank = Bank({{2, Pattern(77, 2)}, {3, Pattern(5, 3)}});
  const std::string path = testing::TempDir() + "awb_bank_test.awb";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bank.data(), 1, bank.size(), file), bank.size());
  std::fclose(file);
  AwbFileBinder binder;
  AwbHandle* handle = AwbHandle::CreateFromFile(&binder, path.c_str(), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(handle->GetTocStatus(), kAwbStatusComplete);
  const AwbWaveformInfo info = Info(handle, 2);
  Bytes back(info.size);
  ASSERT_EQ(handle->Read(info.position, back.data(), back.size()), 77);
  EXPECT_EQ(back, Pattern(77, 2));
  AwbHandle::Destroy(handle);
  std::remove(path.c_str());

  handle = AwbHandle::CreateFromFile(&binder, (path + ".missing").c_str(), nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetTocStatus(), kAwbStatusError);
  AwbHandle::Destroy(handle);
}

// The file binder over the in-memory backend: short reads are joined; read
// errors and a bank that ends early fail the header load or the read.
TEST(AwbBank, DiskFaultsThroughTheFileBinder) {
  const Bytes bank = Bank({{2, Pattern(3000, 2)}, {3, Pattern(500, 3)}});
  platform::MemoryFileSystem fs;
  platform::ScopedFileSystem current(&fs);
  fs.AddFile("sound/bank.awb", bank);
  AwbFileBinder binder;
  auto open = [&](const platform::MemoryFileFaults& faults) {
    fs.SetFaults(faults);
    return AwbHandle::CreateFromFile(&binder, "sound/bank.awb", nullptr, 0);
  };
  platform::MemoryFileFaults chunk, error, cut;
  chunk.read_chunk = 3;
  error.fail_reads_from = 0;
  cut.visible_bytes = 24;  // inside the header
  AwbHandle* handle = open(chunk);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(handle->GetTocStatus(), kAwbStatusComplete);
  const AwbWaveformInfo info = Info(handle, 2);
  Bytes back(info.size);
  EXPECT_EQ(handle->Read(info.position, back.data(), back.size()), 3000);
  EXPECT_EQ(back, Pattern(3000, 2));
  fs.SetFaults(error);
  EXPECT_EQ(handle->Read(info.position, back.data(), back.size()), -1);
  AwbHandle::Destroy(handle);

  CriMessageCapture messages;
  for (const platform::MemoryFileFaults& faults : {error, cut}) {
    handle = open(faults);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->GetTocStatus(), kAwbStatusError);
    EXPECT_EQ(handle->GetNumWaveforms(), 0);
    AwbHandle::Destroy(handle);
  }
}

TEST(AwbBank, CallerWorkAreaIsTheHeaderBuffer) {
  Bytes bank = Bank({{1, Pattern(50, 1)}, {2, Pattern(60, 2)}});
  AwbMemoryBinder binder(bank.data(), bank.size());
  alignas(8) uint8_t work[67];
  AwbHandle* handle = AwbHandle::CreateFromFile(&binder, "bank.awb", work, sizeof(work));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetTocStatus(), kAwbStatusComplete);
  EXPECT_EQ(binder.GetReadSize(0), 64u);  // rounded down to 4
  EXPECT_EQ(Info(handle, 2).size, 60u);
  AwbHandle::Destroy(handle);

  // Too small a buffer cannot grow: error without a message of its own.
  handle = AwbHandle::CreateFromFile(&binder, "bank.awb", work, 20);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetTocStatus(), kAwbStatusError);
  AwbHandle::Destroy(handle);

  CriMessageCapture messages;
  EXPECT_EQ(AwbHandle::CreateFromFile(&binder, "bank.awb", nullptr, 64), nullptr);
  EXPECT_EQ(AwbHandle::CreateFromFile(&binder, "bank.awb", work, 3), nullptr);
  EXPECT_TRUE(messages.Has("E2011062008:Invalid parameter."));
  EXPECT_TRUE(messages.Has("E2011062007:Invalid parameter."));
}

TEST(AwbBank, HeaderCopyFromACueSheetOpensTheBankFile) {
  Bytes bank = Bank({{4, Pattern(33, 4)}, {9, Pattern(44, 9)}});
  const Bytes header = AwbHeaderOf(bank);
  ASSERT_EQ(header.size(), Afs2Header::HeaderSize(2, 2, 4));
  AwbMemoryBinder binder(bank.data(), bank.size());
  AwbHandle* handle =
      AwbHandle::CreateFromAfs2Header(header.data(), static_cast<uint32_t>(header.size()), &binder, "s.awb", nullptr, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->GetTocStatus(), kAwbStatusComplete);
  EXPECT_EQ(binder.GetOpenFiles(), 1);
  const AwbWaveformInfo info = Info(handle, 9);
  Bytes back(info.size);
  ASSERT_EQ(handle->Read(info.position, back.data(), back.size()), 44);
  EXPECT_EQ(back, Pattern(44, 9));
  AwbHandle::Destroy(handle);

  CriMessageCapture messages;
  EXPECT_EQ(AwbHandle::CreateFromAfs2Header(header.data(), static_cast<uint32_t>(header.size() - 1), &binder, "s.awb",
                                            nullptr, 0),
            nullptr);
  EXPECT_TRUE(messages.Has("E2011121202:Input data size is smaller than need AFS2 header size"));
  const Bytes junk = Pattern(64, 1);
  EXPECT_EQ(AwbHandle::CreateFromAfs2Header(junk.data(), 64, &binder, "s.awb", nullptr, 0), nullptr);
  EXPECT_TRUE(messages.Has("E2011061601:AWB Header is not AFS2."));
  binder.SetBindFails(true);
  EXPECT_EQ(AwbHandle::CreateFromAfs2Header(header.data(), static_cast<uint32_t>(header.size()), &binder, "s.awb",
                                            nullptr, 0),
            nullptr);
  EXPECT_EQ(binder.GetOpenFiles(), 0);
}

TEST(AwbBank, OnMemoryCpkImageIsConvertedOnceAndShared) {
  Bytes image = CpkBank({{1, Pattern(100, 1)}, {2, Pattern(70000, 2)}, {3, Pattern(3000, 3)}});
  AwbHandle* first = AwbHandle::CreateOnMemory(image.data(), static_cast<int64_t>(image.size()), nullptr, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::memcmp(image.data(), "AWB ", 4), 0);
  AwbHandle* second = AwbHandle::CreateOnMemory(image.data(), static_cast<int64_t>(image.size()), nullptr, 0);
  ASSERT_NE(second, nullptr);
  for (AwbHandle* handle : {first, second}) {
    EXPECT_EQ(handle->GetType(), kAwbTypeCpk);
    EXPECT_EQ(handle->GetNumWaveforms(), 3);
    for (uint32_t id = 1; id <= 3; ++id) {
      const AwbWaveformInfo info = Info(handle, id);
      const Bytes expected = Pattern(id == 1 ? 100 : id == 2 ? 70000 : 3000, static_cast<uint8_t>(id));
      ASSERT_EQ(info.size, expected.size());
      EXPECT_EQ(Bytes(image.begin() + static_cast<std::ptrdiff_t>(info.position),
                      image.begin() + static_cast<std::ptrdiff_t>(info.position + info.size)),
                expected);
    }
    CriMessageCapture messages;
    EXPECT_EQ(handle->GetWaveformId(0), -1);
    EXPECT_TRUE(messages.Has("E2015051902:Specified AWB handle is illegal."));
    AwbWaveformInfo info{};
    EXPECT_EQ(handle->GetWaveformInfo(70000, &info), 0);
    EXPECT_TRUE(messages.Has("E2010012703:Specified ID is out of range."));
  }
  AwbHandle::Destroy(first);
  AwbHandle::Destroy(second);

  // An image at an odd address converts as well.
  const Bytes fresh = CpkBank({{1, Pattern(100, 1)}, {3, Pattern(3000, 3)}});
  Bytes shifted(fresh.size() + 1);
  std::memcpy(shifted.data() + 1, fresh.data(), fresh.size());
  AwbHandle* odd = AwbHandle::CreateOnMemory(shifted.data() + 1, static_cast<int64_t>(fresh.size()), nullptr, 0);
  ASSERT_NE(odd, nullptr);
  const AwbWaveformInfo odd_info = Info(odd, 3);
  ASSERT_EQ(odd_info.size, 3000u);
  Bytes odd_back(odd_info.size);
  ASSERT_EQ(odd->Read(odd_info.position, odd_back.data(), odd_back.size()), 3000);
  EXPECT_EQ(odd_back, Pattern(3000, 3));
  AwbHandle::Destroy(odd);

  CriMessageCapture messages;
  Bytes small(2047, 0);
  EXPECT_EQ(AwbHandle::CreateOnMemory(small.data(), 2047, nullptr, 0), nullptr);
  EXPECT_TRUE(messages.Has("E2009112001:Invalid parameter."));
  Bytes zeros(4096, 0);
  EXPECT_EQ(AwbHandle::CreateOnMemory(zeros.data(), 4096, nullptr, 0), nullptr);
  EXPECT_TRUE(messages.Has("E2009111803:Can't create Awb Handle."));
  EXPECT_EQ(AwbHandle::CreateOnMemory(nullptr, 10, nullptr, 0), nullptr);
  EXPECT_TRUE(messages.Has("E2016020201:Invalid parameter."));
  uint8_t work[51];
  EXPECT_EQ(AwbHandle::CreateOnMemory(zeros.data(), 4096, work, sizeof(work)), nullptr);
  EXPECT_TRUE(messages.Has("E2009072202:Invalid parameter."));
}

TEST(AwbBank, StreamedCpkBankMountsThroughTheSameReads) {
  const Bytes image = CpkBank({{5, Pattern(300, 5)}, {6, Pattern(20, 6)}});
  AwbMemoryBinder binder(image.data(), image.size());
  AwbHandle* handle = AwbHandle::CreateFromFile(&binder, "cpk.awb", nullptr, 0);
  ASSERT_NE(handle, nullptr);
  int32_t status = kAwbStatusLoading;
  for (int poll = 0; poll < 20 && status == kAwbStatusLoading; ++poll) status = handle->GetTocStatus();
  ASSERT_EQ(status, kAwbStatusComplete);
  EXPECT_EQ(handle->GetType(), kAwbTypeCpk);
  EXPECT_EQ(handle->GetNumWaveforms(), 2);
  EXPECT_EQ(handle->GetWaveformId(0), 5);
  EXPECT_EQ(handle->GetWaveformId(1), 6);
  const AwbWaveformInfo info = Info(handle, 6);
  Bytes back(info.size);
  ASSERT_EQ(handle->Read(info.position, back.data(), back.size()), 20);
  EXPECT_EQ(back, Pattern(20, 6));
  CriMessageCapture messages;
  EXPECT_EQ(handle->GetWaveformId(2), -1);
  EXPECT_TRUE(messages.Has("E2015051511:Specified index is out of range."));
  AwbHandle::Destroy(handle);
}

TEST(AwbBank, WriterRefusesWhatItCannotWrite) {
  std::string error;
  Bytes out;
  AwbWriterOptions options;
  EXPECT_FALSE(AwbWrite({{1, {}}, {1, {}}}, options, &out, &error));
  EXPECT_NE(error.find("duplicate"), std::string::npos);
  EXPECT_FALSE(AwbWrite({{70000, {}}}, options, &out, &error));
  options.position_width = 2;
  EXPECT_FALSE(AwbWrite({{1, Bytes(70000)}}, options, &out, &error));
  options.position_width = 3;
  EXPECT_FALSE(AwbWrite({}, options, &out, &error));
}

}  // namespace
