// DAA, DAS, AAA, AAS, AAM and AAD, with the flag rules of the V30MZ.
#include "core/nec/alu.h"
#include "core/nec/cycles.h"
#include "core/nec/handlers.h"
#include "core/nec/memory_access.h"

namespace {

constexpr int DIVIDE_ERROR = 0;

// DAA and DAS decide both adjustments on the original AL (first the
// 0x9A test for the high digit, then the low nibble) and then add or
// subtract them. CF and AF come only from those decisions; OF is the signed
// overflow of applying the whole adjustment; SF, ZF and PF follow the new AL.
template <bool subtract>
void decimal_adjust(Machine& m) {
  const uint8_t old = breg(m, AL);
  const bool highAdjust = m.cpu.I.carry_value != 0 || old >= 0x9A;
  const bool lowAdjust = flag_af(m) || (old & 0x0F) >= 0x0A;
  const uint8_t adjustment = static_cast<uint8_t>((highAdjust ? 0x60 : 0) | (lowAdjust ? 0x06 : 0));
  const uint8_t al = static_cast<uint8_t>(subtract ? old - adjustment : old + adjustment);
  breg(m, AL) = al;
  set_szp_byte(m, al);
  m.cpu.I.carry_value = highAdjust ? 1 : 0;
  set_overflow_aux(m, subtract ? (old >= 0x80 && al < 0x80) : (old < 0x80 && al >= 0x80),
                   lowAdjust);
  m.cpu.ICount -= subtract ? cycles::DAS : cycles::DAA;
}

// AAA and AAS ignore CF on entry and leave a fixed pattern: with an
// adjustment AF, CF and ZF set and SF clear, without one the reverse; PF is
// always set and OF always clear. AL keeps only its low nibble.
template <bool subtract>
void ascii_adjust(Machine& m) {
  const bool adjust = flag_af(m) || (breg(m, AL) & 0x0F) >= 0x0A;
  if (adjust) {
    breg(m, AL) = static_cast<uint8_t>((subtract ? breg(m, AL) - 6 : breg(m, AL) + 6) & 0x0F);
    breg(m, AH) = static_cast<uint8_t>(subtract ? breg(m, AH) - 1 : breg(m, AH) + 1);
  } else {
    breg(m, AL) &= 0x0F;
  }
  m.cpu.I.carry_value = adjust ? 1 : 0;
  set_sign_zero_parity(m, !adjust, adjust, true);
  set_overflow_aux(m, false, adjust);
  m.cpu.ICount -= cycles::ASCII_ADJUST;
}

}  // namespace

const uint8_t* i_daa(Machine& m, const uint8_t* pc) {
  decimal_adjust<false>(m);
  return pc;
}
const uint8_t* i_das(Machine& m, const uint8_t* pc) {
  decimal_adjust<true>(m);
  return pc;
}
const uint8_t* i_aaa(Machine& m, const uint8_t* pc) {
  ascii_adjust<false>(m);
  return pc;
}
const uint8_t* i_aas(Machine& m, const uint8_t* pc) {
  ascii_adjust<true>(m);
  return pc;
}

// AAM divides AL by its immediate byte, any value: AH = quotient, AL =
// remainder, flags as a logic result on the new AL. A base of 0 is a divide
// error that leaves AX alone, with AF, PF and SF clear, CF and OF from the
// multiplier and ZF set while AL is below 0x40.
const uint8_t* i_aam(Machine& m, const uint8_t* pc) {
  const uint8_t base = fetch(pc);
  const uint8_t al = breg(m, AL);
  if (base == 0) {
    m.cpu.ICount -= cycles::AAM_DIVIDE_ERROR;
    m.cpu.I.carry_value = m.cpu.I.mul_overflow;
    set_overflow_aux(m, m.cpu.I.mul_overflow, false);
    set_sign_zero_parity(m, false, al < 0x40, false);
    return raise_interrupt(m, pc, DIVIDE_ERROR);
  }
  m.cpu.ICount -= cycles::AAM;
  breg(m, AH) = static_cast<uint8_t>(al / base);
  breg(m, AL) = static_cast<uint8_t>(al % base);
  flags_logic<8>(m, breg(m, AL));
  return pc;
}

// AAD: AL = AH x base + AL, AH = 0; every flag is that of the 8-bit ADD of
// the low byte of AH x base and the old AL.
const uint8_t* i_aad(Machine& m, const uint8_t* pc) {
  const uint8_t base = fetch(pc);
  const uint8_t product = static_cast<uint8_t>(breg(m, AH) * base);
  breg(m, AL) = static_cast<uint8_t>(flags_add<8>(m, product, breg(m, AL)));
  breg(m, AH) = 0;
  m.cpu.ICount -= cycles::AAD;
  return pc;
}
