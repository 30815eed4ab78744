// Which bits of each I/O register exist, as the console reads them back after
// a write: one mask for monochrome mode and one for colour mode (port 0x60).
// A 0 mask is a port where no register answers (a Color console reads 0
// there). A register stores its colour-mode bits and reads back those of the
// current mode. Ports with their own read or write rule (line counter, interrupt
// controller, keypad, serial port, system control, EEPROMs, cartridge) and the
// sound's ports keep 0xFF here and are handled where they live.
#pragma once
#include <array>
#include <cstdint>

#include "core/ws/io_ports.h"

struct PortBits {
  uint8_t mono = 0xFF;
  uint8_t colour = 0xFF;
};

namespace port_bits_detail {

constexpr void set(std::array<PortBits, 256>& t, int first, int last, uint8_t mono, uint8_t colour) {
  for (int p = first; p <= last; ++p) t[p] = {mono, colour};
}

constexpr void set(std::array<PortBits, 256>& t, int p, uint8_t mono, uint8_t colour) {
  set(t, p, p, mono, colour);
}

constexpr std::array<PortBits, 256> build() {
  std::array<PortBits, 256> t{};
  // Display
  set(t, port::DISPLAY_CTRL, 0x3F, 0x3F);  // layer enables, windows; bits 6-7 absent
  set(t, port::BACK_COLOR, 0x07, 0xFF);  // background: shade index / palette and colour
  set(t, port::SPR_BASE, 0x1F, 0x3F);  // sprite table base: 16 KiB / 32 KiB of RAM
  set(t, port::SPR_FIRST, 0x7F, 0x7F);  // first sprite 0-127
  set(t, port::MAP_BASE, 0x77, 0xFF);  // map bases: 16 KiB / 32 KiB of RAM
  set(t, port::LCD_ICON, 0x3F, 0x3F);
  set(t, 0x19, 0x00, 0x00);  // no register
  set(t, 0x1B, 0x00, 0x00);  // no register
  // Mono palettes: 3-bit shade indices; colour 0 of palettes 4-7 and 12-15
  // is transparent and not stored.
  for (int p = port::PALMONO_0; p <= port::PALMONO_LAST; ++p) {
    const bool transparentZero = (p & 1) == 0 && ((p - port::PALMONO_0) / 2) % 8 >= 4;
    const uint8_t bits = transparentZero ? 0x70 : 0x77;
    t[p] = {bits, bits};
  }
  // General DMA: colour mode only; addresses and length count whole words.
  set(t, port::GDMA_SRC_L, 0x00, 0xFE);
  set(t, port::GDMA_SRC_M, 0x00, 0xFF);
  set(t, port::GDMA_SRC_H, 0x00, 0x0F);
  set(t, 0x43, 0x00, 0x00);  // no register
  set(t, port::GDMA_DST_L, 0x00, 0xFE);
  set(t, port::GDMA_DST_M, 0x00, 0xFF);
  set(t, port::GDMA_LEN_L, 0x00, 0xFE);
  set(t, port::GDMA_LEN_H, 0x00, 0xFF);
  set(t, port::GDMA_CTRL, 0x00, 0xC0);  // start (reads 0 once done) and direction
  set(t, 0x49, 0x00, 0x00);  // no register
  set(t, port::SDMA_LAST, 0x5F, 0x00, 0x00);  // no register up to the display mode
  // System control 3: bit 7 reads 1 only on a SwanCrystal
  set(t, port::SYS_CTRL3, 0x7F, 0x7F);
  // No register (0x70-0x77 are the SwanCrystal's LCD timing)
  set(t, 0x61, 0x00, 0x00);
  set(t, 0x63, 0x00, 0x00);
  set(t, 0x6C, 0x7F, 0x00, 0x00);
  set(t, 0xA1, 0x00, 0x00);
  set(t, 0xAC, 0xAF, 0x00, 0x00);
  // Timers
  set(t, port::TMR_CTRL, port::TMR_TEST, 0x0F, 0x0F);
  return t;
}

}  // namespace port_bits_detail

inline constexpr std::array<PortBits, 256> PORT_BITS = port_bits_detail::build();

// The bits of port p that exist in the current mode.
inline uint8_t portBitsNow(uint8_t p, bool colourMode) {
  return colourMode ? PORT_BITS[p].colour : PORT_BITS[p].mono;
}
