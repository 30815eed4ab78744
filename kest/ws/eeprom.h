// Internal and cartridge EEPROM ports and the real-time clock.
#pragma once
#include <cstdint>

extern const uint8_t internalEepromDefaults[1024];
extern int rtcDataRegisterReadCount;

uint8_t ws_eeprom_readPort(uint8_t port);
void ws_eeprom_writePort(uint8_t port, uint8_t value);

// The clock's ports 0xCA and 0xCB (reached through the two above).
uint8_t ws_rtc_readPort(uint8_t port);
void ws_rtc_writePort(uint8_t port, uint8_t value);
