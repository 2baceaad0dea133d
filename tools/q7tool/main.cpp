// q7tool: writes and reads the game's data formats (test fixtures, the sample
// game) and looks inside a data directory. Subcommands arrive with the formats.
#include <cstdio>
#include <cstring>

namespace {

int PrintHelp(FILE* out) {
  std::fprintf(out,
               "Usage: q7tool <command> [arguments]\n"
               "\n"
               "Commands:\n"
               "  help            this text\n"
               "\n"
               "Each data format of the game gets its commands here as the engine learns to read it.\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 ||
      std::strcmp(argv[1], "help") == 0) {
    return PrintHelp(stdout);
  }
  std::fprintf(stderr, "q7tool: unknown command \"%s\"\n", argv[1]);
  PrintHelp(stderr);
  return 2;
}
