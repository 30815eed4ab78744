// ModRM tables and the 24 effective-address routines, EA_<mode><r/m>.
#include "core/nec/modrm.h"

namespace {

inline uint16_t r(Machine& m, WordReg n) { return m.cpu.I.regs[n]; }
inline uint16_t disp8(const uint8_t* pc) {
  return static_cast<uint16_t>(static_cast<int8_t>(pc[0]));
}

// Mode 0 and the displacement modes share one shape: offset, then base.
inline uint32_t at(Machine& m, int defaultSeg, uint32_t offset) {
  m.cpu.EO = static_cast<uint16_t>(offset);
  m.cpu.EA = default_base(m, defaultSeg) + m.cpu.EO;
  return m.cpu.EA;
}
inline uint16_t disp16(Machine& m, const uint8_t* pc) {
  m.cpu.E16 = static_cast<uint16_t>(pc[0] | (pc[1] << 8));
  return m.cpu.E16;
}

uint32_t EA_000(Machine& m, const uint8_t*) { return at(m, DS, r(m, BX) + r(m, SI)); }
uint32_t EA_001(Machine& m, const uint8_t*) { return at(m, DS, r(m, BX) + r(m, DI)); }
uint32_t EA_002(Machine& m, const uint8_t*) { return at(m, SS, r(m, BP) + r(m, SI)); }
uint32_t EA_003(Machine& m, const uint8_t*) { return at(m, SS, r(m, BP) + r(m, DI)); }
uint32_t EA_004(Machine& m, const uint8_t*) { return at(m, DS, r(m, SI)); }
uint32_t EA_005(Machine& m, const uint8_t*) { return at(m, DS, r(m, DI)); }
uint32_t EA_006(Machine& m, const uint8_t* pc) {
  return at(m, DS, static_cast<uint16_t>(pc[0] | (pc[1] << 8)));
}
uint32_t EA_007(Machine& m, const uint8_t*) { return at(m, DS, r(m, BX)); }

uint32_t EA_100(Machine& m, const uint8_t* pc) {
  return at(m, DS, r(m, BX) + r(m, SI) + disp8(pc));
}
uint32_t EA_101(Machine& m, const uint8_t* pc) {
  return at(m, DS, r(m, BX) + r(m, DI) + disp8(pc));
}
uint32_t EA_102(Machine& m, const uint8_t* pc) {
  return at(m, SS, r(m, BP) + r(m, SI) + disp8(pc));
}
uint32_t EA_103(Machine& m, const uint8_t* pc) {
  return at(m, SS, r(m, BP) + r(m, DI) + disp8(pc));
}
uint32_t EA_104(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, SI) + disp8(pc)); }
uint32_t EA_105(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, DI) + disp8(pc)); }
uint32_t EA_106(Machine& m, const uint8_t* pc) { return at(m, SS, r(m, BP) + disp8(pc)); }
uint32_t EA_107(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, BX) + disp8(pc)); }

uint32_t EA_200(Machine& m, const uint8_t* pc) {
  return at(m, DS, r(m, BX) + r(m, SI) + disp16(m, pc));
}
uint32_t EA_201(Machine& m, const uint8_t* pc) {
  return at(m, DS, r(m, BX) + r(m, DI) + disp16(m, pc));
}
uint32_t EA_202(Machine& m, const uint8_t* pc) {
  return at(m, SS, r(m, BP) + r(m, SI) + disp16(m, pc));
}
uint32_t EA_203(Machine& m, const uint8_t* pc) {
  return at(m, SS, r(m, BP) + r(m, DI) + disp16(m, pc));
}
uint32_t EA_204(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, SI) + disp16(m, pc)); }
uint32_t EA_205(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, DI) + disp16(m, pc)); }
uint32_t EA_206(Machine& m, const uint8_t* pc) { return at(m, SS, r(m, BP) + disp16(m, pc)); }
uint32_t EA_207(Machine& m, const uint8_t* pc) { return at(m, DS, r(m, BX) + disp16(m, pc)); }

constexpr EaRoutine MODE0[8] = {EA_000, EA_001, EA_002, EA_003, EA_004, EA_005, EA_006, EA_007};
constexpr EaRoutine MODE1[8] = {EA_100, EA_101, EA_102, EA_103, EA_104, EA_105, EA_106, EA_107};
constexpr EaRoutine MODE2[8] = {EA_200, EA_201, EA_202, EA_203, EA_204, EA_205, EA_206, EA_207};

constexpr std::array<EaRoutine, 192> buildGetEA() {
  std::array<EaRoutine, 192> t{};
  for (int modrm = 0; modrm < 192; ++modrm) {
    const EaRoutine* mode = modrm < 64 ? MODE0 : modrm < 128 ? MODE1 : MODE2;
    t[modrm] = mode[modrm & 7];
  }
  return t;
}

}  // namespace

// Entries 0-63 repeat mode 0 for every register field, 64-127 mode 1,
// 128-191 mode 2.
constinit const std::array<EaRoutine, 192> GetEA = buildGetEA();

constexpr std::array<uint8_t, 192> buildDisplacementBytes() {
  std::array<uint8_t, 192> t{};
  for (int modrm = 0; modrm < 192; ++modrm) {
    t[modrm] = modrm < 64 ? ((modrm & 7) == 6 ? 2 : 0) : modrm < 128 ? 1 : 2;
  }
  return t;
}
constinit const std::array<uint8_t, 192> EA_DISPLACEMENT_BYTES = buildDisplacementBytes();

uint8_t read_ea_byte(Machine& m, uint8_t modrm, const uint8_t* pc) {
  charge_address(m, modrm);
  return read_byte(m, GetEA[modrm](m, pc));
}
uint16_t read_ea_word(Machine& m, uint8_t modrm, const uint8_t* pc) {
  charge_address(m, modrm);
  GetEA[modrm](m, pc);
  return read_ea_word_again(m);
}

uint32_t register_form_ea(Machine& m, uint8_t modrm) {
  struct Base {
    WordReg reg;
    SegReg segment;
  };
  static constexpr Base BASES[8] = {{BX, DS}, {BX, DS}, {BP, SS}, {BP, SS},
                                    {SI, DS}, {DI, DS}, {BP, SS}, {BX, DS}};
  const Base& b = BASES[modrm & 7];
  return at(m, b.segment, r(m, b.reg) + m.cpu.I.regs[modrm & 7]);
}
