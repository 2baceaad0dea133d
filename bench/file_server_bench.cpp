// The file server's load thread against raw reads of the same bytes, measured in
// the same run: a 64 MB plain file and a 64 MB content in a "$CMP" container
// (16 KB blocks, codec 7), each loose and inside a CPK archive (stored entries).
// A load is LoadSync: this thread steps the chain and reads a plain file itself
// (a "$CMP" one is read by the load thread while this one sleeps). The baseline is a pread loop in 512 KB pieces (the load
// thread's read size) over the same file bytes; every pass writes the same
// destination. Counter "vs_pread" = pread time / load time over all iterations
// (1.0: as fast as the raw reads; the goal for plain files is 0.95 or more);
// "vs_pread_median" the median of the iterations' own ratios (a pass that
// waited for a core on a loaded machine moves the sums, not the median);
// "vs_pread_thread" (and its median) the same pread loop run on an engine
// thread of its own that this thread wakes and waits for, as the load
// thread: the cost of reading on another thread at all, so that what is left
// below 1.0 there is the server's own work; "vs_handle_loop" the same against
// a loop of middleware-handle reads on the calling thread (the file system
// stand-in's own cost). "MB/s" counts content bytes (expanded for the
// container); "vs_pread_cpu" = the pread loop's process CPU time / the load's
// (steadier than wall time on a loaded machine, where each hand-over between
// threads may wait for a core). The order of the passes turns round every
// iteration. The table's own "CPU" column is the calling thread's time over
// whole iterations, the baseline passes on it included: it is not the load's
// cost. The "_cold" cases drop the file's pages from the page cache before
// each read, so that both read from the disk.
//
// Reads on another thread than the baseline's get another core: one that was
// idle just before, and in a virtual machine shared with other work also the
// one other tasks wake on (a sched trace showed the load thread preempted per
// millisecond run two to three times as often as the calling thread). That is
// what "vs_pread_thread" shows, and why a synchronous load reads a plain file
// on its own thread. For a figure of the "$CMP" cases' reads alone, pin the
// process to one core (`taskset -c 2 file_server_bench`).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "files/cmp_container.h"
#include "files/cri_file_system.h"
#include "files/file_server.h"
#include "files/file_system_glue.h"
#include "writers/cpk_writer.h"
#include "kernel/heap.h"
#include "kernel/job_server.h"
#include "kernel/thread.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t kContentSize = size_t(64) << 20;
constexpr size_t kPiece = size_t(512) << 10;

// Compressible mixed content: text-like words, runs and some noise. Large
// buffers come from the "Main" heap: operator new serves the smaller "Kernel" heap.
void MixedContent(uint8_t* out, size_t n) {
  static const char* const kWords[] = {"the ", "quorava ", "trial ", "of ", "class ", "and ", "a ", "casino ",
                                       "scene.\n", "minigame, ", "file ", "Briselvekto "};
  std::mt19937 random(7);
  size_t at = 0;
  auto put = [&](uint8_t byte) {
    if (at < n) out[at++] = byte;
  };
  while (at < n) {
    const size_t length = 2000 + random() % 30000;
    switch (random() % 4) {
      case 0:
      case 1:
        for (size_t i = 0; i < length; ++i)
          for (const char* w = kWords[random() % 12]; *w != '\0'; ++w) put(uint8_t(*w));
        break;
      case 2:
        for (size_t i = 0; i < length;) {
          const size_t run = 1 + random() % 200;
          const uint8_t value = uint8_t(random() % 6);
          for (size_t k = 0; k < run; ++k) put(value);
          i += run;
        }
        break;
      default:
        for (size_t i = 0; i < length / 4; ++i) put(uint8_t(random()));
        break;
    }
  }
}

void WriteFile(const fs::path& path, const uint8_t* bytes, size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  if (!out) q7bench::SetupFailed("could not write " + path.string());
}

struct Fixture {
  fs::path root;
  std::string root_text;
  uint8_t* content = nullptr;
  size_t packed_size = 0;
  PartitionDescriptor partition{"archive.cpk", 0, 2, 1, 0};
  KtFileServer* server = nullptr;
  uint8_t* destination = nullptr;
  bool ok = false;
};

Fixture& Setup();

// Files written once per process; the server and its job workers live as long.
void Build(Fixture& x) {
  x.root = fs::temp_directory_path() / ("q7_file_server_bench_" + std::to_string(::getpid()));
  fs::remove_all(x.root);
  x.root_text = x.root.string();
  // The files go when the process ends.
  std::atexit([] { fs::remove_all(Setup().root); });
  x.content = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, kContentSize, 16, kKtHeapBack));
  if (x.content == nullptr) q7bench::SetupFailed("no memory for the content");
  MixedContent(x.content, kContentSize);
  size_t out_size = 0;
  CmpGetBufferSizes(&out_size, nullptr, kCmpCodecBestLz, kContentSize);
  uint8_t* packed = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, out_size, 16, kKtHeapBack));
  if (packed == nullptr) q7bench::SetupFailed("no memory for the packed copy");
  x.packed_size = CmpEncode(packed, out_size, nullptr, 0, x.content, kContentSize, 16, kCmpCodecBestLz);
  if (x.packed_size == 0) q7bench::SetupFailed("the content did not pack");
  WriteFile(x.root / "loose" / "plain.bin", x.content, kContentSize);
  WriteFile(x.root / "loose" / "pack.cmp", packed, x.packed_size);
  {
    std::vector<CpkWriterEntry> entries(2);
    entries[0].path = "cpk/plain.bin";
    entries[0].data.assign(x.content, x.content + kContentSize);
    entries[1].path = "cpk/pack.cmp";
    entries[1].data.assign(packed, packed + x.packed_size);
    KtHeapFree(packed);
    Bytes archive;
    std::string error;
    if (!CpkWrite(entries, CpkWriterOptions(), &archive, &error)) q7bench::SetupFailed("the archive: " + error);
    WriteFile(x.root / "archive.cpk", archive.data(), archive.size());
  }

  // Written back before any timing: the write-back of a quarter of a gigabyte
  // otherwise goes on under the first cases, and a cold read competes with it
  // for the disk (one cold load took a second where its pread took 30 ms).
  for (const char* file : {"loose/plain.bin", "loose/pack.cmp", "archive.cpk"}) {
    const int fd = ::open((x.root / file).c_str(), O_RDONLY);
    if (fd < 0 || ::fdatasync(fd) != 0) q7bench::SetupFailed("could not write back " + (x.root / file).string());
    ::close(fd);
  }

  auto* jobs = new KtJobServer();
  if (jobs != nullptr) jobs->CreateCpuThreads();
  KtFileServerSettings settings;
  settings.host_root = x.root_text.c_str();
  settings.partitions = &x.partition;
  settings.partition_count = 1;
  x.server = new KtFileServer(settings);
  if (!x.server->IsFileSystemReady() || IsPartitionBad(0)) q7bench::SetupFailed("the file server did not mount " + x.root_text);
  x.destination = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapMain, kContentSize, 128, kKtHeapBack));
  if (x.destination == nullptr) q7bench::SetupFailed("no memory for the destination");
  // Its pages are made now: otherwise the first timed pass of a case run on
  // its own (a cold one, which reads nothing untimed) would fault them in.
  std::memset(x.destination, 0, kContentSize);
  x.ok = true;
}

Fixture& Setup() {
  static Fixture f;
  static const bool built = (Build(f), true);
  (void)built;
  return f;
}

// Where the file's bytes lie: the loose file, or the archive at the entry's offset.
bool Locate(const char* name, std::string* path, int64_t* offset, int64_t* size) {
  char resolved[KtFileHandle::kPathSize];
  KtFileHandle* handle = KtFileHandle::Open(name, true);
  if (handle == nullptr) return false;
  *size = handle->GetSize();
  const bool loose = handle->IsLooseFile();
  const std::string handle_path = handle->GetPath();
  handle->Close();
  if (loose) {
    *path = handle_path;
    *offset = 0;
    return true;
  }
  CriFsBinderFileInfo info;
  ResolveArchivePath(name, resolved, sizeof(resolved));
  // The glue's binder is not exposed; a binder of our own finds the entry alike.
  CriFsBinder* binder = CriFsBinderCreate();
  const CriFsBindId id = CriFsBinderBindCpk(binder, (Setup().root / "archive.cpk").c_str());
  while (CriFsBinderGetStatus(id) == kCriFsBinderStatusAnalyze) CriFsExecuteServer();
  const bool found = CriFsBinderFind(binder, resolved, &info);
  if (found) {
    *path = info.bound_path;
    *offset = info.offset;
  }
  CriFsBinderDestroy(binder);
  return found;
}

// The process's CPU time: what a pass costs whichever thread does the work,
// without the time its threads waited for a core on a loaded machine.
double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double PreadSeconds(const std::string& path, int64_t offset, int64_t size, uint8_t* out) {
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  for (int64_t done = 0; done < size;) {
    const ssize_t got = ::pread(fd, out + done, size_t(std::min<int64_t>(int64_t(kPiece), size - done)),
                                off_t(offset + done));
    if (got <= 0) break;
    done += got;
  }
  ::close(fd);
  benchmark::ClobberMemory();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// The pread loop on an engine thread of its own, woken for each pass as the
// load thread is and waited for as LoadSync waits: what any read on a thread
// other than the caller's pays (two hand-overs, a core that was idle) without
// the server's own work.
class PreadThread : public KtThread {
 public:
  PreadThread() : KtThread("q7_bench_pread_thread", kKtThreadHookMain, nullptr) {}
  ~PreadThread() override { Stop(); }

  // One pass timed on the calling thread, from the wake to the seen end.
  double Pass(const std::string& path, int64_t offset, int64_t size, uint8_t* out) {
    path_ = &path;
    offset_ = offset;
    size_ = size;
    out_ = out;
    const auto start = std::chrono::steady_clock::now();
    ClearReady();
    Wake();
    WaitReady();
    benchmark::ClobberMemory();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
  }

  int32_t Run() override {
    for (;;) {
      WaitWake(0);
      if (stop_requested()) break;
      if (path_ != nullptr) PreadSeconds(*path_, offset_, size_, out_);
      SetReady();
    }
    return 0;
  }

 private:
  const std::string* path_ = nullptr;
  int64_t offset_ = 0;
  int64_t size_ = 0;
  uint8_t* out_ = nullptr;
};

// The same bytes read through one middleware handle on this thread, in 512 KB
// reads: what the load thread's reads cost without the thread and the chain.
double HandleSeconds(const char* name, int64_t size, uint8_t* out) {
  const auto start = std::chrono::steady_clock::now();
  KtFileHandle* handle = KtFileHandle::Open(name, true);
  if (handle == nullptr) return 0;
  for (int64_t done = 0; done < size; done += int64_t(kPiece))
    handle->ReadBytes(out + done, std::min<int64_t>(int64_t(kPiece), size - done), true);
  handle->Close();
  benchmark::ClobberMemory();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
}

// Drops the file's pages from the page cache (written back first: dirty pages
// stay), so that the next read comes from the disk.
void DropCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) q7bench::SetupFailed("cannot open " + path);
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// `cold`: the file's pages are dropped before the baseline and before the load.
void BM_FileServerLoad(benchmark::State& state, const char* name, bool cold) {
  Fixture& f = Setup();
  if (!f.ok) return state.SkipWithError("setup failed");
  std::string path;
  int64_t offset = 0;
  int64_t size = 0;
  if (!Locate(name, &path, &offset, &size)) return state.SkipWithError("file not found");

  KtFileServer* server = f.server;
  server->SetChunkSectors(256);
  // Started as the load thread is; it lives as long as the server.
  static PreadThread* const pread_thread = [] {
    auto* thread = new PreadThread();
    thread->StartNormal(0x10000);
    return thread;
  }();
  if (!pread_thread->started()) q7bench::SetupFailed("the pread thread did not start");
  // Every pass writes the same buffer. A buffer of its own gave the baseline
  // another offset within its pages, and the kernel's copy out of the page
  // cache goes at a speed of its own for each (offsets 0x000 and 0x800 against
  // 0x080..0x180 differed by up to a tenth here).
  uint8_t* const out = f.destination;
  KtFile file(name, out, int32_t(kContentSize));
  bool loaded = true;
  auto load = [&] {
    const auto start = std::chrono::steady_clock::now();
    file.Reopen(name, out, int32_t(kContentSize));
    server->LoadSync(&file);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    loaded = loaded && file.IsLoaded();
    return took.count();
  };
  // The page-cached cases read the bytes once untimed (the files were just
  // written, and a first pass also touches the readers for the first time):
  // one slow first pass made the whole ratio.
  if (!cold) {
    PreadSeconds(path, offset, size, out);
    HandleSeconds(name, size, out);
    load();
  }
  double pread_seconds = 0;
  double thread_seconds = 0;
  double load_seconds = 0;
  double handle_seconds = 0;
  double pread_cpu = 0;
  double load_cpu = 0;
  std::vector<double> pair_ratios;
  std::vector<double> thread_ratios;
  // Each iteration times the baselines and a load back to back, so that all
  // see the same machine; the iteration's reported time is the load's. The
  // order turns round every iteration, so that neither side always follows its
  // own pass or always comes first after this thread slept.
  bool load_first = false;
  for (auto _ : state) {
    double pread = 0;
    double on_thread = 0;
    double seconds = 0;
    auto baseline = [&] {
      if (cold) DropCache(path);
      const double cpu_start = ProcessCpuSeconds();
      pread = PreadSeconds(path, offset, size, out);
      pread_cpu += ProcessCpuSeconds() - cpu_start;
    };
    auto thread_baseline = [&] {
      if (cold) DropCache(path);
      on_thread = pread_thread->Pass(path, offset, size, out);
    };
    auto handle_loop = [&] {
      if (cold) DropCache(path);
      handle_seconds += HandleSeconds(name, size, out);
    };
    auto timed_load = [&] {
      if (cold) DropCache(path);
      const double cpu_start = ProcessCpuSeconds();
      seconds = load();
      load_cpu += ProcessCpuSeconds() - cpu_start;
    };
    if (!load_first) {
      baseline();
      thread_baseline();
      handle_loop();
      timed_load();
    } else {
      timed_load();
      handle_loop();
      thread_baseline();
      baseline();
    }
    load_first = !load_first;
    pread_seconds += pread;
    thread_seconds += on_thread;
    load_seconds += seconds;
    if (seconds > 0) {
      pair_ratios.push_back(pread / seconds);
      thread_ratios.push_back(on_thread / seconds);
    }
    state.SetIterationTime(seconds);
  }
  // The bytes are checked from a cleared buffer: every pass writes the same ones.
  std::memset(out, 0, kContentSize);
  load();
  if (!loaded) return state.SkipWithError("load failed");
  if (std::memcmp(out, f.content, kContentSize) != 0) return state.SkipWithError("bytes differ");
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double iterations = double(state.iterations());
  state.counters["vs_pread"] = pread_seconds / load_seconds;
  state.counters["vs_pread_median"] = median(pair_ratios);
  state.counters["vs_pread_thread"] = thread_seconds / load_seconds;
  state.counters["vs_pread_thread_median"] = median(thread_ratios);
  state.counters["vs_pread_cpu"] = load_cpu > 0 ? pread_cpu / load_cpu : 0.0;
  state.counters["MB/s"] = double(kContentSize) * iterations / load_seconds / 1e6;
  state.counters["vs_handle_loop"] = handle_seconds / load_seconds;
  state.counters["file_MB"] = double(size) / 1e6;
  state.counters["pread_MB/s"] = double(size) * iterations / pread_seconds / 1e6;
}

BENCHMARK_CAPTURE(BM_FileServerLoad, plain_loose, "loose/plain.bin", false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FileServerLoad, plain_cpk, "cpk/plain.bin", false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FileServerLoad, plain_loose_cold, "loose/plain.bin", true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FileServerLoad, plain_cpk_cold, "cpk/plain.bin", true)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FileServerLoad, cmp_loose, "loose/pack.cmp", false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);
BENCHMARK_CAPTURE(BM_FileServerLoad, cmp_cpk, "cpk/pack.cmp", false)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace
