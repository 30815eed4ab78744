// The interrupt controller. The enable mask (port 0xB2) only decides whether
// a cause is recorded; once recorded in the status (port 0xB4) a cause
// interrupts the processor whether or not it is still enabled, and the
// controller always supplies the vector of the highest status bit.
#include "core/ws/interrupts.h"

#include <bit>

#include "core/nec/nec.h"
#include "core/ws/io_ports.h"
#include "core/ws/rtc.h"
#include "core/ws/serial.h"
#include "core/ws/state.h"

namespace {

constexpr int VECTOR_SIZE = 4;  // offset and segment

inline uint8_t* P() { return pWS->ioPorts; }

// The cause of highest priority among the latched ones (status must not be 0).
inline int highestCause(uint8_t status) { return std::bit_width(status) - 1; }

// The level causes whose condition holds now; the cartridge's line is its
// clock chip's interrupt output.
inline uint8_t assertedLevels() {
  uint8_t levels = 0;
  if (ws_rtc_interruptAsserted()) levels |= INT_CARTRIDGE;
  if (ws_serial_sendReady()) levels |= INT_SERIAL_SEND;
  if (ws_serial_receiveReady()) levels |= INT_SERIAL_RECEIVE;
  return levels;
}

}  // namespace

void ws_irq_raise(uint8_t cause) { P()[port::INT_STATUS] |= P()[port::INT_ENABLE] & cause; }

void ws_irq_updateLevels() { ws_irq_raise(assertedLevels()); }

bool ws_irq_lineAsserted() { return P()[port::INT_STATUS] != 0; }

uint8_t ws_irq_readBase() {
  const uint8_t status = P()[port::INT_STATUS];
  const uint8_t base = P()[port::INT_BASE];
  return status ? static_cast<uint8_t>(base | highestCause(status)) : base;
}

void ws_irq_acknowledge(uint8_t causes) {
  P()[port::INT_STATUS] &= static_cast<uint8_t>(~causes);
  // A level cause that still holds and is enabled is latched again at once,
  // so acknowledging it has no lasting effect.
  ws_irq_updateLevels();
}

void ws_int_check() {
  const uint8_t status = P()[port::INT_STATUS];
  if (!status) return;
  nec_int(the_machine(), (P()[port::INT_BASE] + highestCause(status)) * VECTOR_SIZE);
}
