// Owner data in the internal EEPROM.
#include "core/ws/owner_data.h"

#include <cstring>

#include "core/ws/state.h"

namespace {

constexpr uint8_t CODE_SPACE = 0x00;
constexpr uint8_t CODE_DIGIT_0 = 0x01;
constexpr uint8_t CODE_LETTER_A = 0x0B;

// Holds for 0 to 99 only, one decimal digit per nibble: 19 gives 1 << 4 | 9 = 0x19.
inline uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// n digits at text, as a number; false if any is not a digit.
bool digits(const char* text, int n, int* out) {
  // Summed in a local so that *out keeps its old value when a later character fails.
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (!is_digit(text[i])) return false;
    v = v * 10 + (text[i] - '0');
  }
  *out = v;
  return true;
}

// month must already be 1 to 12, since it indexes DAYS directly; the caller tests that range
// first.
int days_in_month(int year, int month) {
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : DAYS[month - 1];
}

}  // namespace

bool owner_encode_name(const char* name, uint8_t out[OWNER_NAME_LENGTH]) {
  const size_t length = std::strlen(name);
  if (length > static_cast<size_t>(OWNER_NAME_LENGTH)) return false;
  // Filling the whole field first supplies the padding, so the loop writes only the name's own
  // length: "Ab 1" becomes 0B 0C 00 02, then twelve 00 bytes.
  std::memset(out, CODE_SPACE, OWNER_NAME_LENGTH);
  for (size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (c == ' ') {
      out[i] = CODE_SPACE;
    } else if (is_digit(c)) {
      out[i] = static_cast<uint8_t>(CODE_DIGIT_0 + (c - '0'));
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<uint8_t>(CODE_LETTER_A + (c - 'A'));
    } else if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<uint8_t>(CODE_LETTER_A + (c - 'a'));
    } else {
      // By now out holds the characters before the bad one, so a caller must not use it after
      // false.
      return false;
    }
  }
  return true;
}

bool owner_encode_birthday(const char* text, uint8_t out[OWNER_BIRTHDAY_LENGTH]) {
  int year = 0, month = 0, day = 0;
  // The length test comes first: it keeps the fixed indexes here and in the digit reads inside the
  // string.
  if (std::strlen(text) != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!digits(text, 4, &year) || !digits(text + 5, 2, &month) || !digits(text + 8, 2, &day)) return false;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return false;
  // Reached only once every check has passed, so a rejected date leaves out untouched; 1999-12-31
  // is stored as 19 99 12 31 in hex.
  out[0] = bcd(year / 100);
  out[1] = bcd(year % 100);
  out[2] = bcd(month);
  out[3] = bcd(day);
  return true;
}

void owner_data_apply(Machine& m, const uint8_t* name, const uint8_t* birthday) {
  // Copies the full field length without checking the contents, so name must point to 16 already
  // encoded bytes, not to text.
  if (name) std::memcpy(m.internalEeprom + OWNER_NAME_OFFSET, name, OWNER_NAME_LENGTH);
  if (birthday) std::memcpy(m.internalEeprom + OWNER_BIRTHDAY_OFFSET, birthday, OWNER_BIRTHDAY_LENGTH);
}
