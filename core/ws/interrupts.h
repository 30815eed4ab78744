// The console's interrupt controller: eight causes latched into a status
// register (port 0xB4) that drives the processor's interrupt line until the
// program acknowledges them through port 0xB6.
#pragma once
#include <cstdint>

#include "core/ws/io_ports.h"
#include "core/ws/machine.h"

// An event cause (key press, line match, the timers, vertical blank): latched
// when its enable bit is set, kept until acknowledged.
void ws_irq_raise(Machine& m, uint8_t cause);
// Re-latches the level causes (serial send and receive, cartridge) whose
// condition holds while they are enabled; called after every change that can
// start such a condition and at the start of each line.
void ws_irq_updateLevels(Machine& m);
// True while any cause is latched: the processor's interrupt line (HLT wakes
// on it, whatever the interrupt flag). Inline: the processor asks it after
// port accesses and in HLT.
inline bool ws_irq_lineAsserted(const Machine& m) { return m.ws.ioPorts[port::INT_STATUS] != 0; }

// Port 0xB0 read: the vector base with the index of the latched cause of
// highest priority (the highest bit) in bits 0-2.
uint8_t ws_irq_readBase(Machine& m);
// Port 0xB6 write: clears the latched causes whose bits are written as 1.
void ws_irq_acknowledge(Machine& m, uint8_t causes);

// Offers the latched cause of highest priority to the processor, which takes
// it only while its interrupt flag is set. The cause stays latched: a handler
// that returns without acknowledging it is entered again.
void ws_int_check(Machine& m);
