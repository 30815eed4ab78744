// The host's side of the cartridge clock: the local time now, and a time
// written out, both as the seconds since 2000-01-01 00:00:00 that the
// machine takes at power-on.
#pragma once
#include <cstdint>

int64_t host_local_clock_time();

// "YYYY-MM-DD HH:MM:SS" (or with 'T' between date and time) into *out; false
// when it is not such a date and time (years 1900 to 2999).
bool parse_clock_time(const char* text, int64_t* out);
