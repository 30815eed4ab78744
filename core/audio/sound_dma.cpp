// The Colour's sound DMA: once per sample period (4, 6, 12 or 24 kHz) one
// byte from the 20-bit source goes to channel 2's voice sample (port 0x89)
// or to Hyper Voice. Source and length count live; a one-shot transfer ends
// by clearing its enable bit, a repeating one starts again from the source
// and length the processor wrote. While held, the slots still come and
// deliver 0x00, and nothing counts. Each byte fetched takes 7 cycles from
// the processor (the bus is the DMA's for cycles 117-123 of its 128-cycle
// slot). In monochrome mode the ports read 0 and ignore writes.
#include "core/audio/sound.h"
#include "core/nec/nec.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
// Cycles per byte for rates 0-3: 3072000 Hz / 4000, 6000, 12000, 24000.
constexpr int32_t RATE_PERIODS[4] = {768, 512, 256, 128};
constexpr int CH2 = 1;
constexpr int32_t CYCLES_PER_FETCH = 7;

// Colour mode as the display ports take it: one of the colour modes in 0x60.
inline bool colour_mode(const Machine& m) { return m.ws.videoMode != 0; }

uint32_t read_triple(Machine& m, uint8_t low) {
  const uint8_t* const P = m.ws.ioPorts;
  return (uint32_t(P[low + 2]) << 16 | uint32_t(P[low + 1]) << 8 | P[low]) & ADDRESS_MASK;
}

void write_triple(Machine& m, uint8_t low, uint32_t value) {
  uint8_t* const P = m.ws.ioPorts;
  P[low] = static_cast<uint8_t>(value);
  P[low + 1] = static_cast<uint8_t>(value >> 8);
  P[low + 2] = static_cast<uint8_t>((value >> 16) & SDMA_HIGH_MASK);
}

int32_t rate_period(Machine& m) { return RATE_PERIODS[m.ws.ioPorts[port::SDMA_CTRL] & SDMA_RATE_MASK]; }

void deliver(Machine& m, uint8_t byte, int32_t cycle) {
  if (m.ws.ioPorts[port::SDMA_CTRL] & SDMA_TO_HYPER_VOICE) {
    hyper_voice_input(m, byte, cycle);
  } else {
    sound_catch_up(m, CH2, CH2 + 1, cycle);
    m.ws.ioPorts[port::SND_CH2_VOL] = byte;
  }
}

// One slot of the transfer, at a cycle of the frame.
void transfer(Machine& m, int32_t cycle) {
  uint8_t* const P = m.ws.ioPorts;
  const uint8_t control = P[port::SDMA_CTRL];
  if (control & SDMA_HOLD) {
    deliver(m, 0, cycle);
    return;
  }
  uint32_t source = read_triple(m, port::SDMA_SRC_L);
  uint32_t length = read_triple(m, port::SDMA_LEN_L);
  deliver(m, cpu_readmem20(m, source), cycle);
  // Taken from the line's slice, which runs after this.
  nec_stall(m, CYCLES_PER_FETCH);
  source = (control & SDMA_DECREMENT ? source - 1 : source + 1) & ADDRESS_MASK;
  length = (length - 1) & ADDRESS_MASK;
  if (length == 0) {
    if (control & SDMA_REPEAT) {
      source = m.sound.state.sdma_start_source;
      length = m.sound.state.sdma_start_length;
    } else {
      P[port::SDMA_CTRL] = control & static_cast<uint8_t>(~SDMA_ENABLE);
    }
  }
  write_triple(m, port::SDMA_SRC_L, source);
  write_triple(m, port::SDMA_LEN_L, length);
}

}  // namespace

void ws_soundDmaLine(Machine& m, int line) {
  const int32_t lineEnd = (line + 1) * WS_CYCLES_PER_LINE;
  while ((m.ws.ioPorts[port::SDMA_CTRL] & SDMA_ENABLE) && m.sound.state.sdma_next < lineEnd) {
    transfer(m, m.sound.state.sdma_next);
    m.sound.state.sdma_next += rate_period(m);
  }
}

void ws_soundDma_writePort(Machine& m, uint8_t p, uint8_t value) {
  if (!colour_mode(m)) return;
  uint8_t* const P = m.ws.ioPorts;
  switch (p) {
    case port::SDMA_SRC_L:
    case port::SDMA_SRC_M:
    case port::SDMA_SRC_H:
      P[p] = p == port::SDMA_SRC_H ? value & SDMA_HIGH_MASK : value;
      m.sound.state.sdma_start_source = read_triple(m, port::SDMA_SRC_L);
      break;
    case port::SDMA_LEN_L:
    case port::SDMA_LEN_M:
    case port::SDMA_LEN_H:
      P[p] = p == port::SDMA_LEN_H ? value & SDMA_HIGH_MASK : value;
      m.sound.state.sdma_start_length = read_triple(m, port::SDMA_LEN_L);
      break;
    case port::SDMA_CTRL: {
      const bool starting = (value & SDMA_ENABLE) && !(P[p] & SDMA_ENABLE);
      P[p] = value & SDMA_CTRL_WRITABLE;
      // The first byte comes one sample period after the start; a transfer
      // of nothing ends at once.
      if (starting) m.sound.state.sdma_next = sound_now(m) + rate_period(m);
      if (read_triple(m, port::SDMA_LEN_L) == 0) P[p] &= static_cast<uint8_t>(~SDMA_ENABLE);
      break;
    }
    default:
      break;
  }
}

uint8_t ws_soundDma_readPort(const Machine& m, uint8_t p) { return colour_mode(m) ? m.ws.ioPorts[p] : 0; }
