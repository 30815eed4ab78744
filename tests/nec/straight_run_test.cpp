// Straight runs: code in the cartridge image runs its straight paths as a
// whole, code in RAM one instruction at a time. The same program, slice for
// slice, must come out the same both ways: every slice's cycles, the
// registers, the prefetch queue's refill point and the noted instruction
// starts (all of which a saved state holds), and what it stored.
#include <cstring>
#include <vector>

#include "core/nec/fetch.h"
#include "cpu_fixture.h"

namespace {

constexpr uint16_t IMAGE_SEGMENT = 0x2000;  // bank 2: the test's image bank
constexpr uint16_t DATA_SEGMENT = 0x0000;
constexpr uint16_t STRING_SEGMENT = 0x0300;  // stores to 0x3000-0x37FF

// A loop of the instructions a run may hold (register and memory forms,
// address interlocks, string moves, a multiply, odd and even lengths,
// jumps), cut by some that it may not (DAA, NOP, POP r/m), some of its runs
// ending ahead of the queue and some behind it, and an inner loop whose
// head is reached both after the POP, which makes it wait, and by its jump,
// which does not.
const std::vector<uint8_t> LOOP = {
    0x46,                    //        inc si
    0x8A, 0x04,              // top:   mov al, [si]
    0x01, 0xD8,              //        add ax, bx
    0x11, 0xD1,              //        adc cx, dx
    0x81, 0xF6, 0x11, 0x00,  //        xor si, 0x0011
    0xA3, 0x00, 0x01,        //        mov [0x0100], ax
    0x8B, 0x1E, 0x02, 0x01,  //        mov bx, [0x0102]
    0x47,                    //        inc di
    0xD1, 0xE0,              //        shl ax, 1
    0x50,                    //        push ax
    0x5B,                    //        pop bx
    0x46,                    //        inc si
    0x8A, 0x04,              //        mov al, [si]
    0x00, 0x06, 0x04, 0x01,  //        add [0x0104], al
    0xAC,                    //        lodsb
    0xAA,                    //        stosb
    0x81, 0xE6, 0xFF, 0x03,  //        and si, 0x03FF
    0x81, 0xE7, 0xFF, 0x07,  //        and di, 0x07FF
    0x92,                    //        xchg ax, dx
    0xD1, 0xCA,              //        ror dx, 1
    0xF6, 0xE3,              //        mul bl
    0xB1, 0x03,              //        mov cl, 3
    0xD3, 0xEB,              //        shr bx, cl
    0xF7, 0xD9,              //        neg cx
    0x81, 0xC1, 0x34, 0x12,  //        add cx, 0x1234 (these two outrun the queue)
    0x81, 0xC1, 0x34, 0x12,  //        add cx, 0x1234
    0x27,                    //        daa
    0x89, 0xC1,              //        mov cx, ax
    0x83, 0xC1, 0x05,        //        add cx, 5
    0xEB, 0x02,              //        jmp short +2 (a run goes on through jumps)
    0xF4, 0xF4,              //        hlt, hlt (never reached)
    0xE9, 0x01, 0x00,        //        jmp near +1
    0xF4,                    //        hlt (never reached)
    0x8D, 0x40, 0x02,        //        lea ax, [bx+si+2]
    0xFF, 0x06, 0x06, 0x01,  //        inc word [0x0106]
    0x81, 0xC2, 0x21, 0x43,  //        add dx, 0x4321
    0x81, 0xC2, 0x21, 0x43,  //        add dx, 0x4321
    0x90,                    //        nop
    0x31, 0xC0,              //        xor ax, ax
    0x05, 0x34, 0x12,        //        add ax, 0x1234
    0xF6, 0xD4,              //        not ah
    0xC1, 0xE2, 0x03,        //        shl dx, 3
    0x56,                    //        push si
    0x8F, 0xC6,              //        pop si (by 8F: ends a run, writes SI)
    0x8A, 0x04,              // mid:   mov al, [si] (waits for the POP, not after the JZ)
    0x02, 0xC3,              //        add al, bl
    0x4D,                    //        dec bp
    0xF7, 0xC5, 0x01, 0x00,  //        test bp, 1
    0x88, 0x04,              //        mov [si], al
    0x74, 0xF3,              //        jz mid
    0xEB, 0x8C,              //        jmp top (117 bytes in all: back 116)
};

// Calls and returns, a routine called from two places (its return goes
// back to either), RET imm16, conditional jumps whose way changes from pass
// to pass (JZ after the queue has run ahead, JCXZ, and JS just after a
// call), LOOP, and more check points along one path than a run holds.
const std::vector<uint8_t> CALLS = {
    0x46,                    // top:   inc si
    0x81, 0xE6, 0xFF, 0x07,  //        and si, 0x07FF
    0x8A, 0x04,              //        mov al, [si] (waits a cycle after the AND)
    0xE8, 0x26, 0x00,        //        call r1
    0x01, 0xD8,              //        add ax, bx
    0x4D,                    //        dec bp
    0xF7, 0xC5, 0x03, 0x00,  //        test bp, 3
    0x92,                    //        xchg ax, dx (these two let the queue run ahead)
    0x92,                    //        xchg ax, dx
    0x74, 0x09,              //        jz skip (taken once in four)
    0x31, 0xC2,              //        xor dx, ax
    0xE8, 0x16, 0x00,        //        call r1 (from a second place)
    0x51,                    //        push cx
    0xE8, 0x18, 0x00,        //        call r2
    0xB9, 0x03, 0x00,        // skip:  mov cx, 3
    0x01, 0xCB,              // inner: add bx, cx
    0xE2, 0xFC,              //        loop inner
    0x8B, 0xCD,              //        mov cx, bp
    0x83, 0xE1, 0x04,        //        and cx, 4
    0xE3, 0x02,              //        jcxz over (taken four passes in eight)
    0x89, 0x1C,              //        mov [si], bx
    0xEB, 0xD0,              // over:  jmp top
    0x05, 0x01, 0x01,        // r1:    add ax, 0x0101
    0xD1, 0xE0,              //        shl ax, 1
    0xC3,                    //        ret
    0x78, 0x01,              // r2:    js r2b (right after the call, either way)
    0x43,                    //        inc bx
    0x29, 0xC3,              // r2b:   sub bx, ax
    0x90,                    //        nop (ends a run, after a jump or not)
    0xC2, 0x02, 0x00,        //        ret 2
};

// One instruction or more from every table of handler forms a run calls
// straight away (each ALU encoding, the immediate groups, INC/DEC and
// group 5 by ModRM, every MOV form, the shift groups, group 3), register
// and memory forms, one with an address interlock.
const std::vector<uint8_t> FORMS = {
    0x08, 0xC3,                    // top:   or bl, al
    0x46,                          //        inc si
    0x0A, 0x1C,                    //        or bl, [si] (waits a cycle after the INC)
    0x1B, 0x05,                    //        sbb ax, [di]
    0x28, 0x45, 0x02,              //        sub [di+2], al
    0x21, 0x04,                    //        and [si], ax
    0x30, 0xDC,                    //        xor ah, bl
    0x32, 0xE3,                    //        xor ah, bl (by 32)
    0x13, 0xC1,                    //        adc ax, cx (by 13)
    0x3A, 0x44, 0x01,              //        cmp al, [si+1]
    0x39, 0xC8,                    //        cmp ax, cx
    0x80, 0x06, 0x08, 0x01, 0x07,  //        add byte [0x0108], 7
    0x81, 0x06, 0x00, 0x30, 0x01, 0x01,  //  add word [0x3000], 0x0101 (a store into the tiles)
    0x82, 0xEB, 0x03,              //        sub bl, 3 (by 82)
    0xFE, 0x06, 0x09, 0x01,        //        inc byte [0x0109]
    0xFE, 0xCF,                    //        dec bh
    0xC6, 0x06, 0x0A, 0x01, 0x55,  //        mov byte [0x010A], 0x55
    0xC7, 0x45, 0x04, 0x34, 0x12,  //        mov word [di+4], 0x1234
    0xC0, 0xC3, 0x02,              //        rol bl, 2
    0xD0, 0xFE,                    //        sar dh, 1
    0xD2, 0xE5,                    //        shl ch, cl
    0xC1, 0x2C, 0x03,              //        shr word [si], 3
    0xFF, 0x4D, 0x06,              //        dec word [di+6]
    0xF6, 0x5C, 0x02,              //        neg byte [si+2]
    0xF7, 0xE1,                    //        mul cx
    0x47,                          //        inc di
    0x81, 0xE7, 0xFF, 0x03,        //        and di, 0x03FF
    0x81, 0xE6, 0xFF, 0x07,        //        and si, 0x07FF
    0xEB, 0xAE,                    //        jmp top
};

struct Slice {
  int cycles;
  int regs[9];
  // Without the code base they carry while the machine runs.
  uint32_t refill, previous, current;
};

class StraightRun : public CpuTest {
 protected:
  void TearDown() override {
    machine().romAddr = nullptr;
    machine().romSize = 0;
    CpuTest::TearDown();
  }
  // Runs the loop from CS:0000 for slices of varying length (some far
  // shorter than the loop, so that slices end inside its runs, and some
  // long enough for a loop that is one run to run several passes) and
  // records each.
  std::vector<Slice> run_slices(uint16_t cs) {
    set(NEC_CS, cs);
    set(NEC_IP, 0);
    set(NEC_DS, DATA_SEGMENT);
    set(NEC_ES, STRING_SEGMENT);
    for (int id : {NEC_AX, NEC_BX, NEC_CX, NEC_DX}) set(id, 0x1357 * id);
    set(NEC_SI, 0x0300);
    set(NEC_BP, 0x5555);
    set(NEC_DI, 0x0400);
    std::vector<Slice> slices;
    for (int k = 0; k < 3000; ++k) {
      Slice s{};
      s.cycles = nec_execute(machine(), k % 4 == 3 ? 300 + (k * 53) % 211 : 1 + (k * 37) % 97);
      int i = 0;
      for (int id : {NEC_IP, NEC_AX, NEC_BX, NEC_CX, NEC_DX, NEC_SI, NEC_DI, NEC_SP, NEC_FLAGS}) {
        s.regs[i++] = reg(id);
      }
      const NecProcessor& cpu = machine().cpu;
      s.refill = cpu.fetch.origin - code_base_low(machine());
      s.previous = cpu.decode.previous - code_base_low(machine());
      s.current = cpu.decode.current - code_base_low(machine());
      slices.push_back(s);
    }
    return slices;
  }
  std::vector<uint8_t> data() const {
    return {machine().ws.ram, machine().ws.ram + 0x4000};
  }
};

TEST_F(StraightRun, ImageCodeRunsAsCodeInRamDoesSliceForSlice) {
  for (const std::vector<uint8_t>* program : {&LOOP, &CALLS, &FORMS}) {
    SCOPED_TRACE(program == &LOOP ? "loop" : program == &CALLS ? "calls" : "forms");
    // In RAM (CODE_SEGMENT, bank 0), where no run is made.
    nec_reset(machine());
    set(NEC_SP, STACK_TOP);
    std::memset(machine().ws.ram, 0, sizeof machine().ws.ram);
    load(*program);
    const std::vector<Slice> inRam = run_slices(CODE_SEGMENT);
    std::vector<uint8_t> ramAfter = data();

    // The same bytes in the image.
    nec_reset(machine());
    set(NEC_SP, STACK_TOP);
    std::memset(machine().ws.ram, 0, sizeof machine().ws.ram);
    std::memcpy(machine().ws.ram + CODE_SEGMENT * 16u, program->data(), program->size());
    std::memcpy(rom.data(), program->data(), program->size());
    machine().romAddr = rom.data();
    machine().romSize = static_cast<uint32_t>(rom.size());
    const std::vector<Slice> inImage = run_slices(IMAGE_SEGMENT);
    machine().romAddr = nullptr;
    machine().romSize = 0;

    ASSERT_EQ(inRam.size(), inImage.size());
    for (size_t k = 0; k < inRam.size(); ++k) {
      ASSERT_EQ(inRam[k].cycles, inImage[k].cycles) << "slice " << k;
      for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(inRam[k].regs[i], inImage[k].regs[i]) << "slice " << k << " reg " << i;
      }
      ASSERT_EQ(inRam[k].refill, inImage[k].refill) << "slice " << k;
      ASSERT_EQ(inRam[k].previous, inImage[k].previous) << "slice " << k;
      ASSERT_EQ(inRam[k].current, inImage[k].current) << "slice " << k;
    }
    EXPECT_EQ(ramAfter, data());
  }
}

}  // namespace
