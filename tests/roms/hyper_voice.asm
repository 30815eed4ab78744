; Sound test cartridge: Hyper Voice plays a square wave the sound DMA feeds
; it at 24 kHz, repeating: 32 signed bytes of +0x40 then 32 of -0x40, one
; byte every 128 cycles, on both sides (mono target) through the headphone
; output.
%define ROM_BANKS 1
%include "ws.inc"

SDMA_SRC_M      equ SDMA_SRC_L + 1
SDMA_SRC_H      equ SDMA_SRC_L + 2
SDMA_LEN_L      equ 0x4E
SDMA_LEN_M      equ 0x4F
SDMA_LEN_H      equ 0x50
SDMA_CTRL       equ 0x52
SDMA_ENABLE     equ 0x80
SDMA_TO_HYPER   equ 0x10
SDMA_REPEAT     equ 0x08
SDMA_RATE_24K   equ 0x03
HYPER_CTRL_LO   equ 0x6A
HYPER_CTRL_HI   equ 0x6B
HYPER_ENABLE    equ 0x80
HYPER_SIGNED    equ 0x08            ; format 2, volume shift 0
HYPER_MONO      equ 0x60            ; target 3: both sides
COLOUR_MODE     equ 0x80
HEADPHONES_ON   equ 0x08
WAVE_BYTES      equ 64

        WS_ROM_BEGIN
start:
        cli
        mov al, COLOUR_MODE
        out DISP_MODE, al
        mov al, HEADPHONES_ON
        out SND_OUTPUT, al
        mov al, HYPER_MONO
        out HYPER_CTRL_HI, al
        mov al, HYPER_ENABLE | HYPER_SIGNED
        out HYPER_CTRL_LO, al
        mov ax, square
        out SDMA_SRC_L, al
        mov al, ah
        out SDMA_SRC_M, al
        mov al, ROM_SEG >> 12
        out SDMA_SRC_H, al
        mov al, WAVE_BYTES
        out SDMA_LEN_L, al
        xor al, al
        out SDMA_LEN_M, al
        out SDMA_LEN_H, al
        mov al, SDMA_ENABLE | SDMA_TO_HYPER | SDMA_REPEAT | SDMA_RATE_24K
        out SDMA_CTRL, al
.idle:  jmp .idle

square:
        times WAVE_BYTES / 2 db 0x40
        times WAVE_BYTES / 2 db 0xC0

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
