// The effective-address routine of each ModRM byte and the register-form
// addresses.
#include "core/nec/modrm.h"

namespace {

template <uint8_t form>
uint32_t effective_address_routine(Machine& m, const uint8_t* pc) {
  return effective_address<form>(m, pc);
}
template <size_t... modrm>
constexpr std::array<EaRoutine, 192> buildGetEA(std::index_sequence<modrm...>) {
  return {effective_address_routine<address_form(modrm)>...};
}

constexpr std::array<uint8_t, 192> buildDisplacementBytes() {
  std::array<uint8_t, 192> t{};
  for (int modrm = 0; modrm < 192; ++modrm) t[modrm] = displacement_bytes(static_cast<uint8_t>(modrm));
  return t;
}

}  // namespace

constinit const std::array<EaRoutine, 192> GetEA = buildGetEA(std::make_index_sequence<192>());
constinit const std::array<uint8_t, 192> EA_DISPLACEMENT_BYTES = buildDisplacementBytes();

// Byte by byte through the machine's write path; the second byte of a word
// at offset 0xFFFF is at offset 0 of the segment.
void write_word_at_elsewhere(Machine& m, uint32_t base, uint16_t offset, uint16_t v) {
  const uint32_t a = base + offset;
  // A word of internal RAM that already holds v changes nothing, neither
  // byte nor display cache (games copy the same map and tile words again
  // every frame): one test instead of two trips through the write path.
  if (a < WS_RAM_SIZE - 1 && offset != LAST_OFFSET && load_ram_word(m, a) == v) return;
  write_byte(m, a, static_cast<uint8_t>(v));
  write_byte(m, offset != LAST_OFFSET ? a + 1 : base, static_cast<uint8_t>(v >> 8));
}

const uint8_t* write_word_at_elsewhere_then(Machine& m, uint32_t base, uint16_t offset,
                                            uint16_t v, const uint8_t* pc) {
  write_word_at_elsewhere(m, base, offset, v);
  return pc;
}
const uint8_t* write_byte_elsewhere(Machine& m, uint32_t a, uint8_t v, const uint8_t* pc) {
  write_byte(m, a, v);
  return pc;
}
const uint8_t* write_ea_word_elsewhere(Machine& m, uint16_t v, const uint8_t* pc) {
  write_ea_word_again(m, v);
  return pc;
}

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
  m.cpu.EO = static_cast<uint16_t>(m.cpu.I.regs[b.reg] + m.cpu.I.regs[modrm & 7]);
  m.cpu.EA = default_base(m, b.segment) + m.cpu.EO;
  return m.cpu.EA;
}
