// Operand decoding: the ModRM lookup tables, the effective-address routines
// and the segment override state they honour.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/nec/address_interlock.h"
#include "core/nec/memory_access.h"
#include "core/nec/registers.h"

// Byte entries: a handler loads its register index with one zero-extending
// load, indexed by the ModRM byte it already holds zero-extended.
struct ModRmTables {
  struct {
    uint8_t w[256];  // register field: word register index
    uint8_t b[256];  // register field: byte register index
  } reg;
  struct {
    uint8_t w[256];  // r/m field (mode 3): word register index
    uint8_t b[256];  // r/m field (mode 3): byte register index
  } RM;
};
inline constexpr ModRmTables Mod_RM = [] {
  constexpr uint8_t BYTE_INDEX[8] = {AL, CL, DL, BL, AH, CH, DH, BH};
  ModRmTables t{};
  for (int modrm = 0; modrm < 256; ++modrm) {
    t.reg.w[modrm] = static_cast<uint8_t>((modrm >> 3) & 7);
    t.reg.b[modrm] = BYTE_INDEX[(modrm >> 3) & 7];
    t.RM.w[modrm] = modrm >= 0xC0 ? static_cast<uint8_t>(modrm & 7) : 0;
    t.RM.b[modrm] = modrm >= 0xC0 ? BYTE_INDEX[modrm & 7] : 0;
  }
  return t;
}();

// The address forms: a ModRM byte below 0xC0 without its register field,
// that is its mode and r/m fields (modrm & 0xC7), 24 in all.
inline constexpr uint8_t address_form(uint8_t modrm) { return modrm & 0xC7; }
// Mode 0 r/m 6: a plain 16-bit displacement.
inline constexpr uint8_t DIRECT_ADDRESS = 0x06;
inline constexpr int NO_REGISTER = -1;
struct AddressShape {
  int base;           // a word register, or NO_REGISTER
  int index;          // a word register, or NO_REGISTER
  SegReg segment;     // the default segment
  int displacement;   // bytes of displacement: 0, 1 (sign-extended) or 2
};
// r/m 0-7: [BX+SI] [BX+DI] [BP+SI] [BP+DI] [SI] [DI] [BP] [BX], each plus
// the mode's displacement; mode 0 r/m 6 is a plain 16-bit displacement.
inline constexpr AddressShape address_shape(uint8_t form) {
  constexpr AddressShape BY_RM[8] = {{BX, SI, DS, 0}, {BX, DI, DS, 0}, {BP, SI, SS, 0},
                                     {BP, DI, SS, 0}, {SI, NO_REGISTER, DS, 0},
                                     {DI, NO_REGISTER, DS, 0}, {BP, NO_REGISTER, SS, 0},
                                     {BX, NO_REGISTER, DS, 0}};
  const int mode = form >> 6;
  const int rm = form & 7;
  if (mode == 0 && rm == 6) return {NO_REGISTER, NO_REGISTER, DS, 2};
  AddressShape s = BY_RM[rm];
  s.displacement = mode;
  return s;
}
inline constexpr uint8_t displacement_bytes(uint8_t modrm) {
  return static_cast<uint8_t>(address_shape(address_form(modrm)).displacement);
}

// The segment base a memory operand uses when its default is DS (or SS):
// operandBase, which follows the segment registers and the override.
static_assert(DS == SS + 1);
inline uint32_t& operand_base_slot(Machine& m, int s) { return m.cpu.operandBase[s - SS]; }
inline uint32_t default_base(Machine& m, int s) { return operand_base_slot(m, s); }
// After the segment registers or the override changed: by an instruction,
// a register set from outside, a reset or a loaded state.
inline void refresh_operand_bases(Machine& m) {
  for (const int s : {SS, DS})
    operand_base_slot(m, s) = m.cpu.seg_prefix ? m.cpu.prefix_base : seg_base(m, s);
}
// A segment override applies from here to the end of the prefixed
// instruction, base the overriding segment's base.
inline void begin_segment_override(Machine& m, uint32_t base) {
  m.cpu.prefix_base = base;
  m.cpu.seg_prefix = 1;
  refresh_operand_bases(m);
}
inline void end_segment_override(Machine& m) {
  m.cpu.seg_prefix = 0;
  refresh_operand_bases(m);
}
// Loading ES, SS or DS (CS goes through set_cs).
inline void set_data_segment(Machine& m, int s, uint16_t v) {
  m.cpu.I.sregs[s] = v;
  m.cpu.stackBase = seg_base(m, SS);
  m.cpu.stringDestinationBase = seg_base(m, ES);
  refresh_operand_bases(m);
}
// Everything kept worked out from the registers (the segment bases and the
// string step), after a reset or a loaded state.
inline void refresh_register_memos(Machine& m) {
  m.cpu.stackBase = seg_base(m, SS);
  m.cpu.stringDestinationBase = seg_base(m, ES);
  refresh_operand_bases(m);
  set_direction_flag(m, m.cpu.I.DF);
}

// The address of the operand of address form `form`, its displacement at
// pc (the byte after the ModRM byte), noted as the last memory operand: its
// offset in EO, its linear address in EA and a mode-2 displacement in E16.
template <uint8_t form>
inline uint16_t effective_offset(Machine& m, const uint8_t* pc) {
  constexpr AddressShape s = address_shape(form);
  uint32_t offset = 0;
  if constexpr (s.base != NO_REGISTER) offset += m.cpu.I.regs[s.base];
  if constexpr (s.index != NO_REGISTER) offset += m.cpu.I.regs[s.index];
  if constexpr (s.displacement == 1) {
    offset += static_cast<uint16_t>(static_cast<int8_t>(pc[0]));
  } else if constexpr (s.displacement == 2) {
    offset += static_cast<uint16_t>(pc[0] | (pc[1] << 8));
  }
  return static_cast<uint16_t>(offset);
}
template <uint8_t form>
inline uint32_t effective_address(Machine& m, const uint8_t* pc) {
  if constexpr ((form >> 6) == 2) m.cpu.E16 = static_cast<uint16_t>(pc[0] | (pc[1] << 8));
  m.cpu.EO = effective_offset<form>(m, pc);
  m.cpu.EA = default_base(m, address_shape(form).segment) + m.cpu.EO;
  return m.cpu.EA;
}
// Whether the operand's word of a handler fixed to address form `form`, at
// pc (after the ModRM byte), lies in the plain RAM below the tiles, worked
// out as effective_address does but noting nothing.
template <uint8_t form>
inline bool operand_below_tiles(Machine& m, const uint8_t* pc) {
  return word_below_tiles(default_base(m, address_shape(form).segment) +
                          effective_offset<form>(m, pc));
}

// An effective-address routine reads its displacement at pc (the byte after
// the ModRM byte) without moving pc; decode_ea moves it past the
// displacement. Indexed by the ModRM byte, for every value below 0xC0.
using EaRoutine = uint32_t (*)(Machine& m, const uint8_t* pc);
extern const std::array<EaRoutine, 192> GetEA;
// Displacement bytes after each ModRM byte below 0xC0.
extern const std::array<uint8_t, 192> EA_DISPLACEMENT_BYTES;

// The forms with two address registers (r/m 0-3: BX+SI, BX+DI, BP+SI,
// BP+DI) take longer to form the address.
inline constexpr bool two_register_ea(uint8_t modrm) { return (modrm & 7) < 4; }

// How each ModRM byte below 0xC0 forms its address, for what that costs:
// the one address register (an index into the word registers) whose write
// by the instruction before makes it wait, or one of these.
inline constexpr int8_t DISPLACEMENT_ONLY = -1;
inline constexpr int8_t TWO_REGISTERS = -2;
inline constexpr auto ADDRESS_COST = [] {
  std::array<int8_t, 192> t{};
  for (int modrm = 0; modrm < 192; ++modrm) {
    const auto b = static_cast<uint8_t>(modrm);
    t[modrm] = two_register_ea(b)   ? TWO_REGISTERS
               : one_register_ea(b) ? static_cast<int8_t>(ONE_REGISTER_EA_BASE[b & 3])
                                    : DISPLACEMENT_ONLY;
  }
  return t;
}();

// What forming the address of an operand costs the instruction.
inline void charge_address(Machine& m, uint8_t modrm) {
  const int8_t cost = ADDRESS_COST[modrm];
  if (cost >= 0) {
    if (previous_instruction_wrote(m, cost)) [[unlikely]] m.cpu.ICount -= cycles::ADDRESS_INTERLOCK;
  } else if (cost == TWO_REGISTERS) {
    m.cpu.ICount -= cycles::TWO_REGISTER_EA;
  }
}

// The same for a handler fixed to one address form, as far as it can be
// decided without going through the prefixes of the instruction before:
// false when it cannot, which the handler then leaves to its general form
// (decode_ea), having charged nothing.
template <uint8_t form>
inline bool charge_address_quickly(Machine& m) {
  constexpr int8_t how = ADDRESS_COST[form];
  if constexpr (how >= 0) {
    const PreviousWrite w = previous_write_of(m, how);
    if (w == PreviousWrite::Undecided) [[unlikely]] return false;
    // A branch rather than a select: the handler's own charge then stays
    // one subtraction in memory.
    if (w == PreviousWrite::Yes) [[unlikely]] m.cpu.ICount -= cycles::ADDRESS_INTERLOCK;
  } else if constexpr (how == TWO_REGISTERS) {
    m.cpu.ICount -= cycles::TWO_REGISTER_EA;
  }
  return true;
}
// The operand's address in a handler fixed to one address form, pc moved
// past the displacement.
template <uint8_t form>
inline uint32_t operand_address(Machine& m, const uint8_t*& pc) {
  const uint32_t a = effective_address<form>(m, pc);
  pc += address_shape(form).displacement;
  return a;
}

inline uint32_t decode_ea(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  charge_address(m, modrm);
  const uint32_t a = GetEA[modrm](m, pc);
  pc += EA_DISPLACEMENT_BYTES[modrm];
  return a;
}
// LEA, LES, LDS and POP m16 pay less for a two-register address.
inline uint32_t decode_ea_address(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  if (two_register_ea(modrm)) m.cpu.ICount -= cycles::TWO_REGISTER_EA_ADDRESS;
  const uint32_t a = GetEA[modrm](m, pc);
  pc += EA_DISPLACEMENT_BYTES[modrm];
  return a;
}

// Word access at the last decoded operand, wrapping within its segment at
// offset 0xFFFF; ea_word_at reaches the word `delta` bytes further on in
// the same segment (the second half of a far pointer or of BOUND's pair).
inline uint32_t ea_segment_base(Machine& m) { return m.cpu.EA - m.cpu.EO; }
inline uint16_t read_ea_word_again(Machine& m) {
  return read_word_at(m, ea_segment_base(m), m.cpu.EO);
}
inline void write_ea_word_again(Machine& m, uint16_t v) {
  write_word_at(m, ea_segment_base(m), m.cpu.EO, v);
}
inline uint16_t read_ea_word_plus(Machine& m, uint16_t delta) {
  return read_word_at(m, ea_segment_base(m), static_cast<uint16_t>(m.cpu.EO + delta));
}

// LEA, LES, LDS, BOUND and the far CALL/JMP with mode 3 use no register as
// their operand: the r/m field forms an address of its own, the mode-0 base
// of that field plus the word register the field names ([BX+AX], [BX+CX],
// [BP+DX], [BP+BX], [SI+SP], [DI+BP], [BP+SI], [BX+DI]), with the base's
// default segment.
uint32_t register_form_ea(Machine& m, uint8_t modrm);
// The memory address of such an instruction's operand, either form; LEA,
// LES and LDS decode theirs as decode_ea_address does.
inline uint32_t decode_address(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  if (modrm >= 0xC0) return register_form_ea(m, modrm);
  return decode_ea(m, modrm, pc);
}
inline uint32_t decode_load_address(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  if (modrm >= 0xC0) return register_form_ea(m, modrm);
  return decode_ea_address(m, modrm, pc);
}

// Register operands named by a ModRM byte. The tables are indexed by an
// unsigned value: as an int index GCC sign-extends the already zero-extended
// byte once more.
inline uint16_t& reg_word(Machine& m, uint8_t modrm) {
  return m.cpu.I.regs[Mod_RM.reg.w[uint32_t{modrm}]];
}
inline uint8_t& reg_byte(Machine& m, uint8_t modrm) {
  return breg(m, Mod_RM.reg.b[uint32_t{modrm}]);
}
inline uint16_t& rm_reg_word(Machine& m, uint8_t modrm) {
  return m.cpu.I.regs[Mod_RM.RM.w[uint32_t{modrm}]];
}
inline uint8_t& rm_reg_byte(Machine& m, uint8_t modrm) {
  return breg(m, Mod_RM.RM.b[uint32_t{modrm}]);
}

// The same for a handler fixed to its ModRM byte.
template <uint8_t modrm>
inline uint16_t& reg_word_of(Machine& m) {
  return m.cpu.I.regs[Mod_RM.reg.w[modrm]];
}
template <uint8_t modrm>
inline uint8_t& reg_byte_of(Machine& m) {
  return breg(m, Mod_RM.reg.b[modrm]);
}

// The r/m operand: a register in mode 3, else memory at the decoded EA. The
// write-back of a read-modify-write reuses the EA of the read.
// Memory operands are read out of line, so that handlers whose register
// form is the common case need no stack frame for it.
uint8_t read_ea_byte(Machine& m, uint8_t modrm, const uint8_t* pc);
uint16_t read_ea_word(Machine& m, uint8_t modrm, const uint8_t* pc);
inline uint8_t read_rm_byte(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  if (modrm >= 0xC0) return rm_reg_byte(m, modrm);
  const uint8_t v = read_ea_byte(m, modrm, pc);
  pc += EA_DISPLACEMENT_BYTES[modrm];
  return v;
}
inline uint16_t read_rm_word(Machine& m, uint8_t modrm, const uint8_t*& pc) {
  if (modrm >= 0xC0) return rm_reg_word(m, modrm);
  const uint16_t v = read_ea_word(m, modrm, pc);
  pc += EA_DISPLACEMENT_BYTES[modrm];
  return v;
}
inline void write_rm_byte_again(Machine& m, uint8_t modrm, uint8_t v) {
  if (modrm >= 0xC0) {
    rm_reg_byte(m, modrm) = v;
  } else {
    write_byte(m, m.cpu.EA, v);
  }
}
inline void write_rm_word_again(Machine& m, uint8_t modrm, uint16_t v) {
  if (modrm >= 0xC0) {
    rm_reg_word(m, modrm) = v;
  } else {
    write_ea_word_again(m, v);
  }
}
// The write-back of a read-modify-write whose form, register or memory at
// the EA of the read, is fixed when the handler is instantiated.
template <unsigned W, bool reg>
inline void write_back(Machine& m, uint8_t modrm, uint32_t r) {
  if constexpr (W == 8) {
    if constexpr (reg) {
      rm_reg_byte(m, modrm) = static_cast<uint8_t>(r);
    } else {
      write_byte(m, m.cpu.EA, static_cast<uint8_t>(r));
    }
  } else {
    if constexpr (reg) {
      rm_reg_word(m, modrm) = static_cast<uint16_t>(r);
    } else {
      write_ea_word_again(m, static_cast<uint16_t>(r));
    }
  }
}
// A store-only operand decodes its address first.
inline void write_rm_byte(Machine& m, uint8_t modrm, uint8_t v, const uint8_t*& pc) {
  if (modrm >= 0xC0) {
    rm_reg_byte(m, modrm) = v;
  } else {
    write_byte(m, decode_ea(m, modrm, pc), v);
  }
}
inline void write_rm_word(Machine& m, uint8_t modrm, uint16_t v, const uint8_t*& pc) {
  if (modrm >= 0xC0) {
    rm_reg_word(m, modrm) = v;
  } else {
    decode_ea(m, modrm, pc);
    write_ea_word_again(m, v);
  }
}

// A handler form as it is written: it takes the ModRM byte and pc after it.
using ModrmForm = const uint8_t* (*)(Machine& m, uint8_t modrm, const uint8_t* pc);
// A form as the tables hold it: it takes pc after the ModRM byte alone and
// reads the byte back where the dispatch fetched it. Handed the byte, the
// dispatch costs a register move more (GCC keeps it in the register that
// indexes the table), and most forms, fixed to their registers, never look
// at it.
using GroupForm = const uint8_t* (*)(Machine& m, const uint8_t* pc);
template <ModrmForm form>
const uint8_t* form_entry(Machine& m, const uint8_t* pc) {
  return form(m, pc[-1], pc);
}
// The form of the instruction whose ModRM byte is at pc, from a table of
// all 256. pc is moved past the byte first and the byte read back behind
// it, with pc hidden from the compiler in between: so GCC indexes with the
// byte and passes pc on in the register it came in (3 host instructions;
// fetched as usual, GCC forms pc + 1 in another register and moves it back,
// which makes 5).
inline const uint8_t* dispatch_on_modrm(Machine& m, const uint8_t* pc,
                                        const std::array<GroupForm, 256>& forms) {
  ++pc;
  asm("" : "+r"(pc));
  return forms[pc[-1]](m, pc);
}

// The word operand at a = EA, the address of the last decoded operand: at
// once from RAM when both bytes lie there (which also keeps it off offset
// 0xFFFF, as EA >= EO), else through the bank table. Zero-extended on
// either path: as a uint16_t GCC extends the joined value once more.
inline uint32_t read_operand_word(Machine& m, uint32_t a) {
  if (a < LAST_OFFSET) [[likely]] return load_ram_word(m, a);
  return read_ea_word_again(m);
}

// The stores that end a handler, which then goes on at pc. A store to the
// plain RAM below the tiles is made here; any other goes through the
// machine's write path out of line, as the handler's tail call, so that a
// handler needs no stack frame for it. A word there lies whole below the
// tiles (EA >= EO, so not at offset 0xFFFF).
const uint8_t* write_byte_elsewhere(Machine& m, uint32_t a, uint8_t v, const uint8_t* pc);
const uint8_t* write_ea_word_elsewhere(Machine& m, uint16_t v, const uint8_t* pc);
inline const uint8_t* write_byte_then(Machine& m, uint32_t a, uint8_t v, const uint8_t* pc) {
  if (a < WS_TILE_RAM_BEGIN) [[likely]] {
    m.ws.ram[a] = v;
    return pc;
  }
  return write_byte_elsewhere(m, a, v, pc);
}
// a is EA.
inline const uint8_t* write_operand_word_then(Machine& m, uint32_t a, uint16_t v,
                                              const uint8_t* pc) {
  if (word_below_tiles(a)) [[likely]] {
    store_ram_word(m, a, v);
    return pc;
  }
  return write_ea_word_elsewhere(m, v, pc);
}

// The same for a word at base + offset.
const uint8_t* write_word_at_elsewhere_then(Machine& m, uint32_t base, uint16_t offset,
                                            uint16_t v, const uint8_t* pc);
inline const uint8_t* write_word_at_then(Machine& m, uint32_t base, uint16_t offset, uint16_t v,
                                         const uint8_t* pc) {
  const uint32_t a = base + offset;
  if (word_below_tiles(a)) [[likely]] {
    store_ram_word(m, a, v);
    return pc;
  }
  return write_word_at_elsewhere_then(m, base, offset, v, pc);
}

// Handlers fixed to one address form are chosen from tables by the ModRM
// byte. Forms names a family: Forms::template form<modrm>() is the handler
// for that ModRM byte.
template <class Forms, size_t... modrm>
constexpr std::array<GroupForm, sizeof...(modrm)> forms_table(std::index_sequence<modrm...>) {
  return {form_entry<Forms::template form<modrm>()>...};
}
// Every ModRM byte, or the memory forms only (those below 0xC0).
template <class Forms>
constexpr std::array<GroupForm, 256> forms_by_modrm() {
  return forms_table<Forms>(std::make_index_sequence<256>());
}
template <class Forms>
constexpr std::array<GroupForm, 192> memory_forms_by_modrm() {
  return forms_table<Forms>(std::make_index_sequence<192>());
}
