// The owner's name and birthday in the console's internal EEPROM, as the
// console's own set-up screen would store them.
#pragma once
#include <cstdint>

struct Machine;

inline constexpr int OWNER_NAME_LENGTH = 16;
inline constexpr uint32_t OWNER_NAME_OFFSET = 0x360;      // 16 characters, space-padded
inline constexpr uint32_t OWNER_BIRTHDAY_OFFSET = 0x370;  // BCD year (high byte first), month, day
inline constexpr int OWNER_BIRTHDAY_LENGTH = 4;

// Encodes up to 16 characters in the console's character code (0x00 space,
// 0x01-0x0A '0'-'9', 0x0B-0x24 'A'-'Z'; lower case folds to upper), padded
// with spaces. False when the name is longer or holds another character.
bool owner_encode_name(const char* name, uint8_t out[OWNER_NAME_LENGTH]);
// Encodes a date written YYYY-MM-DD as four BCD bytes. False unless it is a
// real calendar date.
bool owner_encode_birthday(const char* text, uint8_t out[OWNER_BIRTHDAY_LENGTH]);

// Writes the encoded fields (either may be null: left as it is) into the
// machine's internal EEPROM.
void owner_data_apply(Machine& m, const uint8_t* name, const uint8_t* birthday);

