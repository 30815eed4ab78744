// The serial port with nothing connected. A byte written while the port is
// on occupies the send buffer for one frame time (start bit, 8 data bits,
// stop bit) at 9600 or 38400 baud, counted in whole display lines; while the
// port is on and the buffer is empty the send-ready cause is asserted, which
// with an idle port means always. The receive side never sees a byte: the
// data port keeps what it held and never reports an overrun.
#include "core/ws/serial.h"

#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/scanline.h"
#include "core/ws/state.h"

namespace {

constexpr uint32_t CPU_CLOCK_HZ = 3072000;
constexpr uint32_t BITS_PER_BYTE_SENT = 10;
constexpr uint32_t SLOW_BAUD = 9600;
constexpr uint32_t FAST_BAUD = 38400;

constexpr uint8_t linesToSend(uint32_t baud) {
  const uint32_t cycles = CPU_CLOCK_HZ / baud * BITS_PER_BYTE_SENT;
  return static_cast<uint8_t>((cycles + WS_CYCLES_PER_LINE - 1) / WS_CYCLES_PER_LINE);
}

constexpr uint8_t SLOW_SEND_LINES = linesToSend(SLOW_BAUD);  // 13
constexpr uint8_t FAST_SEND_LINES = linesToSend(FAST_BAUD);  // 4

inline uint8_t control(const Machine& m) { return m.ws.ioPorts[port::SER_STATUS]; }
inline bool enabled(const Machine& m) { return control(m) & SER_CTRL_ENABLE; }

}  // namespace

void ws_serial_send(Machine& m, uint8_t) {
  if (!enabled(m)) return;
  m.ws.serialSendLines = (control(m) & SER_CTRL_FAST) ? FAST_SEND_LINES : SLOW_SEND_LINES;
}

void ws_serial_writeControl(Machine& m, uint8_t value) {
  m.ws.ioPorts[port::SER_STATUS] = value & SER_CTRL_STORED;
  ws_irq_updateLevels(m);
}

uint8_t ws_serial_readControl(Machine& m) {
  return static_cast<uint8_t>(control(m) | (ws_serial_sendReady(m) ? SER_STATUS_SEND_EMPTY : 0));
}

void ws_serial_line(Machine& m) {
  if (m.ws.serialSendLines) --m.ws.serialSendLines;
}

bool ws_serial_sendReady(const Machine& m) { return enabled(m) && m.ws.serialSendLines == 0; }

bool ws_serial_receiveReady(const Machine&) { return false; }
