// Save states: the whole machine at a frame boundary, as a block of bytes
// (for the rewind buffer) and as a versioned, checksummed whole state (what
// a state file holds).
//
// File layout, all numbers little-endian:
//   0  8 bytes  magic "KESTSTAT"
//   8  u32      format version (SAVE_STATE_VERSION)
//  12  u32      cartridge image size, as loaded
//  16  u32      CRC-32 of the cartridge image, as loaded (before the
//               start-up patch that one cartridge gets)
//  20  u32      payload length
//  24  u32      CRC-32 of the payload
//  28  payload  the machine state block (machine_state_capture)
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ws/machine.h"

inline constexpr uint32_t SAVE_STATE_VERSION = 12;
inline constexpr size_t SAVE_STATE_HEADER_SIZE = 28;

// Remembers in the machine the identity of the cartridge about to run,
// from the image as loaded, before the machine is created from it.
void save_state_set_cartridge(Machine& m, const uint8_t* image, uint32_t size);

// Bytes of one machine state block (0 while the machine runs no cartridge).
size_t machine_state_size(const Machine& m);
// Writes the machine into out (machine_state_size() bytes).
void machine_state_capture(const Machine& m, uint8_t* out);
// Puts a block made by machine_state_capture back into the running machine:
// processor, state blocks, caches to rebuild, bank table, the sound mix
// emptied. (The front end drops the sound it queued and sets its frame clock
// so that one frame is due.)
void machine_state_restore(Machine& m, const uint8_t* in);

// Bytes of a whole state, header and payload: the same for every state of the
// running cartridge (0 while no cartridge runs).
size_t save_state_size(const Machine& m);
// Writes the running machine as a whole state (header and payload, the
// file's layout) into out, save_state_size() bytes; false when no cartridge
// is running.
bool save_state_encode(const Machine& m, uint8_t* out);
// Checks a whole state completely, then loads it. A truncated, damaged,
// foreign or other-version state leaves the machine as it was and puts the
// reason into reason (reasonSize bytes, may be 0).
bool save_state_decode(Machine& m, const uint8_t* data, size_t size, char* reason, size_t reasonSize);

