#include "frontends/kest/trace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/nec/nec.h"
#include "host/common/atomic_write.h"
#include "host/common/printable.h"

namespace {

std::FILE* traceFile;

}  // namespace

bool trace_file_open(Machine& machine, const char* path, int firstFrame, int lastFrame) {
  trace_file_close(machine);
  traceFile = std::fopen(path, "w");
  if (!traceFile) {
    std::fprintf(stderr, "kest: cannot write the trace file %s: %s\n", printable(path).c_str(),
                 std::strerror(errno));
    return false;
  }
  nec_trace_to(machine, traceFile, firstFrame, lastFrame);
  return true;
}

void trace_file_close(Machine& machine) {
  if (!traceFile) return;
  nec_trace_to(machine, nullptr, 0, 0);
  // A full disk shows only here, in the stream's error flag or the last flush.
  const bool lost = std::ferror(traceFile) != 0;
  if (std::fclose(traceFile) != 0 || lost) {
    std::fprintf(stderr, "kest: the trace file was not fully written\n");
    note_output_failure();
  }
  traceFile = nullptr;
}
