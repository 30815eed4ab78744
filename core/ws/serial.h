// The serial port (ports 0xB1, 0xB3) with nothing plugged into it: bytes
// written go out at the chosen rate and no byte ever arrives.
#pragma once
#include <cstdint>

// Port 0xB1 write: starts sending the byte when the port is on.
void ws_serial_send(uint8_t value);
// Port 0xB3 write: the enable and rate bits (the overrun-clear bit has
// nothing to clear, since nothing is received).
void ws_serial_writeControl(uint8_t value);
// Port 0xB3 read: enable and rate bits, send buffer empty, no receive.
uint8_t ws_serial_readControl();
// One display line of sending time has passed.
void ws_serial_line();

// The level causes of the interrupt controller.
bool ws_serial_sendReady();
bool ws_serial_receiveReady();
