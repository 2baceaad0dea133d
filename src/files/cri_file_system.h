#pragma once
// Our stand-in for the middleware kit's file system: a binder that holds bound
// CPK archives and single loose files, loaders that read byte ranges of the
// files found through it, and the server step that moves pending mounts along.
// Reads complete on the calling thread; status polling therefore always sees a
// finished load, which is all the engine relies on.
#include <cstdint>

class CpkUserHeap;  // formats/cpk_mount.h

// Library configuration, in the kit's order.
struct CriFsConfig {
  int32_t thread_model = 0;
  int32_t num_binders = 16;
  int32_t num_loaders = 16;
  int32_t num_group_loaders = 0;
  int32_t num_stdio_handles = 0;
  int32_t num_installers = 0;
  int32_t max_binds = 16;
  int32_t max_files = 16;
  int32_t max_path = 256;
  uint32_t version = 0x02730000;
};

// The heap the library takes its memory from (archive tables, decode buffers);
// kept, not copied. Null: the C library's.
void CriFsSetUserAllocator(CpkUserHeap* heap);

bool CriFsInitializeLibrary(const CriFsConfig& config);
void CriFsFinalizeLibrary();
bool CriFsIsInitialized();
// One step of the server processing: steps every mount that is still analysing.
void CriFsExecuteServer();

using CriFsBindId = uint32_t;  // 0 = none

enum CriFsBinderStatus : int32_t {
  kCriFsBinderStatusNone = 0,
  kCriFsBinderStatusAnalyze = 1,
  kCriFsBinderStatusComplete = 2,
  kCriFsBinderStatusUnbind = 3,
  kCriFsBinderStatusRemoved = 4,
  kCriFsBinderStatusInvalid = 5,
  kCriFsBinderStatusError = 6,
};

enum CriFsLoaderStatus : int32_t {
  kCriFsLoaderStatusStop = 0,
  kCriFsLoaderStatusLoading = 1,
  kCriFsLoaderStatusComplete = 2,
  kCriFsLoaderStatusError = 3,
};

struct CriFsBinder;
struct CriFsLoader;

// What a lookup through the binder finds.
struct CriFsBinderFileInfo {
  CriFsBindId bind_id = 0;
  const char* bound_path = nullptr;  // the file that holds the data (archive or loose file)
  int64_t offset = 0;                // data position within that file
  int64_t read_size = 0;             // stored bytes
  int64_t extract_size = 0;          // bytes after expansion
  bool compressed = false;           // CRILAYLA-expanded on load
  uint32_t codec = 0;                // the archive's decoder selector
};

CriFsBinder* CriFsBinderCreate();
// Unbinds everything still bound and frees the binder.
void CriFsBinderDestroy(CriFsBinder* binder);
// Starts mounting the archive at `path`; 0 when the bind cannot even start (no
// library, no free bind, null path). The mount goes on through the status calls.
CriFsBindId CriFsBinderBindCpk(CriFsBinder* binder, const char* path);
// Binds one loose file by itself. A missing file still binds: its status
// completes and its size reads -1 (so it is reported once as not found).
CriFsBindId CriFsBinderBindFile(CriFsBinder* binder, const char* path);
bool CriFsBinderUnbind(CriFsBindId id);
// Work-area bytes a bind of the archive at `path` needs (its header is read on a
// scratch mount); -1 when the archive cannot be analysed.
int64_t CriFsBinderGetWorkSizeBindCpk(const char* path);
// Turns on the block checksum test of a CPK bind; only before its first status call.
bool CriFsBinderEnableTocCrcCheck(CriFsBindId id);
// Higher priorities are searched first; among equals, the earlier bind.
bool CriFsBinderSetPriority(CriFsBindId id, int32_t priority);
// Steps a pending mount; kCriFsBinderStatusInvalid for an unknown id.
CriFsBinderStatus CriFsBinderGetStatus(CriFsBindId id);
// Number of entries of a mounted archive; -1 otherwise.
int32_t CriFsBinderGetCpkFileCount(CriFsBindId id);
// The bound file's size (archive or loose file); -1 when unknown.
int64_t CriFsBinderGetBoundFileSize(CriFsBindId id);
// Finds `path` in the binds of `binder` (mounted archives case-insensitively,
// '/' and '\' alike; loose-file binds by their exact path). False when absent.
bool CriFsBinderFind(CriFsBinder* binder, const char* path, CriFsBinderFileInfo* info);
// Size after expansion of `path`: through the binder, or with a null binder as a
// loose file of the host's file system. -1 when not found.
int64_t CriFsBinderGetFileSize(CriFsBinder* binder, const char* path);
// Number of binds alive in the library (for checks of leaks).
int32_t CriFsGetBindCount();

CriFsLoader* CriFsLoaderCreate();
void CriFsLoaderDestroy(CriFsLoader* loader);
void CriFsLoaderSetReadUnitSize(CriFsLoader* loader, int64_t unit);
int64_t CriFsLoaderGetReadUnitSize(const CriFsLoader* loader);
// Loads `size` bytes from `offset` of `path` (found through `binder`, or a loose
// file when the binder is null or does not know it) into `buffer`. The load
// stops at the end of the file; false when it cannot start (loader busy, bad
// arguments). A missing file or a failed read ends in kCriFsLoaderStatusError.
bool CriFsLoaderLoad(CriFsLoader* loader, CriFsBinder* binder, const char* path, int64_t offset, int64_t size,
                     void* buffer, int64_t buffer_size);
bool CriFsLoaderStop(CriFsLoader* loader);
CriFsLoaderStatus CriFsLoaderGetStatus(const CriFsLoader* loader);
// Why the loader's last load ended in error ("" when it did not); a stop keeps it.
const char* CriFsLoaderGetError(const CriFsLoader* loader);
int64_t CriFsLoaderGetLoadedSize(const CriFsLoader* loader);
