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

bool ws_portResetPass = false;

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

constexpr int BANK_ROM0_INDEX = 2;  // pWsRomMap entries of ports 0xC2 and 0xC3
constexpr int BANK_ROM1_INDEX = 3;

inline uint8_t* P() { return pWS->ioPorts; }

inline uint32_t portTriple(uint8_t bank, uint8_t high, uint8_t low) {
  return uint32_t(P()[bank]) << 16 | uint32_t(P()[high]) << 8 | P()[low];
}

inline void storeWord(uint8_t lowPort, uint32_t value) {
  P()[lowPort] = static_cast<uint8_t>(value);
  P()[lowPort + 1] = static_cast<uint8_t>(value >> 8);
}

constexpr int BANK_SHIFT = 16;
constexpr uint32_t SRAM_BANK = 1;
constexpr uint32_t ADDRESS_MASK = 0xFFFFF;  // 1 MiB
constexpr int WORD_BYTES = 2;

inline bool colourMode() { return pWS->videoMode != 0; }

// A register keeps the bits it has in colour mode and reads back those of
// the current mode. The registers that exist only in colour mode (general
// DMA) ignore writes in monochrome mode.
inline void storeBits(uint8_t p, uint8_t value) {
  const PortBits bits = PORT_BITS[p];
  if (!colourMode() && bits.mono == 0 && bits.colour != 0) return;
  P()[p] = value & bits.colour;
}

// The general DMA copies whole words into internal RAM, up or down, in one go.
// Its source must be readable 16 bits at a time without a wait state: from
// the SRAM window, or from ROM while ROM wait states are on, it stops at once
// with nothing copied and its registers as written. Bytes into RAM follow the
// processor's write rule (an unchanged byte marks nothing).
// The processor waits for the whole transfer: 5 cycles, then one a byte.
constexpr int GDMA_STALL_CYCLES = 5;

void runGeneralDma() {
  uint32_t source = portTriple(port::GDMA_SRC_H, port::GDMA_SRC_M, port::GDMA_SRC_L);
  uint16_t destination = static_cast<uint16_t>(P()[port::GDMA_DST_M] << 8 | P()[port::GDMA_DST_L]);
  const uint32_t length = uint32_t(P()[port::GDMA_LEN_H]) << 8 | P()[port::GDMA_LEN_L];
  const uint8_t control = P()[port::GDMA_CTRL];
  P()[port::GDMA_CTRL] = control & static_cast<uint8_t>(~GDMA_START);
  const uint32_t sourceBank = source >> BANK_SHIFT;
  const bool sourceTooSlow =
      sourceBank == SRAM_BANK || (sourceBank > SRAM_BANK && (P()[port::HW_FLAGS] & HW_FLAGS_ROM_WAIT));
  if (sourceTooSlow) return;
  const int step = (control & GDMA_DECREMENT) ? -WORD_BYTES : WORD_BYTES;
  for (uint32_t done = 0; done < length; done += WORD_BYTES) {
    ws_writeRamByte(destination, cpu_readmem20(source));
    ws_writeRamByte(static_cast<uint16_t>(destination + 1), cpu_readmem20(source + 1));
    source = (source + step) & ADDRESS_MASK;
    destination = static_cast<uint16_t>(destination + step);
  }
  P()[port::GDMA_SRC_L] = static_cast<uint8_t>(source);
  P()[port::GDMA_SRC_M] = static_cast<uint8_t>(source >> 8);
  P()[port::GDMA_SRC_H] = static_cast<uint8_t>(source >> 16);
  storeWord(port::GDMA_DST_L, destination);
  storeWord(port::GDMA_LEN_L, 0);
  if (length != 0) nec_stall(the_machine(), GDMA_STALL_CYCLES + static_cast<int>(length));
}

}  // namespace

uint8_t cpu_readport(uint32_t portNumber) {
  const uint8_t p = static_cast<uint8_t>(portNumber);
  switch (p) {
    case port::HW_FLAGS:
      return P()[p] | HW_FLAGS_COLOUR_MODEL;
    case port::SER_STATUS:
      return ws_serial_readControl();
    case port::INT_BASE:
      return ws_irq_readBase();
    case port::KEYPAD:
      return ws_keypadRead();
    case port::SDMA_SRC_L ... port::SDMA_LAST:
      return ws_soundDma_readPort(the_machine(), p);
    case port::HYPER_OUT_L_LO ... port::HYPER_CTRL_HI:
    case port::SND_CH1_PITCH_L ... port::SND_LAST:
      return ws_sound_readPort(the_machine(), p);
    case port::IEEP_DATA_L ... port::IEEP_CMD:
    case port::CEEP_DATA_L ... port::CEEP_CMD:
    case port::RTC_CMD:
    case port::RTC_DATA:
      return ws_eeprom_readPort(p);
    case port::HIGH_PORTS_FIRST ... 0xFF:
      return HIGH_PORTS_READ;
    default:
      return P()[p] & portBitsNow(p, colourMode());
  }
}

void cpu_writeport(uint32_t portNumber, uint8_t value) {
  const uint8_t p = static_cast<uint8_t>(portNumber);
  uint8_t* const ports = P();
  switch (p) {
    case port::LINE_CUR:
      break;  // read-only
    case port::PALMONO_POOL_0 ... port::PALMONO_POOL_3:
      ws_gpu_catchUpColours(the_machine());
      ports[p] = value;
      ws_gpu_shadePortWritten(the_machine().display, p, value);
      break;
    case port::PALMONO_0 ... port::PALMONO_LAST:
      ws_gpu_catchUpColours(the_machine());
      storeBits(p, value);
      ws_gpu_monoPalettePortWritten(the_machine().display, p);
      break;
    case port::GDMA_CTRL:
      storeBits(p, value);
      if (ports[p] & GDMA_START) runGeneralDma();
      break;
    case port::SDMA_SRC_L ... port::SDMA_LAST:
      ws_soundDma_writePort(the_machine(), p, value);
      break;
    case port::DISP_MODE: {
      // The mode says which palettes the indices are looked up in.
      ws_gpu_catchUpColours(the_machine());
      ports[p] = value;
      const uint8_t mode = value >> DISP_MODE_SHIFT;
      const bool colour = mode == DISP_MODE_COLOUR_2BPP || mode == DISP_MODE_COLOUR_4BPP ||
                          mode == DISP_MODE_COLOUR_4BPP_PACKED;
      pWS->videoMode = colour ? mode : 0;
      // Tile formats and palette layouts change with the mode.
      ws_gpu_invalidateCaches(the_machine().display);
      break;
    }
    case port::HYPER_OUT_L_LO ... port::HYPER_CTRL_HI:
    case port::SND_CH1_PITCH_L ... port::SND_LAST:
      // The sound brings its sources up to now with the old values, then
      // stores the byte as far as the port keeps it.
      ws_sound_writePort(the_machine(), p, value);
      break;
    case port::HTMR_RELOAD_L ... port::VTMR_RELOAD_H:
      ws_timers_writeReload(p, value);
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
      if (ws_portResetPass) {
        ports[p] = value;
      } else {
        ws_serial_send(value);
      }
      break;
    case port::INT_ENABLE:
      ports[p] = value;
      ws_irq_updateLevels();
      break;
    case port::SER_STATUS:
      ws_serial_writeControl(value);
      break;
    case port::KEYPAD:
      ports[p] = value & KEYPAD_ROW_MASK;
      break;
    case port::INT_ACK:
      // Write-only: reads 0, the written ones clear latched causes.
      ws_irq_acknowledge(value);
      break;
    case port::INT_NMI_CTRL:
      ports[p] = value & INT_NMI_LOW_BATTERY;
      break;
    case port::IEEP_DATA_L ... port::IEEP_CMD:
    case port::CEEP_DATA_L ... port::CEEP_CMD:
    case port::RTC_CMD:
    case port::RTC_DATA:
      ws_eeprom_writePort(p, value);
      break;
    case port::HW_FLAGS:
      // The boot-ROM lock and the self-test bit stay; a write can set the lock.
      if (ws_portResetPass) {
        ports[p] = value;
      } else {
        const bool wasLocked = ports[p] & HW_FLAGS_BOOT_LOCKED;
        ports[p] = static_cast<uint8_t>((ports[p] & (HW_FLAGS_BOOT_LOCKED | HW_FLAGS_SELF_TEST_OK)) |
                                        (value & (HW_FLAGS_STORED | HW_FLAGS_BOOT_LOCKED)));
        // The lock takes the boot ROM out: the top bank is the cartridge's again.
        if (!wasLocked && (ports[p] & HW_FLAGS_BOOT_LOCKED)) ws_mapRomBanksLinear(ports[port::BANK_ROM_LINEAR]);
      }
      break;
    case port::BANK_ROM_LINEAR:
      ws_mapRomBanksLinear(value);
      ports[p] = (value & BANK_LINEAR_PAGE_MASK) | BANK_LINEAR_READ_SET;
      break;
    case port::BANK_SRAM:
      ports[p] = value;
      ws_mapSramBank(value);
      break;
    case port::BANK_ROM0:
      ports[p] = value;
      ws_mapRomBank(BANK_ROM0_INDEX, value);
      break;
    case port::BANK_ROM1:
      ports[p] = value;
      ws_mapRomBank(BANK_ROM1_INDEX, value);
      break;
    default:
      storeBits(p, value);
      break;
  }
}

void cpu_writeport2(uint32_t portNumber, uint16_t value) {
  cpu_writeport(portNumber, static_cast<uint8_t>(value));
  cpu_writeport(portNumber + 1, static_cast<uint8_t>(value >> 8));
}
