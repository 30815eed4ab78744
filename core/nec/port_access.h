// The moment inside IN, OUT, INS and OUTS at which the port is reached, and
// what follows a port write.
//
// The port's bus cycle is the instruction's last cycle (an element's last
// for INS and OUTS). A read samples the port at the start of that cycle, one
// cycle before the instruction ends; a write lands at its end. The console's
// fast sweep counter shows it: with port 0x95 bit 1 set and a sweep amount of
// 1, channel 3's frequency counts cycles, and OUT 0x84,AX; DAA; IN AX,0x84
// reads 16 (7 + 10 cycles from the OUT's end to the IN's end, less the one
// before the read); with 26 DAAs it reads 266.
//
// Every unit that catches up to the processor's cycle sees the access at that
// moment. A display line's events (line counter, timers, line match, vertical
// blank) come between two slices, so an access that falls past the end of
// the running line's slice waits for the next slice: the instruction is run
// there again from its first byte with the cycles this slice had left, so
// its total cost and its place in time stay the same.
#pragma once
#include <cstdint>

#include "core/nec/address_interlock.h"
#include "core/nec/cycles.h"
#include "core/nec/memory_access.h"
#include "core/nec/registers.h"
#include "core/ws/machine.h"
#include "core/ws/scanline.h"

inline constexpr int32_t PORT_READ_BEFORE_END = 1;

// cost: the instruction's (or element's) cycles from now to its end.
inline bool port_read_past_line(Machine& m, int32_t cost) {
  return m.lineRunning && m.cpu.ICount - (cost - PORT_READ_BEFORE_END) <= 0;
}
inline bool port_write_past_line(Machine& m, int32_t cost) {
  return m.lineRunning && m.cpu.ICount - cost < 0;
}

// Ends the slice here, keeping the cycles it had left for what runs first in
// the next one.
inline void defer_to_next_slice(Machine& m) {
  m.cpu.deferredCycles += m.cpu.ICount;
  m.cpu.ICount = 0;
  m.cpu.deferred = true;
}
// Puts the whole instruction off to the next slice. The causes of the next
// line's start are taken after it, as they would be on the console, where
// the instruction is already under way when they arise.
inline const uint8_t* run_in_next_slice(Machine& m) {
  defer_to_next_slice(m);
  m.cpu.interruptShadow = 1;
  return code_at(m, static_cast<uint16_t>(current_instruction_ip(m)));
}

// A port write may raise a cause (enabling it, starting the serial port):
// the request is seen at once and taken at the end of the instruction when
// IF is set. Called with I.ip written back (inside call_out).
inline void take_interrupt_raised_by_write(Machine& m) {
  if (m.cpu.I.IF) ws_int_check(m);
}
// For REP OUTS: true when a cause would be taken before the next element.
inline bool interrupt_due(Machine& m) {
  return m.cpu.I.IF && !m.cpu.interruptShadow && ws_irq_lineAsserted(m);
}
