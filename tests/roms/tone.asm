; Sound test cartridge: a square wave on channel 1, heard on the left only,
; and noise on channel 4, heard on the right only, both at full volume.
;
; Channel 1 plays frequency value 1792: 3072000 / (2048 - 1792) / 32 = 375 Hz.
; Its wave is 16 steps at +7 then 16 at -8 (nibbles 15 and 0). The noise
; generator is reset and clocked at rate 3 (3000 + 3 x 512 steps a second).
%define ROM_BANKS 1
%include "ws.inc"

WAVE_BASE_VALUE equ 0x10                 ; wave tables at 0x10 x 64 = 0x0400
WAVE_ADDR       equ WAVE_BASE_VALUE * 64 ; channel 1's 16 bytes come first
TONE_FREQ       equ 1792
NOISE_RESET     equ 0x10
NOISE_RATE      equ 3
CH1_ON          equ 0x01
CH4_ON          equ 0x08
CH4_NOISE       equ 0x80

        WS_ROM_BEGIN
start:
        cli
        xor ax, ax
        mov ds, ax

        ; The square wave: eight bytes of two +7 steps, eight of two -8 steps.
        mov bx, WAVE_ADDR
        mov cx, 8
.high:  mov byte [bx], 0xFF
        inc bx
        loop .high
        mov cx, 8
.low:   mov byte [bx], 0x00
        inc bx
        loop .low

        mov al, WAVE_BASE_VALUE
        out SND_WAVE_BASE, al
        mov al, TONE_FREQ & 0xFF
        out SND_CH1_PITCH, al
        mov al, TONE_FREQ >> 8
        out SND_CH1_PITCH + 1, al
        mov al, 0x0F                    ; left 15, right 0
        out SND_CH1_VOL, al
        mov al, 0xF0                    ; left 0, right 15
        out SND_CH4_VOL, al
        mov al, NOISE_RESET | NOISE_RATE
        out SND_NOISE, al
        mov al, CH1_ON | CH4_ON | CH4_NOISE
        out SND_CTRL, al

.idle:  jmp .idle

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
