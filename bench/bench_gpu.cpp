// The scanline renderer on a busy picture: both screens with scroll, the
// screen 2 window and 128 sprites, drawn for the 144 visible lines of one
// frame. Cartridges that are bound by drawing spend most of their frame here.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "core/gpu/gpu.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "tests/gpu/display_driving.h"

namespace {

// The benchmark's own machine (made once: it is large).
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

constexpr uint32_t MAP1 = 0x1000;
constexpr uint32_t MAP2 = 0x1800;

void poke16(uint32_t address, uint16_t value) {
  cpu_writemem20(machine(), address, static_cast<uint8_t>(value));
  cpu_writemem20(machine(), address + 1, static_cast<uint8_t>(value >> 8));
}

// modePort selects the display mode (0x00 monochrome, 0xC0 4 bpp planar,
// 0xE0 4 bpp packed); vertical turns the picture.
void build_scene(uint8_t modePort, bool vertical) {
  std::memset(&machine().ws, 0, sizeof machine().ws);
  Display& d = machine().display;
  std::memset(d.tileCache, 0, sizeof d.tileCache);
  std::memset(d.paletteRgb, 0, sizeof d.paletteRgb);
  d.verticalOrientation = vertical;
  ws_set_colour_scheme(machine().display, 0);
  cpu_writeport(machine(), port::DISP_MODE, modePort);
  for (int k = 0; k < 4; ++k)
    cpu_writeport(machine(), port::PALMONO_POOL_0 + k, static_cast<uint8_t>(0x31 * k + 0x10));
  for (int p = port::PALMONO_0; p <= port::PALMONO_LAST; ++p)
    cpu_writeport(machine(), p, static_cast<uint8_t>(p * 0x25));
  // Tiles with every pixel value, some with zeros (transparent in 4 bpp).
  for (uint32_t a = 0x2000; a < 0xC000; ++a)
    cpu_writemem20(machine(), a, static_cast<uint8_t>((a * 0x9E3779B1u) >> 24));
  for (int i = 0; i < 256; ++i) poke16(0xFE00 + 2 * i, static_cast<uint16_t>(i * 0x111));
  for (int m = 0; m < 32; ++m)
    for (int c = 0; c < 32; ++c) {
      const uint16_t tile = static_cast<uint16_t>((m * 32 + c) & 0x1FF);
      // Mixed palettes (opaque and transparent), flips and banks.
      poke16(MAP1 + 64 * m + 2 * c, static_cast<uint16_t>(tile | ((c + m) & 15) << 9 | (c & 3) << 13));
      poke16(MAP2 + 64 * m + 2 * c,
             static_cast<uint16_t>((tile ^ 0x55) | ((c * 3 + m) & 15) << 9 | (m & 7) << 13));
    }
  cpu_writeport(machine(), port::MAP_BASE, (MAP2 / 0x800) << 4 | MAP1 / 0x800);
  place_screens(machine(), {3, 17, 250, 5, 8, 8, 215, 135});
  // 128 sprites spread over the picture, a few per line.
  machine().ws.spriteCount = WS_SPRITE_MAX;
  for (int i = 0; i < WS_SPRITE_MAX; ++i) {
    uint8_t* e = machine().ws.spriteTable + 4 * i;
    const uint16_t attr = static_cast<uint16_t>(i * 3 | (i & 7) << 9 | (i & 3) << 14);
    e[0] = static_cast<uint8_t>(attr);
    e[1] = static_cast<uint8_t>(attr >> 8);
    e[2] = static_cast<uint8_t>((i * 37) % 150);
    e[3] = static_cast<uint8_t>((i * 53) % 232);
  }
  ws_gpu_spriteTableChanged(machine().display);
  cpu_writeport(machine(), port::DISPLAY_CTRL,
                DISPLAY_SCR1_ENABLE | DISPLAY_SCR2_ENABLE | DISPLAY_SPR_ENABLE | DISPLAY_SCR2_WIN_ENABLE |
                    DISPLAY_SCR2_WIN_OUTSIDE);
  // The LCD is off until a game turns it on.
  cpu_writeport(machine(), port::LCD_CTRL, LCD_CTRL_DISPLAY_ON);
}

void BM_BusyFrame(benchmark::State& state) {
  build_scene(static_cast<uint8_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    draw_visible_frame(machine());
    benchmark::DoNotOptimize(machine().display.picture);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyFrame)
    ->ArgNames({"mode", "vertical"})
    ->Args({0xC0, 0})
    ->Args({0xE0, 0})
    ->Args({0x00, 0})
    ->Args({0xC0, 1});

// The same frame when every tile must be decoded again first (a display-mode
// write at the start of each frame).
void BM_BusyFrameAfterModeWrite(benchmark::State& state) {
  build_scene(0xC0, false);
  for (auto _ : state) {
    cpu_writeport(machine(), port::DISP_MODE, 0xC0);
    draw_visible_frame(machine());
    benchmark::DoNotOptimize(machine().display.picture);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusyFrameAfterModeWrite);

}  // namespace
