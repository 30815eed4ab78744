// Micro-benchmarks of the machine's hot paths on real cartridge code: one
// scanline's processor slice on the mixed instruction loop, and one whole
// frame of the render-bound cartridge.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/nec/nec.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "host/common/files.h"
#include "host/platform/platform.h"

namespace {

// The benchmark's own machine (made once: it is large).
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

// Creates the machine from one of the benchmark cartridges and lets it run
// its set-up code for a few frames.
bool start_machine(const char* name) {
  static uint8_t* image = nullptr;
  static bool platformUp = false;
  if (!platformUp) {
    platform_options.headless = true;
    platform_init();
    platformUp = true;
  }
  if (image) {
    SWAN_Exit(machine());
    std::free(image);
    image = nullptr;
  }
  char path[1024];
  std::snprintf(path, sizeof path, "%s/%s", KEST_BENCH_ROM_DIR, name);
  uint32_t size = 0;
  if (!load_rom(path, &image, &size) || !SWAN_Init(machine(), size, image)) return false;
  SWAN_Reset(machine());
  for (int i = 0; i < 10; ++i) ws_runFrame(machine(), 1);
  return true;
}

void BM_ProcessorSlice(benchmark::State& state) {
  if (!start_machine("cpu_bound.wsc")) {
    state.SkipWithError("cpu_bound.wsc did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(nec_execute(machine(), WS_CYCLES_PER_LINE));
}
BENCHMARK(BM_ProcessorSlice);

void BM_RenderBoundFrame(benchmark::State& state) {
  if (!start_machine("render_bound.wsc")) {
    state.SkipWithError("render_bound.wsc did not load");
    return;
  }
  for (auto _ : state) ws_runFrame(machine(), 1);
}
BENCHMARK(BM_RenderBoundFrame);

}  // namespace
