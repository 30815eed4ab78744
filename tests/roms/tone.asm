; Sound test cartridge: a square wave on channel 1, heard on the left only,
; and noise on channel 4, heard on the right only, both at full volume,
; through the headphone output.
;
; Channel 1 plays frequency value 1792: 3072000 / (2048 - 1792) / 32 = 375 Hz.
; Its wave is 16 steps at 15 then 16 at 0. The noise register is reset and
; enabled in tap mode 3 and steps once per channel 4 period: frequency value
; 1024, a step every 1024 cycles.
%define ROM_BANKS 1
%include "ws.inc"

WAVE_BASE_VALUE equ 0x10                 ; wave tables at 0x10 x 64 = 0x0400
WAVE_ADDR       equ WAVE_BASE_VALUE * 64 ; channel 1's 16 bytes come first
TONE_FREQ       equ 1792
NOISE_FREQ      equ 1024
NOISE_RESET     equ 0x08
NOISE_ENABLE    equ 0x10
NOISE_MODE      equ 3
HEADPHONES_ON   equ 0x08
CH1_ON          equ 0x01
CH4_ON          equ 0x08
CH4_NOISE       equ 0x80

        WS_ROM_BEGIN
start:
        cli
        xor ax, ax
        mov ds, ax

        ; The square wave: eight bytes of two +7 steps, eight of two -8 steps.
        WS_SQUARE_WAVE_CH1 WAVE_ADDR, WAVE_BASE_VALUE, TONE_FREQ
        mov al, 0x0F                    ; left 15, right 0
        out SND_CH1_VOL, al
        mov al, 0xF0                    ; left 0, right 15
        out SND_CH4_VOL, al
        mov al, NOISE_FREQ & 0xFF
        out SND_CH4_PITCH, al
        mov al, NOISE_FREQ >> 8
        out SND_CH4_PITCH + 1, al
        mov al, NOISE_ENABLE | NOISE_RESET | NOISE_MODE
        out SND_NOISE, al
        mov al, HEADPHONES_ON
        out SND_OUTPUT, al
        mov al, CH1_ON | CH4_ON | CH4_NOISE
        out SND_CTRL, al

.idle:  jmp .idle

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
