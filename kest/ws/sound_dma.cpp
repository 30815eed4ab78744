// Sound DMA: feeds channel 2's voice sample from memory, one byte per step.
#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "kest/ws/state.h"

namespace {
// A transfer whose remaining length falls this low has ended.
constexpr int32_t SDMA_MIN_LENGTH = 0x20;
}  // namespace

void ws_soundDmaStep() {
  uint8_t* const P = pWS->ioPorts;
  uint32_t source = uint32_t(P[port::SDMA_SRC_H]) << 16 | uint32_t(P[port::SDMA_SRC_M]) << 8 |
                    P[port::SDMA_SRC_L];
  int32_t length = int32_t(P[port::SDMA_LEN_H]) << 8 | P[port::SDMA_LEN_L];

  P[port::SND_CTRL] |= SND_CH2_ON | SND_CH2_VOICE;
  cpu_writeport(port::SND_CH2_VOL, cpu_readmem20(source));

  // The source never leaves the bank named by SDMA_SRC_H: reaching its end
  // ends the transfer, the source staying on the last byte.
  if ((source & 0xFFFF) == 0xFFFF) {
    length = 0;
  } else {
    ++source;
    // A length of 0 also counts as ended rather than wrapping round to 64 KiB.
    length = length - 1 < SDMA_MIN_LENGTH ? 0 : length - 1;
  }

  P[port::SDMA_SRC_L] = static_cast<uint8_t>(source);
  P[port::SDMA_SRC_M] = static_cast<uint8_t>(source >> 8);
  P[port::SDMA_LEN_L] = static_cast<uint8_t>(length);
  P[port::SDMA_LEN_H] = static_cast<uint8_t>(length >> 8);
  if (length == 0) P[port::SDMA_CTRL] &= static_cast<uint8_t>(~SDMA_ENABLE);
}
