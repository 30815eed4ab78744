// Timers, the interrupt controller, the serial port, the sprite latch and
// the sound DMA, over whole frames (the image's program spins with interrupts off).
#include "core/ws/scanline.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/machine.h"
#include "core/ws/ports.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

class Scanline : public MachineTest {
 protected:
  uint16_t word(uint8_t lowPort) const { return static_cast<uint16_t>(port(lowPort) | port(lowPort + 1) << 8); }
  uint8_t status() const { return cpu_readport(machine(), port::INT_STATUS); }
  void acknowledgeAll() { cpu_writeport(machine(), port::INT_ACK, 0xFF); }
};

// One frame is 159 ticks of the line timer. The console computes each tick
// as if the timer ran and only writes the result back while it is enabled.
TEST_F(Scanline, LineTimerTickRules) {
  const struct {
    const char* what;
    uint8_t control;
    uint16_t reload;
    uint16_t counterAfter;
    bool fired;
  } cases[] = {
      {"one-shot fires and stays at 0", TMR_HTMR_ENABLE, 1, 0, true},
      {"counts one per line", TMR_HTMR_ENABLE, 200, 200 - 159, false},
      {"borrows across its bytes", TMR_HTMR_ENABLE, 0x0100, 0x0100 - 159, false},
      {"repeating goes from 1 to the reload value", TMR_HTMR_ENABLE | TMR_HTMR_REPEAT, 3, 3, true},
      {"disabled holds its value", 0, 300, 300, false},
      {"repeat without enable does not count", TMR_HTMR_REPEAT, 300, 300, false},
      {"disabled at 1 still signals (the 0 is not kept)", 0, 1, 1, true},
      {"at 0 never counts nor fires", TMR_HTMR_ENABLE | TMR_HTMR_REPEAT, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boot();
    cpu_writeport(machine(), port::INT_ENABLE, INT_HTIMER);
    cpu_writeport2(machine(), port::HTMR_RELOAD_L, c.reload);
    EXPECT_EQ(word(port::HTMR_COUNTER_L), c.reload);  // the write loads the counter at once
    cpu_writeport(machine(), port::TMR_CTRL, c.control);
    ws_runFrame(machine(), 0);
    EXPECT_EQ(word(port::HTMR_COUNTER_L), c.counterAfter);
    EXPECT_EQ(word(port::HTMR_RELOAD_L), c.reload);
    EXPECT_EQ(status() == INT_HTIMER, c.fired);
    SWAN_Exit(machine());
  }
}

TEST_F(Scanline, DisablingTheLineTimerPausesItWithoutReload) {
  boot();
  cpu_writeport2(machine(), port::HTMR_RELOAD_L, 400);
  cpu_writeport(machine(), port::TMR_CTRL, TMR_HTMR_ENABLE);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(word(port::HTMR_COUNTER_L), 400 - 159);
  cpu_writeport(machine(), port::TMR_CTRL, 0);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(word(port::HTMR_COUNTER_L), 400 - 159);
  cpu_writeport(machine(), port::TMR_CTRL, TMR_HTMR_ENABLE);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(word(port::HTMR_COUNTER_L), 400 - 2 * 159);
}

TEST_F(Scanline, VerticalBlankTimerTicksOncePerFrame) {
  const struct {
    uint8_t control;
    uint16_t reload;
    uint16_t afterFrames[3];
    bool fired[3];
  } cases[] = {
      {TMR_VTMR_ENABLE, 2, {1, 0, 0}, {false, true, false}},
      {TMR_VTMR_ENABLE | TMR_VTMR_REPEAT, 2, {1, 2, 1}, {false, true, false}},
      {TMR_VTMR_ENABLE | TMR_VTMR_REPEAT, 0, {0, 0, 0}, {false, false, false}},
      {0x00, 2, {2, 2, 2}, {false, false, false}},
      {0x00, 1, {1, 1, 1}, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.control) << " " << c.reload);
    boot();
    cpu_writeport(machine(), port::INT_ENABLE, INT_VTIMER);
    cpu_writeport2(machine(), port::VTMR_RELOAD_L, c.reload);
    cpu_writeport(machine(), port::TMR_CTRL, c.control);
    for (int f = 0; f < 3; ++f) {
      ws_runFrame(machine(), 0);
      EXPECT_EQ(word(port::VTMR_COUNTER_L), c.afterFrames[f]) << "frame " << f;
      EXPECT_EQ(status() == INT_VTIMER, c.fired[f]) << "frame " << f;
      acknowledgeAll();
    }
    SWAN_Exit(machine());
  }
}

TEST_F(Scanline, TimerPortsReadBackAndCountersIgnoreWrites) {
  boot();
  cpu_writeport(machine(), port::TMR_CTRL, 0xFF);
  EXPECT_EQ(cpu_readport(machine(), port::TMR_CTRL), 0x0F);
  cpu_writeport2(machine(), port::VTMR_RELOAD_L, 0xBEEF);
  cpu_writeport2(machine(), port::VTMR_COUNTER_L, 0x1234);
  EXPECT_EQ(cpu_readport(machine(), port::VTMR_RELOAD_L), 0xEF);
  EXPECT_EQ(cpu_readport(machine(), port::VTMR_RELOAD_H), 0xBE);
  EXPECT_EQ(cpu_readport(machine(), port::VTMR_COUNTER_L), 0xEF);
  EXPECT_EQ(cpu_readport(machine(), port::VTMR_COUNTER_H), 0xBE);
  // A byte write to the reload loads the whole reload value.
  cpu_writeport(machine(), port::VTMR_RELOAD_H, 0x01);
  EXPECT_EQ(word(port::VTMR_COUNTER_L), 0x01EF);
}

TEST_F(Scanline, DisabledCausesAreNotRecorded) {
  boot();
  cpu_writeport2(machine(), port::HTMR_RELOAD_L, 1);
  cpu_writeport2(machine(), port::VTMR_RELOAD_L, 1);
  cpu_writeport(machine(), port::TMR_CTRL,
                TMR_HTMR_ENABLE | TMR_HTMR_REPEAT | TMR_VTMR_ENABLE | TMR_VTMR_REPEAT);
  cpu_writeport(machine(), port::LINE_CMP, 10);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(status(), 0);
  cpu_writeport(machine(), port::INT_ENABLE, 0xFF);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(status(), INT_HTIMER | INT_VBLANK | INT_VTIMER | INT_LINE_MATCH);
}

TEST_F(Scanline, LatchedCauseOutlivesItsEnableUntilAcknowledged) {
  boot();
  cpu_writeport(machine(), port::INT_ENABLE, INT_VBLANK | INT_LINE_MATCH);
  cpu_writeport(machine(), port::LINE_CMP, 10);
  ws_runFrame(machine(), 0);
  cpu_writeport(machine(), port::INT_ENABLE, 0);
  EXPECT_EQ(status(), INT_VBLANK | INT_LINE_MATCH);
  EXPECT_TRUE(ws_irq_lineAsserted(machine()));
  cpu_writeport(machine(), port::INT_ACK, INT_VBLANK);
  EXPECT_EQ(status(), INT_LINE_MATCH);
  cpu_writeport(machine(), port::INT_ACK, INT_LINE_MATCH);
  EXPECT_EQ(status(), 0);
  EXPECT_FALSE(ws_irq_lineAsserted(machine()));
}

TEST_F(Scanline, VectorPortReadsTheHighestLatchedCause) {
  boot();
  cpu_writeport(machine(), port::INT_BASE, 0x27);
  EXPECT_EQ(cpu_readport(machine(), port::INT_BASE), 0x20);  // bits 0-2 are not stored
  cpu_writeport(machine(), port::INT_ENABLE, INT_VBLANK | INT_LINE_MATCH);
  cpu_writeport(machine(), port::LINE_CMP, 10);
  ws_runFrame(machine(), 0);
  EXPECT_EQ(cpu_readport(machine(), port::INT_BASE), 0x20 | INT_VECTOR_VBLANK);
  cpu_writeport(machine(), port::INT_ENABLE, 0);  // changes neither the status nor the vector
  EXPECT_EQ(cpu_readport(machine(), port::INT_BASE), 0x20 | INT_VECTOR_VBLANK);
  cpu_writeport(machine(), port::INT_ACK, INT_VBLANK);
  EXPECT_EQ(cpu_readport(machine(), port::INT_BASE), 0x20 | INT_VECTOR_LINE_MATCH);
  // The status cannot be written; the acknowledge port reads 0.
  cpu_writeport(machine(), port::INT_STATUS, 0xFF);
  EXPECT_EQ(status(), INT_LINE_MATCH);
  EXPECT_EQ(cpu_readport(machine(), port::INT_ACK), 0);
}

// Serial send is a level cause: latched again while enabled and its buffer
// empty; once its enable is off an acknowledge clears it for good.
TEST_F(Scanline, SerialSendIsALevelCause) {
  boot();
  cpu_writeport(machine(), port::INT_ENABLE, INT_SERIAL_SEND);
  EXPECT_EQ(status(), 0);
  cpu_writeport(machine(), port::SER_STATUS, SER_CTRL_ENABLE | SER_CTRL_FAST);
  EXPECT_EQ(cpu_readport(machine(), port::SER_STATUS), 0xC4);
  EXPECT_EQ(status(), INT_SERIAL_SEND);
  acknowledgeAll();
  EXPECT_EQ(status(), INT_SERIAL_SEND);
  // The port off: the cause stays latched until acknowledged.
  cpu_writeport(machine(), port::SER_STATUS, 0);
  EXPECT_EQ(cpu_readport(machine(), port::SER_STATUS), 0);
  EXPECT_EQ(status(), INT_SERIAL_SEND);
  acknowledgeAll();
  EXPECT_EQ(status(), 0);
  // The port on but the cause disabled: acknowledging clears it.
  cpu_writeport(machine(), port::SER_STATUS, SER_CTRL_ENABLE);
  cpu_writeport(machine(), port::INT_ENABLE, 0);
  acknowledgeAll();
  EXPECT_EQ(status(), 0);
}

// The send cause alone enabled, or with the receive cause that never comes:
// the emptied buffer is latched at the start of a line either way.
TEST_F(Scanline, SerialSendBufferFullWhileTheByteGoesOut) {
  for (const uint8_t enabled : {INT_SERIAL_SEND, uint8_t(INT_SERIAL_SEND | INT_SERIAL_RECEIVE)}) {
    SCOPED_TRACE(enabled);
    boot();
    cpu_writeport(machine(), port::SER_STATUS, SER_CTRL_ENABLE | SER_CTRL_FAST);
    const uint8_t received = cpu_readport(machine(), port::SER_DATA);
    cpu_writeport(machine(), port::INT_ENABLE, enabled);
    cpu_writeport(machine(), port::SER_DATA, 0x5A);
    EXPECT_EQ(cpu_readport(machine(), port::SER_DATA), received);  // a write does not change what is read
    EXPECT_EQ(cpu_readport(machine(), port::SER_STATUS), 0xC0);
    acknowledgeAll();
    EXPECT_EQ(status(), 0);
    ws_runFrame(machine(), 0);
    // Sent within the frame and latched at a line's start since, before any
    // port is read; nothing ever arrives.
    EXPECT_EQ(machine().ws.ioPorts[port::INT_STATUS], INT_SERIAL_SEND);
    EXPECT_EQ(cpu_readport(machine(), port::SER_STATUS), 0xC4);
    EXPECT_EQ(status(), INT_SERIAL_SEND);
  }
}

TEST_F(Scanline, LineCompareMatchesOnlyLinesOfTheFrame) {
  const struct {
    uint8_t compare;
    bool fires;
  } cases[] = {{0, true}, {150, true}, {158, true}, {159, false}, {200, false}};
  for (const auto& c : cases) {
    boot();
    cpu_writeport(machine(), port::INT_ENABLE, INT_LINE_MATCH);
    cpu_writeport(machine(), port::LINE_CMP, c.compare);
    ws_runFrame(machine(), 0);
    EXPECT_EQ(status() == INT_LINE_MATCH, c.fires) << int(c.compare);
    SWAN_Exit(machine());
  }
}

TEST_F(Scanline, FrameLeavesTheLineRegisterAtTheLastLine) {
  boot();
  ws_runFrame(machine(), 0);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(port(port::LINE_CUR), 158);
  EXPECT_EQ(machine().scanline, 159);
}

TEST_F(Scanline, SpriteLatchTakesAtMost128Entries) {
  const struct {
    uint8_t base, first, count;
    uint8_t latched;
  } cases[] = {{0x3F, 0xFF, 200, 128}, {0x41, 0x02, 3, 3}, {0x00, 0x00, 0, 0}};
  for (const auto& c : cases) {
    boot();
    for (uint32_t i = 0; i < 0x10000; ++i) machine().ws.ram[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    cpu_writeport(machine(), port::SPR_BASE, c.base);
    cpu_writeport(machine(), port::SPR_FIRST, c.first);
    cpu_writeport(machine(), port::SPR_COUNT, c.count);
    ws_runFrame(machine(), 0);
    EXPECT_EQ(machine().ws.spriteCount, c.latched);
    // Monochrome mode: the base has five bits, the first sprite seven.
    const uint32_t start = (c.base & 0x1F) * 0x200u + (c.first & 0x7F) * 4u;
    EXPECT_EQ(std::memcmp(machine().ws.spriteTable, &machine().ws.ram[start], c.latched * 4u), 0);
    SWAN_Exit(machine());
  }
}

}  // namespace
