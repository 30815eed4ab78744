; Save-data program with 8 KiB of SRAM: at every start it adds 1 to the SRAM
; byte at 1000:0010 and writes 0xAA at 1000:2000, just past the saved 8 KiB,
; then spins.
%define ROM_BANKS 1
%include "ws.inc"

        WS_ROM_BEGIN
start:
        cli
        mov ax, SRAM_SEG
        mov ds, ax
        inc byte [0x0010]
        mov byte [0x2000], 0xAA
.spin:
        jmp .spin

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 0
