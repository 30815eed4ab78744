// The Colour's sound DMA: once per sample period (4, 6, 12 or 24 kHz) one
// byte from the 20-bit source goes to channel 2's voice sample (port 0x89)
// or to Hyper Voice. Source and length count live; a one-shot transfer ends
// by clearing its enable bit, a repeating one starts again from the source
// and length the processor wrote. While held, the slots still come and
// deliver 0x00, and nothing counts. Each byte fetched takes 7 cycles from
// the processor (the bus is the DMA's for cycles 117-123 of its 128-cycle
// slot). In monochrome mode the ports read 0 and ignore writes.
#include "core/audio/sound.h"
#include "core/nec/registers.h"
#include "core/ws/io_ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFF;
// Cycles per byte for rates 0-3: 3072000 Hz / 4000, 6000, 12000, 24000.
constexpr int32_t RATE_PERIODS[4] = {768, 512, 256, 128};
constexpr int CH2 = 1;
constexpr int32_t CYCLES_PER_FETCH = 7;

// Colour mode as the display ports take it: one of the colour modes in 0x60.
inline bool colour_mode() { return pWS->videoMode != 0; }

uint32_t read_triple(uint8_t low) {
  const uint8_t* const P = pWS->ioPorts;
  return (uint32_t(P[low + 2]) << 16 | uint32_t(P[low + 1]) << 8 | P[low]) & ADDRESS_MASK;
}

void write_triple(uint8_t low, uint32_t value) {
  uint8_t* const P = pWS->ioPorts;
  P[low] = static_cast<uint8_t>(value);
  P[low + 1] = static_cast<uint8_t>(value >> 8);
  P[low + 2] = static_cast<uint8_t>((value >> 16) & SDMA_HIGH_MASK);
}

int32_t rate_period() { return RATE_PERIODS[pWS->ioPorts[port::SDMA_CTRL] & SDMA_RATE_MASK]; }

void deliver(uint8_t byte, int32_t cycle) {
  if (pWS->ioPorts[port::SDMA_CTRL] & SDMA_TO_HYPER_VOICE) {
    hyper_voice_input(byte, cycle);
  } else {
    sound_catch_up(CH2, CH2 + 1, cycle);
    pWS->ioPorts[port::SND_CH2_VOL] = byte;
  }
}

// One slot of the transfer, at a cycle of the frame.
void transfer(int32_t cycle) {
  WsState* const ws = pWS;
  uint8_t* const P = ws->ioPorts;
  const uint8_t control = P[port::SDMA_CTRL];
  if (control & SDMA_HOLD) {
    deliver(0, cycle);
    return;
  }
  uint32_t source = read_triple(port::SDMA_SRC_L);
  uint32_t length = read_triple(port::SDMA_LEN_L);
  deliver(cpu_readmem20(source), cycle);
  // Taken from the line's slice, which runs after this.
  nec_ICount -= CYCLES_PER_FETCH;
  source = (control & SDMA_DECREMENT ? source - 1 : source + 1) & ADDRESS_MASK;
  length = (length - 1) & ADDRESS_MASK;
  if (length == 0) {
    if (control & SDMA_REPEAT) {
      source = ws->sdma_start_source;
      length = ws->sdma_start_length;
    } else {
      P[port::SDMA_CTRL] = control & static_cast<uint8_t>(~SDMA_ENABLE);
    }
  }
  write_triple(port::SDMA_SRC_L, source);
  write_triple(port::SDMA_LEN_L, length);
}

}  // namespace

void ws_soundDmaLine(int line) {
  WsState* const ws = pWS;
  const int32_t lineEnd = (line + 1) * WS_CYCLES_PER_LINE;
  while ((ws->ioPorts[port::SDMA_CTRL] & SDMA_ENABLE) && ws->sdma_next < lineEnd) {
    transfer(ws->sdma_next);
    ws->sdma_next += rate_period();
  }
}

void ws_soundDma_writePort(uint8_t p, uint8_t value) {
  if (!colour_mode()) return;
  WsState* const ws = pWS;
  uint8_t* const P = ws->ioPorts;
  switch (p) {
    case port::SDMA_SRC_L:
    case port::SDMA_SRC_M:
    case port::SDMA_SRC_H:
      P[p] = p == port::SDMA_SRC_H ? value & SDMA_HIGH_MASK : value;
      ws->sdma_start_source = read_triple(port::SDMA_SRC_L);
      break;
    case port::SDMA_LEN_L:
    case port::SDMA_LEN_M:
    case port::SDMA_LEN_H:
      P[p] = p == port::SDMA_LEN_H ? value & SDMA_HIGH_MASK : value;
      ws->sdma_start_length = read_triple(port::SDMA_LEN_L);
      break;
    case port::SDMA_CTRL: {
      const bool starting = (value & SDMA_ENABLE) && !(P[p] & SDMA_ENABLE);
      P[p] = value & SDMA_CTRL_WRITABLE;
      // The first byte comes one sample period after the start; a transfer
      // of nothing ends at once.
      if (starting) ws->sdma_next = sound_now() + rate_period();
      if (read_triple(port::SDMA_LEN_L) == 0) P[p] &= static_cast<uint8_t>(~SDMA_ENABLE);
      break;
    }
    default:
      break;
  }
}

uint8_t ws_soundDma_readPort(uint8_t p) { return colour_mode() ? pWS->ioPorts[p] : 0; }
