// A console's save memory kept in its files.
#include "host/common/machine_saves.h"

#include <cstring>
#include <span>

#include "host/common/save_files.h"

namespace {

constexpr const char* INTERNAL_EEPROM_FILE = "swan.eep";
// The largest cartridge save memory: 256 KiB of SRAM.
constexpr size_t MAX_CARTRIDGE_SAVE = 0x40000;

// The save data as last read from or written to its files. Comparing against
// a copy finds every change whatever wrote it (processor, general DMA into RAM,
// EEPROM ports, a loaded state) and ignores games that rewrite the same bytes.
uint8_t savedInternalEeprom[kest::INTERNAL_EEPROM_SIZE];
uint8_t savedCartridge[MAX_CARTRIDGE_SAVE];
uint8_t savedClock[kest::CLOCK_RECORD_SIZE];

// The cartridge's save memory, if it fits the copy (every footer size does).
std::span<uint8_t> cartridge_save(kest::Console& console) {
  const std::span<uint8_t> cart = console.cartridgeSave();
  return cart.size() <= MAX_CARTRIDGE_SAVE ? cart : std::span<uint8_t>{};
}

void rememberSaves(kest::Console& console) {
  const std::span<uint8_t> eeprom = console.internalEeprom();
  std::memcpy(savedInternalEeprom, eeprom.data(), sizeof savedInternalEeprom);
  const std::span<uint8_t> cart = cartridge_save(console);
  if (!cart.empty()) std::memcpy(savedCartridge, cart.data(), cart.size());
  console.clockRecord(savedClock);
}

// The clock's record reaches its file when a program changed the clock
// (its offset from the host's time, its status or alarm); a clock only
// running on beside the host's changes nothing.
void flushClock(kest::Console& console) {
  uint8_t record[kest::CLOCK_RECORD_SIZE];
  if (!console.clockRecord(record)) return;
  if (std::memcmp(record, savedClock, sizeof record) != 0 && write_clock_record(record, sizeof record))
    std::memcpy(savedClock, record, sizeof record);
}

enum class Written { Changed, Whatever };

// The internal EEPROM and the cartridge's save memory written to their files
// when they changed since last read or written, or whatever they hold; the
// clock's record when a program changed it. A failed write keeps the old
// copy, so the next check tries again.
void write_saves(kest::Console& console, Written which) {
  if (!console.running()) return;
  const bool whatever = which == Written::Whatever;
  const std::span<uint8_t> eeprom = console.internalEeprom();
  if ((whatever || std::memcmp(savedInternalEeprom, eeprom.data(), sizeof savedInternalEeprom) != 0) &&
      write_console_file(INTERNAL_EEPROM_FILE, eeprom.data(), eeprom.size())) {
    std::memcpy(savedInternalEeprom, eeprom.data(), sizeof savedInternalEeprom);
  }
  const std::span<uint8_t> cart = cartridge_save(console);
  if (!cart.empty() && (whatever || std::memcmp(savedCartridge, cart.data(), cart.size()) != 0) &&
      write_cartridge_save(cart.data(), cart.size())) {
    std::memcpy(savedCartridge, cart.data(), cart.size());
  }
  flushClock(console);
}

constexpr uint64_t FLUSH_INTERVAL_MS = 1000;
uint64_t lastFlushCheck = 0;

}  // namespace

void machine_saves_load(kest::Console& console) {
  if (!console.running()) return;
  const std::span<uint8_t> eeprom = console.internalEeprom();
  read_console_file(INTERNAL_EEPROM_FILE, eeprom.data(), eeprom.size());
  const std::span<uint8_t> cart = cartridge_save(console);
  if (!cart.empty()) read_cartridge_save(cart.data(), cart.size());
  uint8_t clockRecord[kest::CLOCK_RECORD_SIZE];
  if (console.hasClock() && read_clock_record(clockRecord, sizeof clockRecord)) console.setClockRecord(clockRecord);
  rememberSaves(console);
}

void machine_saves_flush(kest::Console& console) { write_saves(console, Written::Changed); }

void machine_saves_tick(kest::Console& console, uint64_t nowMs) {
  // Unsigned difference: a clock that wraps or goes backwards still counts.
  if (nowMs - lastFlushCheck < FLUSH_INTERVAL_MS) return;
  lastFlushCheck = nowMs;
  machine_saves_flush(console);
}

void machine_saves_write_at_exit(kest::Console& console) { write_saves(console, Written::Whatever); }
