// The cartridge clock: it answers its read command with zeros and keeps no time.
#include "kest/ws/eeprom.h"
#include "kest/ws/io_ports.h"
#include "kest/ws/state.h"

int rtcDataRegisterReadCount = 0;

namespace {
// The read command returns seven bytes: date and time.
constexpr int RTC_READ_SEQUENCE_LENGTH = 7;
}  // namespace

uint8_t ws_rtc_readPort(uint8_t p) {
  const uint8_t* P = pWS->ioPorts;
  if (p == port::RTC_DATA && P[port::RTC_CMD] == RTC_CMD_READ) {
    rtcDataRegisterReadCount = (rtcDataRegisterReadCount + 1) % RTC_READ_SEQUENCE_LENGTH;
    return 0;
  }
  return P[p] | RTC_READ_SET;
}

void ws_rtc_writePort(uint8_t p, uint8_t value) {
  pWS->ioPorts[p] = value;
  if (p == port::RTC_CMD && value == RTC_CMD_READ) rtcDataRegisterReadCount = 0;
}
