// The movie's byte stream over the engine's streaming file handle, for a
// loose file of the data directory and for an entry of a bound archive.
#include "media/cri_byte_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_system_glue.h"
#include "support/temp_folder.h"
#include "writers/cpk_writer.h"

namespace {

std::vector<uint8_t> MovieBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
  return bytes;
}

constexpr size_t kSize = 5000;

class CriByteStreamTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const std::vector<uint8_t> bytes = MovieBytes(kSize);
    q7test::WriteFile(folder_.path() / "loose.mp4", bytes);
    CpkWriterEntry entry;
    entry.path = "movie/packed.mp4";
    entry.data = bytes;
    std::vector<uint8_t> archive;
    std::string error;
    ASSERT_TRUE(CpkWrite({entry}, CpkWriterOptions(), &archive, &error)) << error;
    q7test::WriteFile(folder_.path() / "movies.cpk", archive);
    FileSystemSettings settings;
    settings.host_root = folder_.text().c_str();
    settings.partitions = partitions_;
    settings.partition_count = 1;
    SetFileSystemSettings(settings);
    ASSERT_TRUE(InitFileSystem());
    BindPartitions(-1);
  }
  void TearDown() override {
    if (IsFileSystemInitialized()) ShutdownFileSystem();
  }

  q7test::TempFolder folder_{"q7_movie_stream"};
  const PartitionDescriptor partitions_[1] = {{"movies.cpk", 0, 0, 1, 0}};
};

TEST_P(CriByteStreamTest, ReadsSeeksAndEndsWithinTheFile) {
  CCriByteStream stream(GetParam());
  ASSERT_TRUE(stream.IsOpen());
  const std::vector<uint8_t> expected = MovieBytes(kSize);
  uint64_t length = 0, position = 0;
  int32_t end = 0, capabilities = 0;
  ASSERT_EQ(stream.GetLength(&length), MovieStreamResult::kOk);
  EXPECT_EQ(length, kSize);
  EXPECT_EQ(stream.GetCapabilities(&capabilities), MovieStreamResult::kOk);
  EXPECT_EQ(capabilities, 5);
  EXPECT_EQ(stream.SetLength(1), MovieStreamResult::kNotImpl);
  EXPECT_EQ(stream.Flush(), MovieStreamResult::kNotImpl);

  // A read in the middle, then one that asks for more than is left.
  std::vector<uint8_t> buffer(4096);
  uint32_t read = 0;
  ASSERT_EQ(stream.SetCurrentPosition(1000), MovieStreamResult::kOk);
  ASSERT_EQ(stream.Read(buffer.data(), 1500, &read), MovieStreamResult::kOk);
  EXPECT_EQ(read, 1500u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 1500, expected.begin() + 1000));
  ASSERT_EQ(stream.Read(buffer.data(), 4096, &read), MovieStreamResult::kOk);
  EXPECT_EQ(read, kSize - 2500);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + read, expected.begin() + 2500));
  // The position advances by what was read, not by what was asked.
  ASSERT_EQ(stream.GetCurrentPosition(&position), MovieStreamResult::kOk);
  EXPECT_EQ(position, kSize);
  ASSERT_EQ(stream.IsEndOfStream(&end), MovieStreamResult::kOk);
  EXPECT_EQ(end, 1);
  ASSERT_EQ(stream.Read(buffer.data(), 10, &read), MovieStreamResult::kOk);
  EXPECT_EQ(read, 0u);

  // Positions past the size are refused and leave the position where it was.
  EXPECT_EQ(stream.SetCurrentPosition(kSize + 1), MovieStreamResult::kInvalidArg);
  const struct {
    int32_t origin;
    int64_t offset;
    MovieStreamResult result;
    uint64_t position;
  } seeks[] = {
      {0, 100, MovieStreamResult::kOk, 100},
      {1, 50, MovieStreamResult::kOk, 150},
      {1, -150, MovieStreamResult::kOk, 0},
      {1, -1, MovieStreamResult::kInvalidArg, 0},
      {2, static_cast<int64_t>(kSize), MovieStreamResult::kOk, kSize},  // any other origin is the start
      {0, static_cast<int64_t>(kSize) + 1, MovieStreamResult::kInvalidArg, kSize},
      {1, 1, MovieStreamResult::kInvalidArg, kSize},
  };
  for (const auto& seek : seeks) {
    SCOPED_TRACE(testing::Message() << seek.origin << " " << seek.offset);
    EXPECT_EQ(stream.Seek(seek.origin, seek.offset, &position), seek.result);
    EXPECT_EQ(position, seek.position);
    ASSERT_EQ(stream.IsEndOfStream(&end), MovieStreamResult::kOk);
    EXPECT_EQ(end, position >= kSize ? 1 : 0);
  }

  // Null pointers, then a closed stream.
  EXPECT_EQ(stream.GetLength(nullptr), MovieStreamResult::kPointer);
  EXPECT_EQ(stream.Read(nullptr, 1, &read), MovieStreamResult::kPointer);
  EXPECT_EQ(stream.Seek(0, 0, nullptr), MovieStreamResult::kPointer);
  EXPECT_EQ(stream.Close(), MovieStreamResult::kOk);
  EXPECT_EQ(stream.GetLength(&length), MovieStreamResult::kHandle);
  EXPECT_EQ(stream.Read(buffer.data(), 1, &read), MovieStreamResult::kHandle);
  EXPECT_EQ(stream.SetCurrentPosition(0), MovieStreamResult::kHandle);
  EXPECT_EQ(stream.Close(), MovieStreamResult::kHandle);
}

INSTANTIATE_TEST_SUITE_P(LooseFileAndArchiveEntry, CriByteStreamTest,
                         testing::Values("loose.mp4", "movie/packed.mp4"));

TEST_F(CriByteStreamTest, AMissingFileIsNotOpen) {
  CCriByteStream stream("movie/none.mp4");
  EXPECT_FALSE(stream.IsOpen());
  uint64_t length = 0;
  EXPECT_EQ(stream.GetLength(&length), MovieStreamResult::kHandle);
  EXPECT_EQ(stream.GetLength(), -1);
}

}  // namespace
