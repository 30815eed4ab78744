// The 256-entry colour table the renderer's indices refer to, kept up to date
// from the monochrome shade and palette ports and from colour palette RAM.
#include <cstring>

#include "core/gpu/gpu.h"
#include "core/ws/io_ports.h"
#include "core/ws/state.h"

namespace {
constexpr uint16_t PALETTE_RAM = 0xFE00;
}  // namespace

void ws_gpu_shadePortWritten(Display& d, uint8_t portNumber, uint8_t value) {
  // Each pool port holds the levels of two shade numbers, the even one in the
  // low nibble.
  const int k = portNumber - port::PALMONO_POOL_0;
  if (k < 0 || k > 3) return;
  std::memcpy(d.shadeRgb[2 * k], d.schemeRgb[value & 0xF], 3);
  std::memcpy(d.shadeRgb[2 * k + 1], d.schemeRgb[value >> 4], 3);
  d.monoPaletteDirty = 0xFFFFFFFFu;
}

void ws_gpu_monoPalettePortWritten(Display& d, uint8_t portNumber) {
  if (portNumber < port::PALMONO_0 || portNumber > port::PALMONO_LAST) return;
  d.monoPaletteDirty |= 1u << ((portNumber - port::PALMONO_0) >> 1);
}

namespace {
// Entry 0-255 of the table from its colour word in palette RAM.
void colour_from_palette_ram(Machine& m, int entry) {
  const uint8_t* word = &m.ws.ram[PALETTE_RAM + 2 * entry];
  uint8_t* rgb = m.display.paletteRgb[entry];
  rgb[0] = static_cast<uint8_t>((word[1] & 0xF) << 4);
  rgb[1] = static_cast<uint8_t>(word[0] & 0xF0);
  rgb[2] = static_cast<uint8_t>((word[0] & 0xF) << 4);
}
}  // namespace

void ws_gpu_paletteRamChanged(Machine& m, uint16_t offset) {
  // Either byte of a colour word changes the entry; it is rebuilt from the
  // whole word as it now stands.
  if (offset < PALETTE_RAM) return;
  colour_from_palette_ram(m, ((offset & 0xFFFE) - PALETTE_RAM) >> 1);
}

void ws_gpu_refreshMonoPalette(Machine& m, int p) {
  Display& d = m.display;
  p &= 0xF;
  const uint32_t bit = 1u << p;
  if (!(d.monoPaletteDirty & bit)) return;
  d.monoPaletteDirty &= ~bit;
  // In the colour modes the table follows palette RAM; a palette marked
  // (the mode changed) is read back from there, as the monochrome one
  // overwrote its first colours.
  if (m.ws.videoMode != 0) {
    for (int c = 0; c < 16; ++c) colour_from_palette_ram(m, 16 * p + c);
    return;
  }
  const uint8_t lo = m.ws.ioPorts[port::PALMONO_0 + 2 * p];
  const uint8_t hi = m.ws.ioPorts[port::PALMONO_0 + 2 * p + 1];
  const uint8_t shade[4] = {static_cast<uint8_t>(lo & 7), static_cast<uint8_t>((lo >> 4) & 7),
                            static_cast<uint8_t>(hi & 7), static_cast<uint8_t>((hi >> 4) & 7)};
  for (int c = 0; c < 4; ++c) std::memcpy(d.paletteRgb[16 * p + c], d.shadeRgb[shade[c]], 3);
}
