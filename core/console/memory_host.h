// The handheld services that today's machine calls (drawing buffer and
// palette, clock, buttons, volume, sound pause, save files), served from
// memory for the frame interface: no window, no device, no file. The
// console object hands the save spans over before the machine reads them.
#pragma once
#include <cstdint>
#include <span>

// The spans the next machine start reads its save data from (they must stay
// valid until it has started).
void memory_host_offer_saves(std::span<const uint8_t> cartridgeSave,
                             std::span<const uint8_t> internalEeprom,
                             std::span<const uint8_t> clockRecord);
// Forgets the offered spans.
void memory_host_withdraw_saves();
