// Loads arbitrary bytes as a command program and runs every entry it can
// start for a few frames, with command functions that read their arguments
// in every form and select branch groups. Nothing may read outside the image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kernel/gsc_server.h"

namespace {

// Reads arguments of every kind and finishes on its second update.
int32_t Command(int32_t operation, void* work, int64_t /*value1*/, int64_t /*value2*/) {
  KtGscServer* server = KtGscServer::GetInstance();
  uint8_t* frames = static_cast<uint8_t*>(work);
  if (operation == kKtGscOperationBegin) {
    server->ResetArguments();
    server->ReadArgumentInt(7);
    server->ReadArgumentFloat(1.0f);
    if (const uint8_t* bytes = server->ReadArgument()) frames[1] = bytes[0];
    server->SkipArgument();
    server->SelectBranch(1, 0);
    server->SelectBranchByIndex(0);
    *frames = 0;
    return 0;
  }
  if (operation == kKtGscOperationUpdate) return ++*frames >= 2 ? 1 : 0;
  return 0;
}

const KtGscCommand kTable[] = {{0, Command}, {1, Command}, {2, Command}, {0x7FFF, Command}, {0, nullptr}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KtGscServer* server = [] {
    KtGscServerParameters parameters;
    parameters.command_table = kTable;
    parameters.program_capacity = 2;
    parameters.action_capacity = 16;
    return new KtGscServer(parameters);
  }();
  // The server writes nothing into programs, but they are its caller's: keep a copy of our own.
  std::vector<uint8_t> image(data, data + size);
  const int32_t program = server->LoadProgram(image.data(), image.size());
  if (program == 0) return 0;
  for (int32_t entry = -1; entry < 4; ++entry) server->StartAction(program, entry);
  for (int32_t frame = 0; frame < 8 && server->GetRunningCount() > 0; ++frame) server->UpdateAll();
  server->UnloadProgram(program);
  return 0;
}
