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

// The cause of highest priority among the latched ones (status must not be 0).
inline int highestCause(uint8_t status) { return std::bit_width(status) - 1; }

// The level causes whose condition holds now; the cartridge's line is its
// clock chip's interrupt output.
inline uint8_t assertedLevels(Machine& m) {
  uint8_t levels = 0;
  if (ws_rtc_interruptAsserted(m)) levels |= INT_CARTRIDGE;
  if (ws_serial_sendReady(m)) levels |= INT_SERIAL_SEND;
  if (ws_serial_receiveReady(m)) levels |= INT_SERIAL_RECEIVE;
  return levels;
}

}  // namespace

void ws_irq_raise(Machine& m, uint8_t cause) { m.ws.ioPorts[port::INT_STATUS] |= m.ws.ioPorts[port::INT_ENABLE] & cause; }

void ws_irq_updateLevels(Machine& m) {
  // A level cause that is not enabled is never latched, whatever its
  // condition: the clock chip and the serial port are not asked then.
  if (!(m.ws.ioPorts[port::INT_ENABLE] & INT_LEVEL_CAUSES)) return;
  ws_irq_raise(m, assertedLevels(m));
}

uint8_t ws_irq_readBase(Machine& m) {
  const uint8_t status = m.ws.ioPorts[port::INT_STATUS];
  const uint8_t base = m.ws.ioPorts[port::INT_BASE];
  return status ? static_cast<uint8_t>(base | highestCause(status)) : base;
}

void ws_irq_acknowledge(Machine& m, uint8_t causes) {
  m.ws.ioPorts[port::INT_STATUS] &= static_cast<uint8_t>(~causes);
  // A level cause that still holds and is enabled is latched again at once,
  // so acknowledging it has no lasting effect.
  ws_irq_updateLevels(m);
}

void ws_int_check(Machine& m) {
  const uint8_t status = m.ws.ioPorts[port::INT_STATUS];
  if (!status) return;
  nec_int(m, (m.ws.ioPorts[port::INT_BASE] + highestCause(status)) * VECTOR_SIZE);
}
