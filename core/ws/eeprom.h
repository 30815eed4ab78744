// Internal and cartridge EEPROM ports; the clock's ports pass through to
// the clock (rtc.h).
#pragma once
#include <cstdint>

struct Machine;

extern const uint8_t internalEepromDefaults[1024];

uint8_t ws_eeprom_readPort(Machine& m, uint8_t port);
void ws_eeprom_writePort(Machine& m, uint8_t port, uint8_t value);
