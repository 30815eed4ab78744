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
void decimal_adjust() {
  const uint8_t old = breg(AL);
  const bool highAdjust = I.carry_value != 0 || old >= 0x9A;
  const bool lowAdjust = flag_af() || (old & 0x0F) >= 0x0A;
  const uint8_t adjustment = static_cast<uint8_t>((highAdjust ? 0x60 : 0) | (lowAdjust ? 0x06 : 0));
  const uint8_t al = static_cast<uint8_t>(subtract ? old - adjustment : old + adjustment);
  breg(AL) = al;
  set_szp_byte(al);
  I.carry_value = highAdjust ? 1 : 0;
  I.aux_value = lowAdjust ? 1 : 0;
  I.overflow_value = subtract ? (old >= 0x80 && al < 0x80) : (old < 0x80 && al >= 0x80);
  nec_ICount -= subtract ? cycles::DAS : cycles::DAA;
}

// AAA and AAS ignore CF on entry and leave a fixed pattern: with an
// adjustment AF, CF and ZF set and SF clear, without one the reverse; PF is
// always set and OF always clear. AL keeps only its low nibble.
template <bool subtract>
void ascii_adjust() {
  const bool adjust = flag_af() || (breg(AL) & 0x0F) >= 0x0A;
  if (adjust) {
    breg(AL) = static_cast<uint8_t>((subtract ? breg(AL) - 6 : breg(AL) + 6) & 0x0F);
    breg(AH) = static_cast<uint8_t>(subtract ? breg(AH) - 1 : breg(AH) + 1);
  } else {
    breg(AL) &= 0x0F;
  }
  I.carry_value = adjust ? 1 : 0;
  I.aux_value = adjust ? 1 : 0;
  I.zero_value = adjust ? 0 : 1;
  I.sign_value = adjust ? 0 : -1;
  I.parity_value = 0;  // parity_table[0] is 1: PF set
  I.overflow_value = 0;
  nec_ICount -= cycles::ASCII_ADJUST;
}

}  // namespace

const uint8_t* i_daa(const uint8_t* pc) { decimal_adjust<false>(); return pc; }
const uint8_t* i_das(const uint8_t* pc) { decimal_adjust<true>(); return pc; }
const uint8_t* i_aaa(const uint8_t* pc) { ascii_adjust<false>(); return pc; }
const uint8_t* i_aas(const uint8_t* pc) { ascii_adjust<true>(); return pc; }

// AAM divides AL by its immediate byte, any value: AH = quotient, AL =
// remainder, flags as a logic result on the new AL. A base of 0 is a divide
// error that leaves AX alone, with AF, PF and SF clear, CF and OF from the
// multiplier and ZF set while AL is below 0x40.
const uint8_t* i_aam(const uint8_t* pc) {
  const uint8_t base = fetch(pc);
  const uint8_t al = breg(AL);
  if (base == 0) {
    nec_ICount -= cycles::AAM_DIVIDE_ERROR;
    I.carry_value = I.mul_overflow;
    I.overflow_value = I.mul_overflow;
    I.aux_value = 0;
    I.sign_value = 0;
    I.parity_value = 1;  // parity_table[1] is 0: PF clear
    I.zero_value = al < 0x40 ? 0 : 1;
    return raise_interrupt(pc, DIVIDE_ERROR);
  }
  nec_ICount -= cycles::AAM;
  breg(AH) = static_cast<uint8_t>(al / base);
  breg(AL) = static_cast<uint8_t>(al % base);
  flags_logic<8>(breg(AL));
  return pc;
}

// AAD: AL = AH x base + AL, AH = 0; every flag is that of the 8-bit ADD of
// the low byte of AH x base and the old AL.
const uint8_t* i_aad(const uint8_t* pc) {
  const uint8_t base = fetch(pc);
  const uint8_t product = static_cast<uint8_t>(breg(AH) * base);
  breg(AL) = static_cast<uint8_t>(flags_add<8>(product, breg(AL)));
  breg(AH) = 0;
  nec_ICount -= cycles::AAD;
  return pc;
}
