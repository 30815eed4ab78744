// Instruction bytes come from wherever the bank table points at the moment
// they are fetched: across a bank boundary inside one code segment, and
// after a bank port write that remaps the bank the code is running from.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/ws/scanline.h"
#include "core/ws/state.h"
#include "machine_fixture.h"

namespace {

constexpr uint32_t BANK = 0x10000;
constexpr uint16_t RESULT = 0x0200;  // in RAM: the setup sets DS to 0 first

class CodeFetch : public MachineTest {
 protected:
  // An 8-bank image whose entry jumps to F000:0000 (the start of the last
  // bank), where setup is placed after a DS of 0 (the console enters the
  // cartridge with DS = 0xFE00, the boot ROM's segment).
  void makeImage(std::initializer_list<uint8_t> setup) {
    bytes = make_image({});
    const size_t end = bytes.size();
    put(end - 16, {0xEA, 0x00, 0x00, 0x00, 0xF0});  // jmp far F000:0000
    put(end - BANK, {0x31, 0xC0, 0x8E, 0xD8});      // xor ax, ax; mov ds, ax
    put(end - BANK + 4, setup);
  }
  void put(size_t at, std::initializer_list<uint8_t> code) {
    for (uint8_t b : code) bytes[at++] = b;
  }
  uint8_t runAndRead() {
    bootImage(bytes);
    ws_runFrame(machine(), 0);
    return machine().ws.ram[RESULT];
  }
  std::vector<uint8_t> bytes;
};

// CS = 2FF0 starts 0x100 bytes before the end of bank 2: the instruction at
// IP 00FE lies at the end of bank 2, the next one at the start of bank 3.
// Image bank 1 behind bank 3 continues bank 2 (image bank 0) in memory;
// image bank 5 does not.
TEST_F(CodeFetch, ASegmentAcrossTwoBanksReadsTheSecondThroughTheBankTable) {
  struct Case {
    uint8_t bank3;
    uint8_t expected;
  };
  for (const Case c : {Case{1, 0xEE}, Case{5, 0x5A}}) {
    SCOPED_TRACE(c.bank3);
    makeImage({
        0xB0, c.bank3,                 // mov al, bank3
        0xE6, 0xC3,                    // out 0xC3, al
        0xB0, 0x00,                    // mov al, 0
        0xE6, 0xC2,                    // out 0xC2, al
        0xEA, 0xFE, 0x00, 0xF0, 0x2F,  // jmp far 2FF0:00FE
    });
    put(0xFFFE, {0xB0, 0x5A});                                 // mov al, 0x5A
    put(1 * BANK, {0xC6, 0x06, 0x00, 0x02, 0xEE, 0xEB, 0xFE});  // mov byte [0x200], 0xEE; jmp $
    put(5 * BANK, {0xA2, 0x00, 0x02, 0xEB, 0xFE});              // mov [0x200], al; jmp $
    EXPECT_EQ(runAndRead(), c.expected);
  }
}

// Code running from bank 2 switches bank 2 to another image bank: the next
// instruction is fetched from the new bank at the same IP.
TEST_F(CodeFetch, ABankPortWriteRemapsTheRunningCodeAtOnce) {
  makeImage({
      0xB0, 0x00,                    // mov al, 0
      0xE6, 0xC2,                    // out 0xC2, al
      0xEA, 0x00, 0x00, 0x00, 0x20,  // jmp far 2000:0000
  });
  put(0, {0xB0, 0x03, 0xE6, 0xC2});                             // mov al, 3; out 0xC2, al
  put(4, {0xC6, 0x06, 0x00, 0x02, 0x11, 0xEB, 0xFE});           // mov byte [0x200], 0x11; jmp $
  put(3 * BANK + 4, {0xC6, 0x06, 0x00, 0x02, 0x33, 0xEB, 0xFE});  // mov byte [0x200], 0x33; jmp $
  EXPECT_EQ(runAndRead(), 0x33);
}

}  // namespace
