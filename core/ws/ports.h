// I/O port access from the processor: only the low 8 bits of the port
// number select the port.
#pragma once
#include <cstdint>

#include "core/ws/machine.h"

// The power-on values written by the reset, ports 0x00-0xC8.
extern const uint8_t initialIoValue[0xC9];

uint8_t cpu_readport(Machine& m, uint32_t port);
void cpu_writeport(Machine& m, uint32_t port, uint8_t value);
// A 16-bit write: the low byte to port, the high byte to port + 1.
void cpu_writeport2(Machine& m, uint32_t port, uint16_t value);
