// Stands in for kest or the system menu in the launcher's tests: writes its
// working directory and every argument, one per line, into "handover.txt"
// in its working directory, and ends with status 0.
#include <unistd.h>

#include <climits>
#include <cstdio>

int main(int argc, char** argv) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return 1;
  std::FILE* f = std::fopen("handover.txt", "w");
  if (!f) return 1;
  std::fprintf(f, "cwd %s\n", cwd);
  for (int i = 0; i < argc; ++i) std::fprintf(f, "arg %s\n", argv[i]);
  return std::fclose(f) == 0 ? 0 : 1;
}
