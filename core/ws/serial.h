// The serial port (ports 0xB1, 0xB3) with nothing plugged into it: bytes
// written go out at the chosen rate and no byte ever arrives.
#pragma once
#include <cstdint>

struct Machine;

// Port 0xB1 write: starts sending the byte when the port is on.
void ws_serial_send(Machine& m, uint8_t value);
// Port 0xB3 write: the enable and rate bits (the overrun-clear bit has
// nothing to clear, since nothing is received).
void ws_serial_writeControl(Machine& m, uint8_t value);
// Port 0xB3 read: enable and rate bits, send buffer empty, no receive.
uint8_t ws_serial_readControl(Machine& m);
// One display line of sending time has passed.
void ws_serial_line(Machine& m);

// The level causes of the interrupt controller.
bool ws_serial_sendReady(const Machine& m);
bool ws_serial_receiveReady(const Machine& m);
