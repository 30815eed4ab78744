// The I/O port map: power-on values, special reads, write effects and the
// general DMA. Only the low 8 bits of a port number select the port.
#include "core/ws/ports.h"

#include "core/audio/sound.h"
#include "core/gpu/gpu.h"
#include "core/nec/nec.h"
#include "core/ws/eeprom.h"
#include "core/ws/interrupts.h"
#include "core/ws/io_ports.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/port_bits.h"
#include "core/ws/serial.h"
#include "core/ws/state.h"
#include "core/ws/timers.h"

// Power-on values of ports 0x00-0xC8, written in ascending order by the reset.
const uint8_t initialIoValue[0xC9] = {
    // 0x00 (0x02, the line counter, is read-only)
    0x00, 0x00, 0x00, 0xBB, 0x00, 0x00, 0x00, 0x26, 0xFE, 0xDE, 0xF9, 0xFB, 0xDB, 0xD7, 0x7F, 0xF5,
    // 0x10 (0x14: the LCD is off at the cartridge's entry; games turn it on)
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9E, 0x9B, 0x00, 0x00, 0x00, 0x00, 0x99, 0xFD, 0xB7, 0xDF,
    // 0x20
    0x30, 0x57, 0x75, 0x76, 0x15, 0x73, 0x77, 0x77, 0x20, 0x75, 0x50, 0x36, 0x70, 0x67, 0x50, 0x77,
    // 0x30
    0x57, 0x54, 0x75, 0x77, 0x75, 0x17, 0x37, 0x73, 0x50, 0x57, 0x60, 0x77, 0x70, 0x77, 0x10, 0x73,
    // 0x40
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 0x50
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 0x60
    0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x00,
    // 0x70
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 0x80
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00,
    // 0x90
    0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    // 0xA0
    0x85, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // 0xB0 (0xB5: no keypad row selected)
    0x00, 0xDB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x42, 0x00, 0x83, 0x00,
    // 0xC0
    0x2F, 0x3F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD1,
};

namespace {

constexpr int BANK_ROM0_INDEX = 2;  // m.romMap entries of ports 0xC2 and 0xC3
constexpr int BANK_ROM1_INDEX = 3;

inline uint8_t* P(Machine& m) { return m.ws.ioPorts; }

inline uint32_t portTriple(Machine& m, uint8_t bank, uint8_t high, uint8_t low) {
  return uint32_t(P(m)[bank]) << 16 | uint32_t(P(m)[high]) << 8 | P(m)[low];
}

inline void storeWord(Machine& m, uint8_t lowPort, uint32_t value) {
  P(m)[lowPort] = static_cast<uint8_t>(value);
  P(m)[lowPort + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr int BANK_SHIFT = 16;
constexpr uint32_t SRAM_BANK = 1;
constexpr uint32_t ADDRESS_MASK = 0xFFFFF;  // 1 MiB
constexpr int WORD_BYTES = 2;

inline bool colourMode(const Machine& m) { return m.ws.videoMode != 0; }

// A register keeps the bits it has in colour mode and reads back those of
// the current mode. The registers that exist only in colour mode (general
// DMA) ignore writes in monochrome mode.
inline void storeBits(Machine& m, uint8_t p, uint8_t value) {
  const PortBits bits = PORT_BITS[p];
  if (!colourMode(m) && bits.mono == 0 && bits.colour != 0) return;
  P(m)[p] = value & bits.colour;
}

// The general DMA copies whole words into internal RAM, up or down, in one go.
// Its source must be readable 16 bits at a time without a wait state: from
// the SRAM window, or from ROM while ROM wait states are on, it stops at once
// with nothing copied and its registers as written. Bytes into RAM follow the
// processor's write rule (an unchanged byte marks nothing).
// The processor waits for the whole transfer: 5 cycles, then one a byte.
constexpr int GDMA_STALL_CYCLES = 5;

void runGeneralDma(Machine& m) {
  uint32_t source = portTriple(m, port::GDMA_SRC_H, port::GDMA_SRC_M, port::GDMA_SRC_L);
  uint16_t destination = static_cast<uint16_t>(P(m)[port::GDMA_DST_M] << 8 | P(m)[port::GDMA_DST_L]);
  const uint32_t length = uint32_t(P(m)[port::GDMA_LEN_H]) << 8 | P(m)[port::GDMA_LEN_L];
  const uint8_t control = P(m)[port::GDMA_CTRL];
  P(m)[port::GDMA_CTRL] = control & static_cast<uint8_t>(~GDMA_START);
  const uint32_t sourceBank = source >> BANK_SHIFT;
  const bool sourceTooSlow =
      sourceBank == SRAM_BANK || (sourceBank > SRAM_BANK && (P(m)[port::HW_FLAGS] & HW_FLAGS_ROM_WAIT));
  if (sourceTooSlow) return;
  const int step = (control & GDMA_DECREMENT) ? -WORD_BYTES : WORD_BYTES;
  for (uint32_t done = 0; done < length; done += WORD_BYTES) {
    ws_writeRamByte(m, destination, cpu_readmem20(m, source));
    ws_writeRamByte(m, static_cast<uint16_t>(destination + 1), cpu_readmem20(m, source + 1));
    source = (source + step) & ADDRESS_MASK;
    destination = static_cast<uint16_t>(destination + step);
  }
  P(m)[port::GDMA_SRC_L] = static_cast<uint8_t>(source);
  P(m)[port::GDMA_SRC_M] = static_cast<uint8_t>(source >> 8);
  P(m)[port::GDMA_SRC_H] = static_cast<uint8_t>(source >> 16);
  storeWord(m, port::GDMA_DST_L, destination);
  storeWord(m, port::GDMA_LEN_L, 0);
  if (length != 0) nec_stall(m, GDMA_STALL_CYCLES + static_cast<int>(length));
}

}  // namespace

uint8_t cpu_readport(Machine& m, uint32_t portNumber) {
  const uint8_t p = static_cast<uint8_t>(portNumber);
  switch (p) {
    case port::HW_FLAGS:
      return P(m)[p] | HW_FLAGS_COLOUR_MODEL;
    case port::SER_STATUS:
      return ws_serial_readControl(m);
    case port::INT_BASE:
      return ws_irq_readBase(m);
    case port::KEYPAD:
      return ws_keypadRead(m);
    case port::SDMA_SRC_L ... port::SDMA_LAST:
      return ws_soundDma_readPort(m, p);
    case port::HYPER_OUT_L_LO ... port::HYPER_CTRL_HI:
    case port::SND_CH1_PITCH_L ... port::SND_LAST:
      return ws_sound_readPort(m, p);
    case port::IEEP_DATA_L ... port::IEEP_CMD:
    case port::CEEP_DATA_L ... port::CEEP_CMD:
    case port::RTC_CMD:
    case port::RTC_DATA:
      return ws_eeprom_readPort(m, p);
    case port::HIGH_PORTS_FIRST ... 0xFF:
      return HIGH_PORTS_READ;
    default:
      return P(m)[p] & portBitsNow(p, colourMode(m));
  }
}

void cpu_writeport(Machine& m, uint32_t portNumber, uint8_t value) {
  const uint8_t p = static_cast<uint8_t>(portNumber);
  uint8_t* const ports = P(m);
  switch (p) {
    case port::LINE_CUR:
      break;  // read-only
    case port::PALMONO_POOL_0 ... port::PALMONO_POOL_3:
      ws_gpu_catchUpColours(m);
      ports[p] = value;
      ws_gpu_shadePortWritten(m.display, p, value);
      break;
    case port::PALMONO_0 ... port::PALMONO_LAST:
      ws_gpu_catchUpColours(m);
      storeBits(m, p, value);
      ws_gpu_monoPalettePortWritten(m.display, p);
      break;
    case port::GDMA_CTRL:
      storeBits(m, p, value);
      if (ports[p] & GDMA_START) runGeneralDma(m);
      break;
    case port::SDMA_SRC_L ... port::SDMA_LAST:
      ws_soundDma_writePort(m, p, value);
      break;
    case port::DISP_MODE: {
      // The mode says which palettes the indices are looked up in.
      ws_gpu_catchUpColours(m);
      ports[p] = value;
      const uint8_t mode = value >> DISP_MODE_SHIFT;
      const bool colour = mode == DISP_MODE_COLOUR_2BPP || mode == DISP_MODE_COLOUR_4BPP ||
                          mode == DISP_MODE_COLOUR_4BPP_PACKED;
      m.ws.videoMode = colour ? mode : 0;
      // Tile formats and palette layouts change with the mode.
      ws_gpu_invalidateCaches(m.display);
      break;
    }
    case port::HYPER_OUT_L_LO ... port::HYPER_CTRL_HI:
    case port::SND_CH1_PITCH_L ... port::SND_LAST:
      // The sound brings its sources up to now with the old values, then
      // stores the byte as far as the port keeps it.
      ws_sound_writePort(m, p, value);
      break;
    case port::HTMR_RELOAD_L ... port::VTMR_RELOAD_H:
      ws_timers_writeReload(m, p, value);
      break;
    case port::HTMR_COUNTER_L ... port::VTMR_COUNTER_H:
    case port::INT_STATUS:
      break;  // read-only
    case port::INT_BASE:
      ports[p] = value & INT_BASE_MASK;
      break;
    case port::SER_DATA:
      // The byte goes out; the port goes on reading the last byte received
      // (the reset's value stands for whatever the port held at power-on).
      if (m.portResetPass) {
        ports[p] = value;
      } else {
        ws_serial_send(m, value);
      }
      break;
    case port::INT_ENABLE:
      ports[p] = value;
      ws_irq_updateLevels(m);
      break;
    case port::SER_STATUS:
      ws_serial_writeControl(m, value);
      break;
    case port::KEYPAD:
      ports[p] = value & KEYPAD_ROW_MASK;
      break;
    case port::INT_ACK:
      // Write-only: reads 0, the written ones clear latched causes.
      ws_irq_acknowledge(m, value);
      break;
    case port::INT_NMI_CTRL:
      ports[p] = value & INT_NMI_LOW_BATTERY;
      break;
    case port::IEEP_DATA_L ... port::IEEP_CMD:
    case port::CEEP_DATA_L ... port::CEEP_CMD:
    case port::RTC_CMD:
    case port::RTC_DATA:
      ws_eeprom_writePort(m, p, value);
      break;
    case port::HW_FLAGS:
      // The boot-ROM lock and the self-test bit stay; a write can set the lock.
      if (m.portResetPass) {
        ports[p] = value;
      } else {
        const bool wasLocked = ports[p] & HW_FLAGS_BOOT_LOCKED;
        ports[p] = static_cast<uint8_t>((ports[p] & (HW_FLAGS_BOOT_LOCKED | HW_FLAGS_SELF_TEST_OK)) |
                                        (value & (HW_FLAGS_STORED | HW_FLAGS_BOOT_LOCKED)));
        // The lock takes the boot ROM out: the top bank is the cartridge's again.
        if (!wasLocked && (ports[p] & HW_FLAGS_BOOT_LOCKED)) ws_mapRomBanksLinear(m, ports[port::BANK_ROM_LINEAR]);
      }
      break;
    case port::BANK_ROM_LINEAR:
      ws_mapRomBanksLinear(m, value);
      ports[p] = (value & BANK_LINEAR_PAGE_MASK) | BANK_LINEAR_READ_SET;
      break;
    case port::BANK_SRAM:
      ports[p] = value;
      ws_mapSramBank(m, value);
      break;
    case port::BANK_ROM0:
      ports[p] = value;
      ws_mapRomBank(m, BANK_ROM0_INDEX, value);
      break;
    case port::BANK_ROM1:
      ports[p] = value;
      ws_mapRomBank(m, BANK_ROM1_INDEX, value);
      break;
    default:
      storeBits(m, p, value);
      break;
  }
}

void cpu_writeport2(Machine& m, uint32_t portNumber, uint16_t value) {
  cpu_writeport(m, portNumber, static_cast<uint8_t>(value));
  cpu_writeport(m, portNumber + 1, static_cast<uint8_t>(value >> 8));
}
