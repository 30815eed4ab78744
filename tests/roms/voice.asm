; Sound test cartridge: the sound DMA plays a rising ramp of 256 voice
; samples (bytes 0 to 255) through channel 2 in voice mode at 12 kHz, one
; byte every 256 cycles (a display line), heard at full voice volume on both
; sides through the headphone output, then holds the last byte.
%define ROM_BANKS 1
%include "ws.inc"

SDMA_SRC_M      equ SDMA_SRC_L + 1
SDMA_LEN_M      equ SDMA_LEN_L + 1
SDMA_LEN_H      equ SDMA_LEN_L + 2
SDMA_ENABLE     equ 0x80
SDMA_RATE_12K   equ 0x02
RAMP_BYTES      equ 256
COLOUR_MODE     equ 0x80            ; the sound DMA's ports answer in colour mode
CH2_VOICE       equ 0x20
VOICE_FULL      equ 0x0F            ; both sides at full volume
HEADPHONES_ON   equ 0x08

        WS_ROM_BEGIN
start:
        cli
        mov al, COLOUR_MODE
        out DISP_MODE, al
        mov al, CH2_VOICE
        out SND_CTRL, al
        mov al, VOICE_FULL
        out SND_VOICE_CTRL, al
        mov al, HEADPHONES_ON
        out SND_OUTPUT, al
        mov ax, ramp
        out SDMA_SRC_L, al
        mov al, ah
        out SDMA_SRC_M, al
        mov al, ROM_SEG >> 12           ; the ramp lies in this bank
        out SDMA_SRC_H, al
        mov al, RAMP_BYTES & 0xFF
        out SDMA_LEN_L, al
        mov al, RAMP_BYTES >> 8
        out SDMA_LEN_M, al
        xor al, al
        out SDMA_LEN_H, al
        mov al, SDMA_ENABLE | SDMA_RATE_12K
        out SDMA_CTRL, al
.idle:  jmp .idle

ramp:
%assign i 0
%rep RAMP_BYTES
        db i
%assign i i + 1
%endrep

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
