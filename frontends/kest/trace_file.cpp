#include "frontends/kest/trace_file.h"

#include <cerrno>
#include <cstring>

#include "host/common/atomic_write.h"
#include "host/common/printable.h"

namespace {

std::FILE* traceFile;

}  // namespace

bool trace_file_open(const char* path) {
  trace_file_close();
  traceFile = std::fopen(path, "w");
  if (!traceFile) {
    std::fprintf(stderr, "kest: cannot write the trace file %s: %s\n", printable(path).c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

std::FILE* trace_file() { return traceFile; }

void trace_file_close() {
  if (!traceFile) return;
  // A full disk shows only here, in the stream's error flag or the last flush.
  const bool lost = std::ferror(traceFile) != 0;
  if (std::fclose(traceFile) != 0 || lost) {
    std::fprintf(stderr, "kest: the trace file was not fully written\n");
    note_output_failure();
  }
  traceFile = nullptr;
}
