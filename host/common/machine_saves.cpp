// The machine's save memory kept in its files.
#include "host/common/machine_saves.h"

#include <cstring>
#include <span>

#include "core/ws/eeprom.h"
#include "core/ws/machine.h"
#include "core/ws/rtc.h"
#include "core/ws/state.h"
#include "host/common/save_files.h"

namespace {

constexpr const char* INTERNAL_EEPROM_FILE = "swan.eep";

// The save data as last read from or written to its files. Comparing against
// a copy finds every change whatever wrote it (processor, general DMA into RAM,
// EEPROM ports, a loaded state) and ignores games that rewrite the same bytes.
uint8_t savedInternalEeprom[WS_INTERNAL_EEPROM_SIZE];
uint8_t savedCartridge[WS_SRAM_SIZE];
uint8_t savedClock[RTC_RECORD_SIZE];

void rememberSaves() {
  std::memcpy(savedInternalEeprom, internalEeprom, sizeof savedInternalEeprom);
  const std::span<uint8_t> cart = ws_cartridgeSave();
  if (!cart.empty()) std::memcpy(savedCartridge, cart.data(), cart.size());
  ws_rtc_saveRecord(the_machine(), savedClock);
}

// The clock's record reaches its file when a program changed the clock
// (its offset from the host's time, its status or alarm); a clock only
// running on beside the host's changes nothing.
void flushClock() {
  if (!ws_rtc_fitted(the_machine())) return;
  uint8_t record[RTC_RECORD_SIZE];
  ws_rtc_saveRecord(the_machine(), record);
  if (std::memcmp(record, savedClock, sizeof record) != 0 && HAL_Clock_Save(record, sizeof record))
    std::memcpy(savedClock, record, sizeof record);
}

constexpr uint64_t FLUSH_INTERVAL_MS = 1000;
uint64_t lastFlushCheck = 0;

}  // namespace

void machine_saves_load() {
  if (!the_machine().created) return;
  HAL_Cfg_Load(INTERNAL_EEPROM_FILE, internalEeprom, WS_INTERNAL_EEPROM_SIZE);
  const std::span<uint8_t> cart = ws_cartridgeSave();
  if (!cart.empty()) HAL_Mem_Load(cart.data(), cart.size());
  uint8_t clockRecord[RTC_RECORD_SIZE];
  if (ws_rtc_fitted(the_machine()) && HAL_Clock_Load(clockRecord, sizeof clockRecord)) ws_rtc_loadRecord(the_machine(), clockRecord);
  rememberSaves();
}

void machine_saves_flush() {
  if (!the_machine().created) return;
  // A failed write keeps the old copy, so the next check tries again.
  if (std::memcmp(savedInternalEeprom, internalEeprom, sizeof savedInternalEeprom) != 0 &&
      HAL_Cfg_Save(INTERNAL_EEPROM_FILE, internalEeprom, WS_INTERNAL_EEPROM_SIZE)) {
    std::memcpy(savedInternalEeprom, internalEeprom, sizeof savedInternalEeprom);
  }
  const std::span<uint8_t> cart = ws_cartridgeSave();
  if (!cart.empty() && std::memcmp(savedCartridge, cart.data(), cart.size()) != 0 &&
      HAL_Mem_Save(cart.data(), cart.size())) {
    std::memcpy(savedCartridge, cart.data(), cart.size());
  }
  flushClock();
}

void machine_saves_tick(uint64_t nowMs) {
  // Unsigned difference: a clock that wraps or goes backwards still counts.
  if (nowMs - lastFlushCheck < FLUSH_INTERVAL_MS) return;
  lastFlushCheck = nowMs;
  machine_saves_flush();
}

void machine_saves_write_at_exit() {
  if (!the_machine().created) return;
  HAL_Cfg_Save(INTERNAL_EEPROM_FILE, internalEeprom, WS_INTERNAL_EEPROM_SIZE);
  const std::span<uint8_t> cart = ws_cartridgeSave();
  if (!cart.empty()) HAL_Mem_Save(cart.data(), cart.size());
  flushClock();
}
