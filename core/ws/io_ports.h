// The console's I/O ports: one named constant per port and named bits.
// Every port number in the emulator comes from this header.
#pragma once
#include <cstdint>

namespace port {

// Display
inline constexpr uint8_t DISPLAY_CTRL = 0x00;   // layer enables and windows
inline constexpr uint8_t BACK_COLOR = 0x01;     // background colour index (colour modes)
inline constexpr uint8_t LINE_CUR = 0x02;       // line being drawn
inline constexpr uint8_t LINE_CMP = 0x03;       // line compare interrupt
inline constexpr uint8_t SPR_BASE = 0x04;       // sprite table base / 0x200
inline constexpr uint8_t SPR_FIRST = 0x05;      // first sprite of the latch
inline constexpr uint8_t SPR_COUNT = 0x06;      // sprites latched
inline constexpr uint8_t MAP_BASE = 0x07;       // screen 1 (low nibble) and screen 2 map bases / 0x800
inline constexpr uint8_t SCR2_WIN_X0 = 0x08;
inline constexpr uint8_t SCR2_WIN_Y0 = 0x09;
inline constexpr uint8_t SCR2_WIN_X1 = 0x0A;
inline constexpr uint8_t SCR2_WIN_Y1 = 0x0B;
inline constexpr uint8_t SPR_WIN_X0 = 0x0C;
inline constexpr uint8_t SPR_WIN_Y0 = 0x0D;
inline constexpr uint8_t SPR_WIN_X1 = 0x0E;
inline constexpr uint8_t SPR_WIN_Y1 = 0x0F;
inline constexpr uint8_t SCR1_X = 0x10;
inline constexpr uint8_t SCR1_Y = 0x11;
inline constexpr uint8_t SCR2_X = 0x12;
inline constexpr uint8_t SCR2_Y = 0x13;
inline constexpr uint8_t LCD_CTRL = 0x14;
inline constexpr uint8_t LCD_ICON = 0x15;
inline constexpr uint8_t LCD_VTOTAL = 0x16;
inline constexpr uint8_t LCD_VSYNC = 0x17;
inline constexpr uint8_t PALMONO_POOL_0 = 0x1C;  // monochrome shade pool, 0x1C-0x1F
inline constexpr uint8_t PALMONO_POOL_3 = 0x1F;
inline constexpr uint8_t PALMONO_0 = 0x20;       // monochrome palettes, two ports each, 0x20-0x3F
inline constexpr uint8_t PALMONO_LAST = 0x3F;

// General DMA
inline constexpr uint8_t GDMA_SRC_L = 0x40;
inline constexpr uint8_t GDMA_SRC_M = 0x41;
inline constexpr uint8_t GDMA_SRC_H = 0x42;      // source bits 16-19
inline constexpr uint8_t GDMA_DST_L = 0x44;      // destination: always internal RAM
inline constexpr uint8_t GDMA_DST_M = 0x45;
inline constexpr uint8_t GDMA_LEN_L = 0x46;
inline constexpr uint8_t GDMA_LEN_H = 0x47;
inline constexpr uint8_t GDMA_CTRL = 0x48;

// Sound DMA
inline constexpr uint8_t SDMA_SRC_L = 0x4A;
inline constexpr uint8_t SDMA_SRC_M = 0x4B;
inline constexpr uint8_t SDMA_SRC_H = 0x4C;     // source bits 16-19
inline constexpr uint8_t SDMA_LEN_L = 0x4E;
inline constexpr uint8_t SDMA_LEN_M = 0x4F;
inline constexpr uint8_t SDMA_LEN_H = 0x50;     // length bits 16-19
inline constexpr uint8_t SDMA_CTRL = 0x52;
inline constexpr uint8_t SDMA_LAST = 0x53;      // 0x4D, 0x51 and 0x53 hold nothing

inline constexpr uint8_t DISP_MODE = 0x60;       // bits 7-5: display mode
inline constexpr uint8_t SYS_CTRL3 = 0x62;       // system control 3

// Hyper Voice (WonderSwan Color)
inline constexpr uint8_t HYPER_OUT_L_LO = 0x64;  // left output sample, 16 bits
inline constexpr uint8_t HYPER_OUT_L_HI = 0x65;
inline constexpr uint8_t HYPER_OUT_R_LO = 0x66;  // right output sample, 16 bits
inline constexpr uint8_t HYPER_OUT_R_HI = 0x67;
inline constexpr uint8_t HYPER_INPUT_LO = 0x68;  // undocumented; writes do not read back
inline constexpr uint8_t HYPER_INPUT_HI = 0x69;
inline constexpr uint8_t HYPER_CTRL_LO = 0x6A;   // shift, format, rate, enable
inline constexpr uint8_t HYPER_CTRL_HI = 0x6B;   // reset, channel target

// Sound
inline constexpr uint8_t SND_CH1_PITCH_L = 0x80;
inline constexpr uint8_t SND_CH1_PITCH_H = 0x81;
inline constexpr uint8_t SND_CH2_PITCH_L = 0x82;
inline constexpr uint8_t SND_CH2_PITCH_H = 0x83;
inline constexpr uint8_t SND_CH3_PITCH_L = 0x84;
inline constexpr uint8_t SND_CH3_PITCH_H = 0x85;
inline constexpr uint8_t SND_CH4_PITCH_L = 0x86;
inline constexpr uint8_t SND_CH4_PITCH_H = 0x87;
inline constexpr uint8_t SND_CH1_VOL = 0x88;
inline constexpr uint8_t SND_CH2_VOL = 0x89;     // the voice sample in voice mode
inline constexpr uint8_t SND_CH3_VOL = 0x8A;
inline constexpr uint8_t SND_CH4_VOL = 0x8B;
inline constexpr uint8_t SND_SWEEP_VALUE = 0x8C;
inline constexpr uint8_t SND_SWEEP_TIME = 0x8D;
inline constexpr uint8_t SND_NOISE = 0x8E;
inline constexpr uint8_t SND_WAVE_BASE = 0x8F;
inline constexpr uint8_t SND_CTRL = 0x90;
inline constexpr uint8_t SND_OUTPUT = 0x91;
inline constexpr uint8_t SND_RANDOM_L = 0x92;     // noise shift register, bits 0-7
inline constexpr uint8_t SND_RANDOM_H = 0x93;     // bits 8-14
inline constexpr uint8_t SND_VOICE_CTRL = 0x94;   // channel 2 voice volume per side
inline constexpr uint8_t SND_TEST = 0x95;
inline constexpr uint8_t SND_SUM_RIGHT_L = 0x96;  // read-only: right sum of channels 1-4, 10 bits
inline constexpr uint8_t SND_SUM_RIGHT_H = 0x97;
inline constexpr uint8_t SND_SUM_LEFT_L = 0x98;   // left sum, 10 bits
inline constexpr uint8_t SND_SUM_LEFT_H = 0x99;
inline constexpr uint8_t SND_SUM_MONO_L = 0x9A;   // left + right, 11 bits
inline constexpr uint8_t SND_SUM_MONO_H = 0x9B;
inline constexpr uint8_t SND_SUM_LAST = 0x9D;     // 0x9C/0x9D: not characterised, read 0
inline constexpr uint8_t SND_SPEAKER_VOL = 0x9E;  // Color: speaker (master) volume 0-3
inline constexpr uint8_t SND_LAST = 0x9F;

// System, timers, interrupts
inline constexpr uint8_t HW_FLAGS = 0xA0;        // system control 1
inline constexpr uint8_t TMR_CTRL = 0xA2;
inline constexpr uint8_t TMR_TEST = 0xA3;        // timer test bits; their effect is not known
inline constexpr uint8_t HTMR_RELOAD_L = 0xA4;   // line timer reload value; a write also loads the counter
inline constexpr uint8_t HTMR_RELOAD_H = 0xA5;
inline constexpr uint8_t VTMR_RELOAD_L = 0xA6;   // vertical-blank timer reload value, likewise
inline constexpr uint8_t VTMR_RELOAD_H = 0xA7;
inline constexpr uint8_t HTMR_COUNTER_L = 0xA8;  // line timer counter (read-only)
inline constexpr uint8_t HTMR_COUNTER_H = 0xA9;
inline constexpr uint8_t VTMR_COUNTER_L = 0xAA;  // vertical-blank timer counter (read-only)
inline constexpr uint8_t VTMR_COUNTER_H = 0xAB;
inline constexpr uint8_t INT_BASE = 0xB0;        // writes the vector base; reads it with the pending cause
inline constexpr uint8_t SER_DATA = 0xB1;
inline constexpr uint8_t INT_ENABLE = 0xB2;
inline constexpr uint8_t SER_STATUS = 0xB3;
inline constexpr uint8_t INT_STATUS = 0xB4;      // latched causes (read-only)
inline constexpr uint8_t KEYPAD = 0xB5;
inline constexpr uint8_t INT_ACK = 0xB6;         // write-only: the ones written clear latched causes
inline constexpr uint8_t INT_NMI_CTRL = 0xB7;

// Internal EEPROM
inline constexpr uint8_t IEEP_DATA_L = 0xBA;
inline constexpr uint8_t IEEP_DATA_H = 0xBB;
inline constexpr uint8_t IEEP_ADDR_L = 0xBC;
inline constexpr uint8_t IEEP_ADDR_H = 0xBD;
inline constexpr uint8_t IEEP_CMD = 0xBE;

// Cartridge
inline constexpr uint8_t BANK_ROM_LINEAR = 0xC0;  // banks 4-15
inline constexpr uint8_t BANK_SRAM = 0xC1;        // bank 1
inline constexpr uint8_t BANK_ROM0 = 0xC2;        // bank 2
inline constexpr uint8_t BANK_ROM1 = 0xC3;        // bank 3
inline constexpr uint8_t CEEP_DATA_L = 0xC4;
inline constexpr uint8_t CEEP_DATA_H = 0xC5;
inline constexpr uint8_t CEEP_ADDR_L = 0xC6;
inline constexpr uint8_t CEEP_ADDR_H = 0xC7;
inline constexpr uint8_t CEEP_CMD = 0xC8;
inline constexpr uint8_t RTC_CMD = 0xCA;
inline constexpr uint8_t RTC_DATA = 0xCB;

// 0xF0-0xFF: no device answers.
inline constexpr uint8_t HIGH_PORTS_FIRST = 0xF0;

}  // namespace port

// DISPLAY_CTRL bits
inline constexpr uint8_t DISPLAY_SCR1_ENABLE = 0x01;
inline constexpr uint8_t DISPLAY_SCR2_ENABLE = 0x02;
inline constexpr uint8_t DISPLAY_SPR_ENABLE = 0x04;
inline constexpr uint8_t DISPLAY_SPR_WIN_ENABLE = 0x08;
inline constexpr uint8_t DISPLAY_SCR2_WIN_OUTSIDE = 0x10;
inline constexpr uint8_t DISPLAY_SCR2_WIN_ENABLE = 0x20;

// LCD_CTRL bits
inline constexpr uint8_t LCD_CTRL_DISPLAY_ON = 0x01;  // clear: the pixel matrix is blank

// TMR_CTRL bits
inline constexpr uint8_t TMR_HTMR_ENABLE = 0x01;
inline constexpr uint8_t TMR_HTMR_REPEAT = 0x02;
inline constexpr uint8_t TMR_VTMR_ENABLE = 0x04;
inline constexpr uint8_t TMR_VTMR_REPEAT = 0x08;

// Interrupt causes: one bit each in INT_ENABLE and INT_STATUS, and the cause
// of bit n is taken through vector INT_BASE + n. Bits 0, 2 and 3 follow a
// level (latched again while it holds), the others an event.
inline constexpr uint8_t INT_SERIAL_SEND = 0x01;
inline constexpr uint8_t INT_KEY = 0x02;
inline constexpr uint8_t INT_CARTRIDGE = 0x04;
inline constexpr uint8_t INT_SERIAL_RECEIVE = 0x08;
inline constexpr uint8_t INT_LINE_MATCH = 0x10;
inline constexpr uint8_t INT_VTIMER = 0x20;
inline constexpr uint8_t INT_VBLANK = 0x40;
inline constexpr uint8_t INT_HTIMER = 0x80;
inline constexpr uint8_t INT_LEVEL_CAUSES = INT_SERIAL_SEND | INT_CARTRIDGE | INT_SERIAL_RECEIVE;
inline constexpr int INT_VECTOR_SERIAL_SEND = 0;
inline constexpr int INT_VECTOR_KEY = 1;
inline constexpr int INT_VECTOR_CARTRIDGE = 2;
inline constexpr int INT_VECTOR_SERIAL_RECEIVE = 3;
inline constexpr int INT_VECTOR_LINE_MATCH = 4;
inline constexpr int INT_VECTOR_VTIMER = 5;
inline constexpr int INT_VECTOR_VBLANK = 6;
inline constexpr int INT_VECTOR_HTIMER = 7;
// INT_BASE keeps bits 3-7; a read puts the index of the pending cause in bits 0-2
inline constexpr uint8_t INT_BASE_MASK = 0xF8;
// INT_NMI_CTRL: bit 4 raises the NMI on a low battery; no other bit is stored
inline constexpr uint8_t INT_NMI_LOW_BATTERY = 0x10;

// SND_CTRL bits
inline constexpr uint8_t SND_CH1_ON = 0x01;
inline constexpr uint8_t SND_CH2_ON = 0x02;
inline constexpr uint8_t SND_CH3_ON = 0x04;
inline constexpr uint8_t SND_CH4_ON = 0x08;
inline constexpr uint8_t SND_CH2_VOICE = 0x20;
inline constexpr uint8_t SND_CH3_SWEEP = 0x40;
inline constexpr uint8_t SND_CH4_NOISE = 0x80;
inline constexpr uint8_t SND_CTRL_MASK = 0xEF;  // bit 4 reads 0
// Frequency high bytes: bits 8-10 of the 11-bit value
inline constexpr uint8_t SND_PITCH_H_MASK = 0x07;
// SND_SWEEP_TIME: bits 0-4
inline constexpr uint8_t SND_SWEEP_TIME_MASK = 0x1F;
// SND_NOISE bits: the tap mode, the reset (reads 0) and the enable
inline constexpr uint8_t SND_NOISE_MODE_MASK = 0x07;
inline constexpr uint8_t SND_NOISE_RESET = 0x08;
inline constexpr uint8_t SND_NOISE_ENABLE = 0x10;
inline constexpr uint8_t SND_NOISE_MASK = SND_NOISE_MODE_MASK | SND_NOISE_ENABLE;
// SND_OUTPUT: speaker on, speaker shift, headphone output on; bit 7 is the
// headphone jack, which this console always has plugged
inline constexpr uint8_t SND_OUTPUT_SPEAKER = 0x01;
inline constexpr uint8_t SND_OUTPUT_SPEAKER_SHIFT_MASK = 0x06;
inline constexpr int SND_OUTPUT_SPEAKER_SHIFT_SHIFT = 1;
inline constexpr uint8_t SND_OUTPUT_HEADPHONES = 0x08;
inline constexpr uint8_t SND_OUTPUT_WRITABLE = 0x0F;
inline constexpr uint8_t SND_OUTPUT_ALWAYS_SET = 0x80;
// SND_VOICE_CTRL: two bits per side, right in bits 0-1, left in bits 2-3
inline constexpr uint8_t SND_VOICE_CTRL_MASK = 0x0F;
inline constexpr int SND_VOICE_LEFT_SHIFT = 2;
inline constexpr uint8_t SND_VOICE_SIDE_MASK = 0x03;
// SND_TEST: bit 1 steps the sweep every cycle instead of every 8192
inline constexpr uint8_t SND_TEST_FAST_SWEEP = 0x02;
inline constexpr uint8_t SND_SPEAKER_VOL_MASK = 0x03;

// HYPER_CTRL_LO bits
inline constexpr uint8_t HYPER_SHIFT_MASK = 0x03;
inline constexpr uint8_t HYPER_FORMAT_MASK = 0x0C;
inline constexpr int HYPER_FORMAT_SHIFT = 2;
inline constexpr uint8_t HYPER_ENABLE = 0x80;
// HYPER_CTRL_HI bits: bit 4 resets (reads 0), bits 5-6 choose the sides
inline constexpr uint8_t HYPER_CTRL_HI_MASK = 0x6F;
inline constexpr uint8_t HYPER_RESET = 0x10;
inline constexpr uint8_t HYPER_TARGET_MASK = 0x60;
inline constexpr int HYPER_TARGET_SHIFT = 5;

// GDMA_CTRL / SDMA_CTRL
inline constexpr uint8_t GDMA_START = 0x80;
inline constexpr uint8_t GDMA_DECREMENT = 0x40;
inline constexpr uint8_t SDMA_ENABLE = 0x80;
inline constexpr uint8_t SDMA_DECREMENT = 0x40;
inline constexpr uint8_t SDMA_TO_HYPER_VOICE = 0x10;
inline constexpr uint8_t SDMA_REPEAT = 0x08;
inline constexpr uint8_t SDMA_HOLD = 0x04;
inline constexpr uint8_t SDMA_RATE_MASK = 0x03;
inline constexpr uint8_t SDMA_CTRL_WRITABLE = 0xDF;  // bit 5 reads 0
inline constexpr uint8_t SDMA_HIGH_MASK = 0x0F;      // SDMA_SRC_H, SDMA_LEN_H

// KEYPAD: bits 4-6 select the rows (stored), bits 0-3 read the keys of the
// selected rows; bit 7 reads 0
inline constexpr uint8_t KEYPAD_SCAN_Y = 0x10;
inline constexpr uint8_t KEYPAD_SCAN_X = 0x20;
inline constexpr uint8_t KEYPAD_SCAN_BUTTONS = 0x40;
inline constexpr uint8_t KEYPAD_ROW_MASK = 0x70;

// DISP_MODE: the mode number in bits 7-5; modes 4, 6 and 7 are colour modes
inline constexpr int DISP_MODE_SHIFT = 5;
inline constexpr uint8_t DISP_MODE_COLOUR_2BPP = 4;
inline constexpr uint8_t DISP_MODE_COLOUR_4BPP = 6;
inline constexpr uint8_t DISP_MODE_COLOUR_4BPP_PACKED = 7;


// BANK_ROM_LINEAR: the low nibble selects the page; reads show bit 5 set
inline constexpr uint8_t BANK_LINEAR_PAGE_MASK = 0x0F;
inline constexpr uint8_t BANK_LINEAR_READ_SET = 0x20;

// SER_STATUS: bits 7 (on) and 6 (38400 baud) are stored; bit 5 written
// clears the receive overrun; bit 2 reads the empty send buffer of a port
// that is on, bits 1 and 0 the receive overrun and a received byte
inline constexpr uint8_t SER_CTRL_ENABLE = 0x80;
inline constexpr uint8_t SER_CTRL_FAST = 0x40;
inline constexpr uint8_t SER_CTRL_STORED = 0xC0;
inline constexpr uint8_t SER_STATUS_SEND_EMPTY = 0x04;

// EEPROM command / status ports (IEEP_CMD, CEEP_CMD): a command bit reads back
// with its completion bits
inline constexpr uint8_t EEP_CMD_WRITE = 0x20;
inline constexpr uint8_t EEP_CMD_READ = 0x10;
inline constexpr uint8_t EEP_DONE_WRITE = 0x02;
inline constexpr uint8_t EEP_DONE_READ = 0x01;
inline constexpr uint8_t EEP_DONE_OTHER = 0x03;

// RTC_CMD: a write starts one of the clock's commands (RTC_CMD_FIRST to
// RTC_CMD_LAST, even ones send to the chip, odd ones read from it); a read
// gives the mapper's state with the command in the low bits
inline constexpr uint8_t RTC_CMD_FIRST = 0x10;
inline constexpr uint8_t RTC_CMD_LAST = 0x1B;
inline constexpr uint8_t RTC_CMD_RESET = 0x10;
inline constexpr uint8_t RTC_CMD_RESET_TOO = 0x11;
inline constexpr uint8_t RTC_CMD_WRITE_STATUS = 0x12;
inline constexpr uint8_t RTC_CMD_READ_STATUS = 0x13;
inline constexpr uint8_t RTC_CMD_WRITE_DATE_TIME = 0x14;
inline constexpr uint8_t RTC_CMD_READ_DATE_TIME = 0x15;
inline constexpr uint8_t RTC_CMD_WRITE_TIME = 0x16;
inline constexpr uint8_t RTC_CMD_READ_TIME = 0x17;
inline constexpr uint8_t RTC_CMD_WRITE_ALARM = 0x18;
inline constexpr uint8_t RTC_CMD_READ_ALARM = 0x19;
inline constexpr uint8_t RTC_READY = 0x80;         // data wanted / ready for a command
inline constexpr uint8_t RTC_ACTIVE = 0x10;        // a command has bytes left
inline constexpr uint8_t RTC_CMD_NUMBER = 0x0F;    // the command, as read back
inline constexpr uint8_t RTC_CMD_AS_WRITTEN = 0x1F;  // an invalid value reads back so
// The clock chip's status byte: bit 7 the power failure seen (read-only,
// cleared by reading it), bit 6 the 24-hour mode, bits 5/3/1 the interrupt
// mode A/M/F
inline constexpr uint8_t RTC_STATUS_POWER_LOST = 0x80;
inline constexpr uint8_t RTC_STATUS_24_HOUR = 0x40;
inline constexpr uint8_t RTC_STATUS_INT_A = 0x20;
inline constexpr uint8_t RTC_STATUS_INT_M = 0x08;
inline constexpr uint8_t RTC_STATUS_INT_F = 0x02;
inline constexpr uint8_t RTC_STATUS_WRITABLE = 0x6A;
// An hour byte in 12-hour mode: the afternoon flag
inline constexpr uint8_t RTC_HOUR_PM = 0x80;
// A cartridge without the clock chip: both ports read this (pull-ups)
inline constexpr uint8_t RTC_ABSENT_READ = 0xFF;

// Read values of the special read-only ports
// HW_FLAGS: bit 0 locks the boot ROM out (cannot be cleared once set), bit 1
// reads 1 on a Color, bits 2 (16-bit cartridge bus) and 3 (ROM wait state) are
// stored, bit 7 (self-test passed) is read-only
inline constexpr uint8_t HW_FLAGS_BOOT_LOCKED = 0x01;
inline constexpr uint8_t HW_FLAGS_COLOUR_MODEL = 0x02;
inline constexpr uint8_t HW_FLAGS_ROM_WAIT = 0x08;
inline constexpr uint8_t HW_FLAGS_STORED = 0x0C;
inline constexpr uint8_t HW_FLAGS_SELF_TEST_OK = 0x80;
inline constexpr uint8_t HIGH_PORTS_READ = 0xD1;   // 0xF0-0xFF
