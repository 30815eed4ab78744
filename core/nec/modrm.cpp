// ModRM tables and the 24 effective-address routines, EA_<mode><r/m>.
#include "core/nec/modrm.h"

ModRmTables Mod_RM;
uint32_t EA;
uint16_t EO;
uint16_t E16;
uint8_t seg_prefix;
uint32_t prefix_base;

namespace {

constexpr int32_t BYTE_INDEX[8] = {AL, CL, DL, BL, AH, CH, DH, BH};

inline uint16_t r(WordReg n) { return I.regs[n]; }
inline uint16_t disp8(const uint8_t* pc) {
  return static_cast<uint16_t>(static_cast<int8_t>(pc[0]));
}

// Mode 0 and the displacement modes share one shape: offset, then base.
inline uint32_t at(int defaultSeg, uint32_t offset) {
  EO = static_cast<uint16_t>(offset);
  EA = default_base(defaultSeg) + EO;
  return EA;
}
inline uint16_t disp16(const uint8_t* pc) {
  E16 = static_cast<uint16_t>(pc[0] | (pc[1] << 8));
  return E16;
}

uint32_t EA_000(const uint8_t*) { return at(DS, r(BX) + r(SI)); }
uint32_t EA_001(const uint8_t*) { return at(DS, r(BX) + r(DI)); }
uint32_t EA_002(const uint8_t*) { return at(SS, r(BP) + r(SI)); }
uint32_t EA_003(const uint8_t*) { return at(SS, r(BP) + r(DI)); }
uint32_t EA_004(const uint8_t*) { return at(DS, r(SI)); }
uint32_t EA_005(const uint8_t*) { return at(DS, r(DI)); }
uint32_t EA_006(const uint8_t* pc) { return at(DS, static_cast<uint16_t>(pc[0] | (pc[1] << 8))); }
uint32_t EA_007(const uint8_t*) { return at(DS, r(BX)); }

uint32_t EA_100(const uint8_t* pc) { return at(DS, r(BX) + r(SI) + disp8(pc)); }
uint32_t EA_101(const uint8_t* pc) { return at(DS, r(BX) + r(DI) + disp8(pc)); }
uint32_t EA_102(const uint8_t* pc) { return at(SS, r(BP) + r(SI) + disp8(pc)); }
uint32_t EA_103(const uint8_t* pc) { return at(SS, r(BP) + r(DI) + disp8(pc)); }
uint32_t EA_104(const uint8_t* pc) { return at(DS, r(SI) + disp8(pc)); }
uint32_t EA_105(const uint8_t* pc) { return at(DS, r(DI) + disp8(pc)); }
uint32_t EA_106(const uint8_t* pc) { return at(SS, r(BP) + disp8(pc)); }
uint32_t EA_107(const uint8_t* pc) { return at(DS, r(BX) + disp8(pc)); }

uint32_t EA_200(const uint8_t* pc) { return at(DS, r(BX) + r(SI) + disp16(pc)); }
uint32_t EA_201(const uint8_t* pc) { return at(DS, r(BX) + r(DI) + disp16(pc)); }
uint32_t EA_202(const uint8_t* pc) { return at(SS, r(BP) + r(SI) + disp16(pc)); }
uint32_t EA_203(const uint8_t* pc) { return at(SS, r(BP) + r(DI) + disp16(pc)); }
uint32_t EA_204(const uint8_t* pc) { return at(DS, r(SI) + disp16(pc)); }
uint32_t EA_205(const uint8_t* pc) { return at(DS, r(DI) + disp16(pc)); }
uint32_t EA_206(const uint8_t* pc) { return at(SS, r(BP) + disp16(pc)); }
uint32_t EA_207(const uint8_t* pc) { return at(DS, r(BX) + disp16(pc)); }

constexpr EaRoutine MODE0[8] = {EA_000, EA_001, EA_002, EA_003, EA_004, EA_005, EA_006, EA_007};
constexpr EaRoutine MODE1[8] = {EA_100, EA_101, EA_102, EA_103, EA_104, EA_105, EA_106, EA_107};
constexpr EaRoutine MODE2[8] = {EA_200, EA_201, EA_202, EA_203, EA_204, EA_205, EA_206, EA_207};

constexpr std::array<EaRoutine, 192> buildGetEA() {
  std::array<EaRoutine, 192> t{};
  for (int m = 0; m < 192; ++m) {
    const EaRoutine* mode = m < 64 ? MODE0 : m < 128 ? MODE1 : MODE2;
    t[m] = mode[m & 7];
  }
  return t;
}

}  // namespace

// Entries 0-63 repeat mode 0 for every register field, 64-127 mode 1,
// 128-191 mode 2.
constinit const std::array<EaRoutine, 192> GetEA = buildGetEA();

constexpr std::array<uint8_t, 192> buildDisplacementBytes() {
  std::array<uint8_t, 192> t{};
  for (int m = 0; m < 192; ++m) {
    t[m] = m < 64 ? ((m & 7) == 6 ? 2 : 0) : m < 128 ? 1 : 2;
  }
  return t;
}
constinit const std::array<uint8_t, 192> EA_DISPLACEMENT_BYTES = buildDisplacementBytes();

uint8_t read_ea_byte(uint8_t m, const uint8_t* pc) {
  charge_address(m);
  return read_byte(GetEA[m](pc));
}
uint16_t read_ea_word(uint8_t m, const uint8_t* pc) {
  charge_address(m);
  GetEA[m](pc);
  return read_ea_word_again();
}

uint32_t register_form_ea(uint8_t m) {
  struct Base {
    WordReg reg;
    SegReg segment;
  };
  static constexpr Base BASES[8] = {{BX, DS}, {BX, DS}, {BP, SS}, {BP, SS},
                                    {SI, DS}, {DI, DS}, {BP, SS}, {BX, DS}};
  const Base& b = BASES[m & 7];
  return at(b.segment, r(b.reg) + I.regs[m & 7]);
}

void nec_fill_modrm_tables() {
  for (int m = 0; m < 256; ++m) {
    Mod_RM.reg.w[m] = (m >> 3) & 7;
    Mod_RM.reg.b[m] = BYTE_INDEX[(m >> 3) & 7];
    Mod_RM.RM.w[m] = m >= 0xC0 ? (m & 7) : 0;
    Mod_RM.RM.b[m] = m >= 0xC0 ? BYTE_INDEX[m & 7] : 0;
  }
}
