; Speaker test cartridge: a square wave on channel 1 at full volume on both
; sides, with only the speaker turned on (the headphone output stays off):
; the mono sum shifted right by 2 into the speaker's 8 bits, at the speaker
; volume the reset leaves (port 0x9E at 3, the loudest).
;
; Channel 1 plays frequency value 1792: 3072000 / (2048 - 1792) / 32 = 375 Hz.
; Its wave is 16 steps at 15 then 16 at 0.
%define ROM_BANKS 1
%include "ws.inc"

WAVE_BASE_VALUE equ 0x10                 ; wave tables at 0x10 x 64 = 0x0400
WAVE_ADDR       equ WAVE_BASE_VALUE * 64 ; channel 1's 16 bytes come first
TONE_FREQ       equ 1792
SPEAKER_ON      equ 0x01
SPEAKER_SHIFT_2 equ 2 << 1
CH1_ON          equ 0x01

        WS_ROM_BEGIN
start:
        cli
        xor ax, ax
        mov ds, ax

        ; The square wave: eight bytes of two 15 steps, eight of two 0 steps.
        WS_SQUARE_WAVE_CH1 WAVE_ADDR, WAVE_BASE_VALUE, TONE_FREQ
        mov al, 0xFF                    ; 15 on both sides
        out SND_CH1_VOL, al
        mov al, SPEAKER_ON | SPEAKER_SHIFT_2
        out SND_OUTPUT, al
        mov al, CH1_ON
        out SND_CTRL, al

.idle:  jmp .idle

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
