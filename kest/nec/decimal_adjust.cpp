// DAA, DAS, AAA, AAS, AAM and AAD.
#include "kest/nec/alu.h"
#include "kest/nec/handlers.h"
#include "kest/nec/memory_access.h"

namespace {

// AF and CF are only ever set here, never cleared.
template <bool subtract>
void decimal_adjust() {
  uint8_t al = breg(AL);
  if (flag_af() || (al & 0x0F) > 9) {
    al = static_cast<uint8_t>(subtract ? al - 6 : al + 6);
    I.aux_value = 1;
  }
  if (I.carry_value || al > 0x9F) {
    al = static_cast<uint8_t>(subtract ? al + 0xA0 : al + 0x60);
    I.carry_value = 1;
  }
  breg(AL) = al;
  set_szp_byte(al);
  nec_ICount -= 10;
}

template <bool subtract>
void ascii_adjust() {
  if (flag_af() || (breg(AL) & 0x0F) > 9) {
    breg(AL) = static_cast<uint8_t>(subtract ? breg(AL) - 6 : breg(AL) + 6);
    breg(AH) = static_cast<uint8_t>(subtract ? breg(AH) - 1 : breg(AH) + 1);
    I.carry_value = 1;
    I.aux_value = 1;
  } else {
    I.carry_value = 0;
    I.aux_value = 0;
  }
  breg(AL) &= 0x0F;
  nec_ICount -= 9;
}

// The processor ignores the immediate of AAM and AAD and always uses base 10.
constexpr uint8_t BASE = 10;

}  // namespace

const uint8_t* i_daa(const uint8_t* pc) { decimal_adjust<false>(); return pc; }
const uint8_t* i_das(const uint8_t* pc) { decimal_adjust<true>(); return pc; }
const uint8_t* i_aaa(const uint8_t* pc) { ascii_adjust<false>(); return pc; }
const uint8_t* i_aas(const uint8_t* pc) { ascii_adjust<true>(); return pc; }

// The immediate byte is skipped.
const uint8_t* i_aam(const uint8_t* pc) {
  ++pc;
  const uint8_t al = breg(AL);
  breg(AH) = al / BASE;
  breg(AL) = al % BASE;
  set_szp_word(I.regs[AX]);
  nec_ICount -= 17;
  return pc;
}

const uint8_t* i_aad(const uint8_t* pc) {
  ++pc;
  breg(AL) = static_cast<uint8_t>(breg(AL) + breg(AH) * BASE);
  breg(AH) = 0;
  set_szp_byte(breg(AL));
  nec_ICount -= 6;
  return pc;
}
