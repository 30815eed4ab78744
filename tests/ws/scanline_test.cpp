// Timers, interrupt causes, the frame counter, the sprite latch and the
// sound DMA, over whole frames (the image's program spins with interrupts off).
#include <gtest/gtest.h>

#include <cstring>

#include "kest/ws/io_ports.h"
#include "kest/ws/ports.h"
#include "kest/ws/scanline.h"
#include "kest/ws/state.h"
#include "machine_fixture.h"

namespace {

class Scanline : public MachineTest {
 protected:
  uint16_t word(uint8_t lowPort) const { return static_cast<uint16_t>(port(lowPort) | port(lowPort + 1) << 8); }
  uint8_t status() const { return port(port::INT_ACK); }
  void acknowledgeAll() { cpu_writeport(port::INT_ACK, 0xFF); }
};

TEST_F(Scanline, LineTimerRepeatsFromItsReloadValue) {
  boot();
  cpu_writeport(port::INT_ENABLE, INT_HTIMER);
  cpu_writeport2(port::HTMR_FREQ_L, 3);  // reload 3
  pWS->ioPorts[port::HTMR_FREQ_L] = 1;   // counter 1, reload stays 3
  cpu_writeport(port::TMR_CTRL, TMR_HTMR_ENABLE | TMR_HTMR_REPEAT);
  ws_executeLine(0);
  // Fired at lines 0, 3, ..., 156; then 157 and 158 counted 3 down to 1.
  EXPECT_EQ(status(), INT_HTIMER);
  EXPECT_EQ(word(port::HTMR_FREQ_L), 1);
  EXPECT_EQ(word(port::HTMR_RELOAD_L), 3);
}

TEST_F(Scanline, LineTimerWithoutRepeatFiresOnceAndStops) {
  boot();
  cpu_writeport(port::INT_ENABLE, INT_HTIMER);
  cpu_writeport2(port::HTMR_FREQ_L, 1);
  cpu_writeport(port::TMR_CTRL, TMR_HTMR_ENABLE);
  ws_executeLine(0);
  EXPECT_EQ(status(), INT_HTIMER);
  EXPECT_EQ(word(port::HTMR_FREQ_L), 0);
  acknowledgeAll();
  ws_executeLine(0);
  EXPECT_EQ(status(), 0);
}

TEST_F(Scanline, LineTimerBorrowsAcrossItsBytes) {
  boot();
  cpu_writeport2(port::HTMR_FREQ_L, 0x0100);
  cpu_writeport(port::TMR_CTRL, TMR_HTMR_ENABLE);
  ws_executeLine(0);
  EXPECT_EQ(word(port::HTMR_FREQ_L), 0x0100 - 159);
}

TEST_F(Scanline, DisabledCausesAreLost) {
  boot();
  cpu_writeport2(port::HTMR_FREQ_L, 1);
  cpu_writeport(port::TMR_CTRL, TMR_HTMR_ENABLE | TMR_VTMR_ENABLE);
  cpu_writeport(port::LINE_CMP, 10);
  ws_executeLine(0);
  EXPECT_EQ(status(), 0);
  cpu_writeport(port::INT_ENABLE, 0xFF);
  ws_executeLine(0);
  // The line timer already ran out, unseen; the others come round again.
  EXPECT_EQ(status(), INT_VTIMER | INT_VBLANK | INT_LINE_MATCH);
}

TEST_F(Scanline, VerticalBlankTimerReloadsOnlyWithBitSeven) {
  const struct {
    uint8_t control;
    uint16_t counter;
    uint16_t afterFrames[3];
    bool fired[3];
  } cases[] = {
      // Left at 0 it fires every frame.
      {TMR_VTMR_ENABLE, 0, {0, 0, 0}, {true, true, true}},
      // Bit 3 is not the repeat bit: counts down once, then stays at 0
      // (and so fires on every frame after).
      {0x0C, 2, {1, 0, 0}, {false, true, true}},
      {TMR_VTMR_ENABLE | TMR_VTMR_REPEAT, 2, {1, 2, 1}, {false, true, false}},
      {0x00, 2, {2, 2, 2}, {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.control));
    boot();
    cpu_writeport(port::INT_ENABLE, INT_VTIMER);
    cpu_writeport2(port::VTMR_FREQ_L, c.counter);
    cpu_writeport(port::TMR_CTRL, c.control);
    for (int f = 0; f < 3; ++f) {
      ws_executeLine(0);
      EXPECT_EQ(word(port::VTMR_FREQ_L), c.afterFrames[f]) << "frame " << f;
      EXPECT_EQ(status() == INT_VTIMER, c.fired[f]) << "frame " << f;
      acknowledgeAll();
    }
    SWAN_Exit();
  }
}

TEST_F(Scanline, LineCompareMatchesOnlyLinesOfTheFrame) {
  const struct {
    uint8_t compare;
    bool fires;
  } cases[] = {{0, true}, {150, true}, {158, true}, {159, false}, {200, false}};
  for (const auto& c : cases) {
    boot();
    cpu_writeport(port::INT_ENABLE, INT_LINE_MATCH);
    cpu_writeport(port::LINE_CMP, c.compare);
    ws_executeLine(0);
    EXPECT_EQ(status() == INT_LINE_MATCH, c.fires) << int(c.compare);
    SWAN_Exit();
  }
}

TEST_F(Scanline, FrameLeavesLineRegisterCounterAndStatus) {
  boot();
  pWS->ioPorts[port::INT_ACK] = 0x0F;  // bits no cause raises
  for (uint8_t p = port::FRAME_CTR_0; p <= port::FRAME_CTR_3; ++p) pWS->ioPorts[p] = 0;
  pWS->ioPorts[port::FRAME_CTR_0] = 0xFF;
  pWS->ioPorts[port::FRAME_CTR_0 + 1] = 0xFF;
  ws_executeLine(0);
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(port(port::LINE_CUR), 158);
  EXPECT_EQ(ws_scanline, 159);
  EXPECT_EQ(port(port::FRAME_CTR_0), 0);
  EXPECT_EQ(port(port::FRAME_CTR_0 + 1), 0);
  EXPECT_EQ(port(port::FRAME_CTR_0 + 2), 1);
  EXPECT_EQ(port(port::FRAME_CTR_3), 0);
}

TEST_F(Scanline, SpriteLatchTakesAtMost128Entries) {
  const struct {
    uint8_t base, first, count;
    uint8_t latched;
  } cases[] = {{0x3F, 0xFF, 200, 128}, {0x41, 0x02, 3, 3}, {0x00, 0x00, 0, 0}};
  for (const auto& c : cases) {
    boot();
    for (uint32_t i = 0; i < 0x10000; ++i) pWS->ram[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    cpu_writeport(port::SPR_BASE, c.base);
    cpu_writeport(port::SPR_FIRST, c.first);
    cpu_writeport(port::SPR_COUNT, c.count);
    ws_executeLine(0);
    EXPECT_EQ(pWS->spriteCount, c.latched);
    const uint32_t start = (c.base & 0x3F) * 0x200u + c.first * 4u;
    EXPECT_EQ(std::memcmp(pWS->spriteTable, &pWS->ram[start], c.latched * 4u), 0);
    SWAN_Exit();
  }
}

void startSoundDma(uint32_t source, uint16_t length) {
  cpu_writeport(port::SDMA_SRC_L, static_cast<uint8_t>(source));
  cpu_writeport(port::SDMA_SRC_M, static_cast<uint8_t>(source >> 8));
  cpu_writeport(port::SDMA_SRC_H, static_cast<uint8_t>(source >> 16));
  cpu_writeport2(port::SDMA_LEN_L, length);
  cpu_writeport(port::SDMA_CTRL, SDMA_ENABLE);
}

TEST_F(Scanline, SoundDmaStopsWhenTheLengthFallsBelow0x20) {
  boot();
  // Port 0xC2's power-on value 0xFF shows the image's last bank at 0x20000.
  image[7 * 0x10000 + 0x10] = 0x12;
  image[7 * 0x10000 + 0x11] = 0x34;
  startSoundDma(0x20010, 0x21);
  EXPECT_EQ(port(port::SND_CH2_VOL), 0x12);
  EXPECT_EQ(port(port::SND_CTRL) & 0x22, 0x22);  // channel 2 on, voice mode
  EXPECT_EQ(word(port::SDMA_LEN_L), 0x20);
  EXPECT_EQ(word(port::SDMA_SRC_L), 0x0011);
  EXPECT_NE(port(port::SDMA_CTRL) & SDMA_ENABLE, 0);
  ws_executeLine(0);
  EXPECT_EQ(port(port::SND_CH2_VOL), 0x34);
  EXPECT_EQ(word(port::SDMA_LEN_L), 0);
  EXPECT_EQ(word(port::SDMA_SRC_L), 0x0012);
  EXPECT_EQ(port(port::SDMA_SRC_H), 0x02);
  EXPECT_EQ(port(port::SDMA_CTRL) & SDMA_ENABLE, 0);
}

TEST_F(Scanline, SoundDmaStopsAtTheEndOfItsBank) {
  boot();
  startSoundDma(0x2FFFF, 0x400);
  EXPECT_EQ(word(port::SDMA_SRC_L), 0xFFFF);
  EXPECT_EQ(port(port::SDMA_SRC_H), 0x02);
  EXPECT_EQ(word(port::SDMA_LEN_L), 0);
  EXPECT_EQ(port(port::SDMA_CTRL) & SDMA_ENABLE, 0);
}

TEST_F(Scanline, SoundDmaMovesOneBytePerLine) {
  boot();
  startSoundDma(0x20000, 0x1000);
  ws_executeLine(0);
  EXPECT_EQ(word(port::SDMA_SRC_L), 1 + 159);
  EXPECT_EQ(word(port::SDMA_LEN_L), 0x1000 - 1 - 159);
}

}  // namespace
