#include "save/save_slot_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/file_memory.h"
#include "platform/storefront.h"
#include "save/save_play_time.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/storefront_fixture.h"

namespace {

using platform::MemoryFileFaults;
using platform::MemoryFileSystem;

constexpr const char kRemote[] = "/home/tester/.local/share/briselvekto-q7/remote/";

platform::StorefrontOptions Options() { return q7test::TesterStorefrontOptions(); }

// The window thread's part: pumps the storefront's call results while it runs.
class PumpThread {
 public:
  explicit PumpThread(platform::Storefront* storefront)
      : thread_([this, storefront] {
          while (!stop_.load()) {
            storefront->Pump().Run();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
          storefront->Pump().Run();
        }) {}
  ~PumpThread() {
    stop_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// One "run of the game": a storefront and a slot manager over the in-memory disk,
// the window thread pumping; a fresh Session over the same disk is a restart.
struct Session {
  explicit Session(bool pump = true) : storefront(Options()), manager(&storefront.RemoteStorage()) {
    EnsureTestJobServer();
    if (pump) pumping = std::make_unique<PumpThread>(&storefront);
  }
  ~Session() { pumping.reset(); }

  // Steps the manager as its owner does once a frame, until the operation ends.
  int32_t Run() {
    for (int32_t frames = 0; manager.IsBusy(); ++frames) {
      manager.Step();
      if (frames > 100000) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return manager.GetResult();
  }

  platform::Storefront storefront;
  SaveSlotManager manager;
  std::unique_ptr<PumpThread> pumping;
};

// A new game's image that the load checks accept, told apart by the seed in
// its medals, its play time and the bytes of its bonus-mode block.
std::unique_ptr<SaveImage> MakeImage(uint8_t seed) {
  const bool had_save_data = SaveData::GetInstance() != nullptr;
  if (!had_save_data) CreateSaveData();
  SaveData::InitNewGame();
  auto image = std::make_unique<SaveImage>(SaveData::GetInstance()->live);
  if (!had_save_data) SaveData::Destroy();
  image->medals = seed;
  image->play_time = 1000u * seed;
  for (size_t i = 0; i < sizeof(image->bonus_block); ++i) image->bonus_block[i] = static_cast<uint8_t>(i * 31 + seed);
  return image;
}

SaveSlotHeader HeaderOf(int32_t chapter) {
  SaveSlotHeader header{};
  header.chapter = chapter;
  return header;
}

// The header a save of `image` carries (the load checks hold it to the
// image), dated 2026-01-01 until a write stamps it.
SaveSlotHeader HeaderFor(const SaveImage& image) {
  SaveSlotHeader header;
  BuildSlotHeader(image, SaveSlotHeaderTexts{}, &header);
  header.year = 126;
  header.month = 1;
  header.day = 1;
  return header;
}

std::vector<uint8_t> FileOf(const SaveSlotHeader& header, const SaveImage& image) {
  std::vector<uint8_t> file(kSaveFileSize);
  std::memcpy(file.data(), &header, sizeof(header));
  std::memcpy(file.data() + sizeof(header), &image, sizeof(image));
  return file;
}

int32_t Write(Session& session, int32_t slot, const SaveImage& image, SaveSlotHeader header, int32_t demo = 0) {
  session.manager.StartWrite(slot, &image, sizeof(SaveImage), &header, demo);
  return session.Run();
}

TEST(SaveSlotNamesTest, NamesOfNormalAndDemoSlots) {
  EXPECT_STREQ(GetSaveFileName(3, 0), "SAVE-DATA03.dat");
  EXPECT_STREQ(GetSaveFileName(12, 1), "SAVE-DATA-DEMO12.dat");
  EXPECT_STREQ(GetSaveFileName(29, 0), "SAVE-DATA29.dat");
  EXPECT_STREQ(GetSaveFileName(123, 0), "SAVE-DATA123.dat");
  EXPECT_EQ(kSaveFileSize, 279528u);
}

TEST(SaveSlotHeaderTest, Utf8ConversionSkipsWhatDoesNotFit) {
  struct Case {
    const char16_t* text;
    size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {u"abc", 8, "abc"},
      {u"abcdef", 4, "abc"},            // three bytes and the 0
      {u"\u3042b", 3, "b"},            // the three-byte character needs four with the 0
      {u"\u3042\u3044", 7, "\u3042\u3044"},
      {u"\U0001F600x", 5, "\U0001F600"},  // a surrogate pair becomes one four-byte character
      {nullptr, 4, ""},
  };
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 0x55, sizeof(out));
    ConvertToUtf8Bounded(c.text, out, c.size);
    EXPECT_STREQ(out, c.expected) << c.size;
  }
}

TEST(SaveSlotHeaderTest, LayoutOfTheHeader) {
  auto image = MakeImage(1);
  image->chapter = 3;
  image->save_point = 17;
  image->medals = 421;
  // 10000 hours, 7 minutes, 9 seconds.
  image->play_time = (10000ull * 3600 + 7 * 60 + 9) * 60 + 59;
  SaveSlotHeaderTexts texts;
  texts.title = u"Save";
  texts.chapter = u"Chapter 3";
  texts.save_point = u"Library";
  texts.medal_label = u"Medals";
  texts.medal_unit = u"pcs";
  texts.time_label = u"Time";
  texts.footer = u"Footer";
  SaveSlotHeader header;
  std::memset(&header, 0xCC, sizeof(header));
  BuildSlotHeader(*image, texts, &header);

  // Static: a job worker that read the source just before it was put back
  // may still ask it for the time after this test returns.
  static platform::ManualClock clock;
  clock.local = {2026, 12, 14, 17, 5, 42, 0, 1};
  platform::SetClockSource(&clock);
  header.StampDateTime();
  platform::SetClockSource(nullptr);

  const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
  auto text_at = [&](size_t offset) { return std::string(reinterpret_cast<const char*>(bytes + offset)); };
  EXPECT_EQ(text_at(0), "Save");
  EXPECT_EQ(text_at(128), "Chapter 3\u3000Library");
  EXPECT_EQ(text_at(256), "Medals 421 pcs\nTime 10000:07:09");
  EXPECT_EQ(text_at(1280), "Footer");
  // Zero-filled after each text.
  for (size_t i = 4; i < 128; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[1408], 126);  // 2026 - 1900
  EXPECT_EQ(bytes[1409], 12);
  EXPECT_EQ(bytes[1410], 14);
  EXPECT_EQ(bytes[1411], 17);
  EXPECT_EQ(bytes[1412], 5);
  EXPECT_EQ(bytes[1413], 42);
  EXPECT_EQ(bytes[1414], 0);
  EXPECT_EQ(bytes[1415], 0);
  int32_t words[3];
  std::memcpy(words, bytes + 1416, sizeof(words));
  EXPECT_EQ(words[0], 3);
  EXPECT_EQ(words[1], 17);
  EXPECT_EQ(words[2], 421);
  uint16_t hours = 0;
  std::memcpy(&hours, bytes + 1428, 2);
  EXPECT_EQ(hours, 9999);
  EXPECT_EQ(bytes[1430], 7);
  EXPECT_EQ(bytes[1431], 9);
}

TEST(SaveSlotManagerTest, SaveRestartLoadGivesTheSameImage) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  auto image = MakeImage(7);
  {
    Session session;
    static platform::ManualClock clock;  // outlives the job workers' reads (above)
    clock.local = {2031, 2, 3, 4, 5, 6, 0, 1};
    platform::SetClockSource(&clock);
    EXPECT_EQ(Write(session, 4, *image, HeaderFor(*image)), SaveSlotManager::kSucceeded);
    platform::SetClockSource(nullptr);
    EXPECT_EQ(session.manager.HasData(4), 1);  // cached for the list
    EXPECT_EQ(session.manager.GetHeader(4)->medals, 7);
    EXPECT_EQ(session.manager.GetHeader(4)->year, 131);
  }
  disk.Restart();
  std::vector<uint8_t> file;
  ASSERT_TRUE(disk.GetFile(std::string(kRemote) + "SAVE-DATA04.dat", &file));
  ASSERT_EQ(file.size(), kSaveFileSize);
  // The date of the write, stamped when it started, is in the stored header.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 1408, file.begin() + 1416),
            (std::vector<uint8_t>{131, 2, 3, 4, 5, 6, 0, 0}));
  EXPECT_EQ(std::memcmp(file.data() + kSaveSlotHeaderSize, image.get(), sizeof(SaveImage)), 0);

  Session session;
  auto loaded = std::make_unique<SaveImage>();
  std::memset(loaded.get(), 0, sizeof(SaveImage));
  session.manager.StartRead(4, loaded.get(), sizeof(SaveImage), 0);
  EXPECT_EQ(session.Run(), SaveSlotManager::kSucceeded);
  EXPECT_EQ(std::memcmp(loaded.get(), image.get(), sizeof(SaveImage)), 0);
  EXPECT_EQ(session.manager.GetRefusal(), "");

  // The demo files are others.
  session.manager.StartRead(4, loaded.get(), sizeof(SaveImage), 1);
  EXPECT_EQ(session.Run(), SaveDataJob::kNotFound + 2);
}

TEST(SaveSlotManagerTest, TheScanFindsExactlyTheSlotsWritten) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  auto image = MakeImage(3);
  const std::vector<int32_t> written = {0, 5, 17, 29};
  {
    Session session;
    for (int32_t slot : written) ASSERT_EQ(Write(session, slot, *image, HeaderOf(100 + slot)), 2);
    ASSERT_EQ(Write(session, 8, *image, HeaderOf(1), 1), 2);  // a demo file is not a normal slot
  }
  disk.Restart();
  Session session;
  session.manager.StartScan(0, 30, 0);  // 31 slots
  EXPECT_FALSE(session.manager.IsBusy());
  session.manager.StartScan(0, 29, 0);
  EXPECT_TRUE(session.manager.IsBusy());
  session.manager.StartRead(1, image.get(), sizeof(SaveImage), 0);  // ignored while scanning
  EXPECT_EQ(session.manager.GetOperation(), SaveSlotManager::kScan);
  EXPECT_EQ(session.Run(), SaveSlotManager::kSucceeded);
  for (int32_t i = 0; i < kSaveSlotCount; ++i) {
    const bool expected = std::find(written.begin(), written.end(), i) != written.end();
    EXPECT_EQ(session.manager.GetRecord(i).slot, i);
    EXPECT_EQ(session.manager.HasData(i), expected ? 1 : 0) << i;
    if (expected) {
      EXPECT_EQ(session.manager.GetHeader(i)->chapter, 100 + i);
    }
  }
  session.manager.StartScan(0, 29, 1);
  EXPECT_EQ(session.Run(), SaveSlotManager::kSucceeded);
  for (int32_t i = 0; i < kSaveSlotCount; ++i) EXPECT_EQ(session.manager.HasData(i), i == 8 ? 1 : 0) << i;

  session.manager.StartDelete(8, 1);
  EXPECT_EQ(session.Run(), SaveSlotManager::kSucceeded);
  session.manager.StartDelete(8, 1);
  EXPECT_EQ(session.Run(), SaveDataJob::kDeleteFailed + 2);
}

// A write the storefront refuses, or whose answer never comes, ends in failure
// and leaves the slot's cached header (and the file) as they were.
TEST(SaveSlotManagerTest, AFailedWriteKeepsTheOldHeaderAndFile) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  auto old_image = MakeImage(1);
  auto new_image = MakeImage(2);
  const std::string path = std::string(kRemote) + "SAVE-DATA06.dat";
  {
    Session session;
    ASSERT_EQ(Write(session, 6, *old_image, HeaderOf(1)), 2);
  }
  std::vector<uint8_t> old_file;
  ASSERT_TRUE(disk.GetFile(path, &old_file));

  // The disk is full: "storage full" (code 6).
  {
    Session session;
    session.manager.StartScan(0, 29, 0);
    ASSERT_EQ(session.Run(), 2);
    MemoryFileFaults full;
    full.disk_capacity = static_cast<int64_t>(kSaveFileSize) + 100;
    disk.SetFaults(full);
    EXPECT_EQ(Write(session, 6, *new_image, HeaderOf(9)), SaveDataJob::kStorageFull + 2);
    EXPECT_EQ(session.manager.GetHeader(6)->chapter, 1);
    disk.SetFaults({});
  }
  std::vector<uint8_t> after;
  ASSERT_TRUE(disk.GetFile(path, &after));
  EXPECT_EQ(after, old_file);

  // No pump runs: the answer never arrives, the job gives up.
  {
    Session session(/*pump=*/false);
    session.manager.GetJob().SetTimeoutMs(30);
    session.manager.StartScan(6, 6, 0);
    ASSERT_EQ(session.Run(), SaveDataJob::kReadFailed + 2);  // the header read times out too
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      EXPECT_EQ(Write(session, 7, *new_image, HeaderOf(9)), SaveDataJob::kWriteFailed + 2);
    });
    EXPECT_NE(log.find("given up"), std::string::npos) << log;
    EXPECT_EQ(session.manager.HasData(7), 0);
    EXPECT_EQ(session.manager.GetHeader(7), nullptr);
    // The late answer is dropped without touching anything.
    EXPECT_GT(session.storefront.Pump().Run(), 0);
  }
}

// A crash at any step of the atomic write, then a restart: the slot loads as the
// old save or the new one, whole.
TEST(SaveSlotManagerTest, ACrashAtEveryStepOfTheWriteLeavesOldOrNewWhole) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  auto old_image = MakeImage(11);
  auto new_image = MakeImage(12);
  const std::string path = std::string(kRemote) + "SAVE-DATA02.dat";
  bool saw_old = false;
  bool saw_new = false;
  for (int64_t step = 0;; ++step) {
    SCOPED_TRACE(step);
    disk.AddFile(path, FileOf(HeaderFor(*old_image), *old_image));
    MemoryFileFaults faults;
    faults.crash_at_step = step;
    disk.SetFaults(faults);
    int32_t written = 0;
    {
      Session session;
      written = Write(session, 2, *new_image, HeaderFor(*new_image));
    }
    const bool crashed = disk.HasCrashed();
    disk.Restart();
    Session session;
    auto loaded = std::make_unique<SaveImage>();
    session.manager.StartRead(2, loaded.get(), sizeof(SaveImage), 0);
    ASSERT_EQ(session.Run(), SaveSlotManager::kSucceeded);
    const bool is_old = std::memcmp(loaded.get(), old_image.get(), sizeof(SaveImage)) == 0;
    const bool is_new = std::memcmp(loaded.get(), new_image.get(), sizeof(SaveImage)) == 0;
    ASSERT_TRUE(is_old || is_new);
    saw_old = saw_old || is_old;
    saw_new = saw_new || is_new;
    if (crashed) {
      EXPECT_EQ(written, SaveDataJob::kWriteFailed + 2);
    } else {
      EXPECT_EQ(written, SaveSlotManager::kSucceeded);
      EXPECT_TRUE(is_new);
      break;
    }
  }
  EXPECT_TRUE(saw_old);
  EXPECT_TRUE(saw_new);
}

// Damaged saves are refused with a reason and a log line; the destination and
// the file are left as they were.
TEST(SaveSlotManagerTest, DamagedSavesAreRefusedAndLeftUntouched) {
  auto image = MakeImage(5);
  const std::vector<uint8_t> good = FileOf(HeaderFor(*image), *image);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + 100000), "100000 bytes"});
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 1432), "1432 bytes"});
  cases.push_back({"empty", {}, "0 bytes"});
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  cases.push_back({"one byte more", longer, "longer"});
  for (int32_t version : {7, 0, -1}) {
    std::vector<uint8_t> file = good;
    std::memcpy(file.data() + kSaveSlotHeaderSize + offsetof(SaveImage, format_version), &version, 4);
    cases.push_back({"version", file, "format version"});
  }
  // The header against its image and its own rules: what the image's range
  // checks cannot see.
  auto with_header = [&](const char* name, auto change, const char* reason) {
    SaveSlotHeader header = HeaderFor(*image);
    change(header);
    cases.push_back({name, FileOf(header, *image), reason});
  };
  with_header("header medals", [](SaveSlotHeader& h) { h.medals = 40; },
              "the slot header's medal count is 40, the save image's 5");
  with_header("header play time", [](SaveSlotHeader& h) { h.play_seconds = 3; },
              "the slot header's play time is 0:01:03, the save image's 0:01:23");
  with_header("header chapter", [](SaveSlotHeader& h) { h.chapter = 3; }, "the slot header's chapter is 3, the save image's 0");
  with_header("header month", [](SaveSlotHeader& h) { h.month = 13; }, "the slot header's month is 13, outside 1-12");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    const std::string path = std::string(kRemote) + "SAVE-DATA09.dat";
    disk.AddFile(path, c.file);
    Session session;
    auto destination = std::make_unique<SaveImage>();
    std::memset(destination.get(), 0xAB, sizeof(SaveImage));
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      session.manager.StartRead(9, destination.get(), sizeof(SaveImage), 0);
      EXPECT_EQ(session.Run(), SaveDataJob::kDamaged + 2);
    });
    EXPECT_NE(session.manager.GetRefusal().find(c.reason), std::string::npos) << session.manager.GetRefusal();
    EXPECT_NE(log.find("SAVE-DATA09.dat refused"), std::string::npos) << log;
    const auto* bytes = reinterpret_cast<const uint8_t*>(destination.get());
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(SaveImage), [](uint8_t b) { return b == 0xAB; }));
    std::vector<uint8_t> after;
    ASSERT_TRUE(disk.GetFile(path, &after));
    EXPECT_EQ(after, c.file);
    for (const std::string& call : disk.GetCallRecord()) {
      EXPECT_TRUE(call.rfind("create", 0) != 0 && call.rfind("remove", 0) != 0) << call;  // nothing written
    }
  }
}

TEST(SaveSlotManagerTest, StartsThatAreRefusedChangeNothing) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  Session session;
  auto image = MakeImage(1);
  SaveSlotHeader header{};
  session.manager.StartScan(-1, 3, 0);
  session.manager.StartScan(3, 2, 0);
  session.manager.StartWrite(-1, image.get(), sizeof(SaveImage), &header, 0);
  session.manager.StartWrite(0, nullptr, sizeof(SaveImage), &header, 0);
  session.manager.StartWrite(0, image.get(), 0, &header, 0);
  session.manager.StartWrite(0, image.get(), sizeof(SaveImage), nullptr, 0);
  session.manager.StartRead(-1, image.get(), sizeof(SaveImage), 0);
  session.manager.StartRead(0, nullptr, sizeof(SaveImage), 0);
  session.manager.StartDelete(-2, 0);
  EXPECT_FALSE(session.manager.IsBusy());
  EXPECT_EQ(session.manager.GetResult(), SaveSlotManager::kNeverStarted);

  // Without remote storage every operation ends with "no storage".
  SaveSlotManager none(nullptr);
  none.StartScan(0, 29, 0);
  while (none.IsBusy()) none.Step();
  EXPECT_EQ(none.GetResult(), SaveDataJob::kNoStorage + 2);
}

// The shut-down's wait: a save in flight whose answer only the pump delivers
// is finished before WaitForPendingSave returns.
TEST(SaveSlotManagerTest, QuittingWaitsForTheSaveInFlight) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  ASSERT_TRUE(platform::StartStorefront(Options()));
  {
    EnsureTestJobServer();
    SaveSlotManager manager(&platform::RunningStorefront()->RemoteStorage());
    auto image = MakeImage(4);
    SaveSlotHeader header = HeaderOf(3);
    manager.StartWrite(1, image.get(), sizeof(SaveImage), &header, 0);
    manager.Step();
    manager.Step();  // the write is pushed
    EXPECT_EQ(SaveDataJob::GetChangesInFlight(), 1);
    EXPECT_TRUE(WaitForPendingSave(10000));
    EXPECT_EQ(SaveDataJob::GetChangesInFlight(), 0);
    while (manager.IsBusy()) manager.Step();
    EXPECT_EQ(manager.GetResult(), SaveSlotManager::kSucceeded);
    EXPECT_TRUE(disk.HasFile(std::string(kRemote) + "SAVE-DATA01.dat"));
  }
  platform::StopStorefront();
  EXPECT_TRUE(WaitForPendingSave(0));  // nothing in flight
}

}  // namespace

namespace {

TEST(SavePlayTimeTest, TicksBetweenStamps) {
  struct Case {
    uint64_t stamp, now, ticks;
  };
  const Case cases[] = {
      {1000, 1000 + 60'000'000, 3600},  // two saves 60 seconds apart
      {0, 16'666, 0},                    // short of one tick
      {0, 16'667, 1},
      {5, 5 + 3'600'000'000ull, 216000},  // an hour
  };
  for (const Case& c : cases) EXPECT_EQ(PlayTimeTicksBetween(c.stamp, c.now), c.ticks) << c.now;
  // A clock that went back counts modulo 2^64: a huge time, not a negative one.
  EXPECT_GT(PlayTimeTicksBetween(10, 5), 1ull << 40);

  ASSERT_NE(CreateSaveData(), nullptr);
  SaveData* data = SaveData::GetInstance();
  data->live.play_time = 100;
  data->control.play_time_stamp = 2'000'000;
  AccountPlayTime(62'000'000);
  AccountPlayTime(62'000'000);  // nothing more
  EXPECT_EQ(data->live.play_time, 3700u);
  EXPECT_EQ(data->control.play_time_stamp, 62'000'000u);
  SaveData::Destroy();
}

// Each screen that opens checks every slot: a damaged file is told once while
// it stays as it is, and again when its damage changes or after it was
// written well in between.
TEST(SaveSlotManagerTest, ADamagedSaveIsToldOnceWhileItStaysTheSame) {
  auto image = MakeImage(6);
  const std::vector<uint8_t> good = FileOf(HeaderFor(*image), *image);
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  const std::string path = std::string(kRemote) + "SAVE-DATA11.dat";
  auto check = [&](size_t bytes, int32_t result) {
    disk.AddFile(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(bytes)));
    Session session;
    return q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      session.manager.StartCheck(11, 0);
      EXPECT_EQ(session.Run(), result);
    });
  };
  const std::string cut = "q7: warning: save: SAVE-DATA11.dat refused: the file is 120000 bytes, not " +
                          std::to_string(kSaveFileSize) + "\n";
  EXPECT_EQ(check(good.size(), SaveSlotManager::kSucceeded), "");  // whatever an earlier test told
  EXPECT_EQ(check(120000, SaveDataJob::kDamaged + 2), cut);
  EXPECT_EQ(check(120000, SaveDataJob::kDamaged + 2), "");  // the next screen's look
  EXPECT_NE(check(110000, SaveDataJob::kDamaged + 2).find("110000 bytes"), std::string::npos);
  EXPECT_EQ(check(good.size(), SaveSlotManager::kSucceeded), "");
  EXPECT_EQ(check(120000, SaveDataJob::kDamaged + 2), cut);
  {
    Session session;
    ASSERT_EQ(Write(session, 11, *image, HeaderFor(*image)), SaveSlotManager::kSucceeded);
  }
  EXPECT_EQ(check(120000, SaveDataJob::kDamaged + 2), cut);
}

}  // namespace
