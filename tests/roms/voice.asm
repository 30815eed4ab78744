; Sound test cartridge: the sound DMA plays a rising ramp of 256 voice
; samples (bytes 0 to 255, one per scanline) through channel 2 in voice mode,
; then holds the last byte.
%define ROM_BANKS 1
%include "ws.inc"

SDMA_SRC_M      equ SDMA_SRC_L + 1
SDMA_LEN_H      equ SDMA_LEN_L + 1
SDMA_ENABLE     equ 0x80
RAMP_BYTES      equ 256
; A transfer ends once its remaining length would fall below 0x20, so a
; length of n moves n - 0x1F bytes.
SDMA_LENGTH     equ RAMP_BYTES + 0x1F

        WS_ROM_BEGIN
start:
        cli
        mov ax, ramp
        out SDMA_SRC_L, al
        mov al, ah
        out SDMA_SRC_M, al
        mov al, ROM_SEG >> 12           ; the ramp lies in this bank
        out SDMA_SRC_H, al
        mov al, SDMA_LENGTH & 0xFF
        out SDMA_LEN_L, al
        mov al, SDMA_LENGTH >> 8
        out SDMA_LEN_H, al
        mov al, SDMA_ENABLE             ; moves the first byte at once
        out SDMA_CTRL, al
.idle:  jmp .idle

ramp:
%assign i 0
%rep RAMP_BYTES
        db i
%assign i i + 1
%endrep

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
