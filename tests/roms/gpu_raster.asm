; Mid-frame register changes: the line timer interrupts on every line and
; its handler sets screen 1's horizontal scroll to the number of the line
; being run. The renderer draws each line before the processor runs it, so
; line y shows the scroll written during line y - 1 (line 0 the one from
; line 158 of the frame before): bars that lean one pixel per line, and a
; step between lines 0 and 1.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
TILE_RAM        equ 0x2000
PALETTE_RAM     equ 0xFE00
VECTOR_BASE     equ 0x08        ; the console's causes at vectors 8-15

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        mov al, 0x80                    ; colour, 2 bpp
        out DISP_MODE, al

        WS_COPY_WORDS tile_art, tile_art_end, TILE_RAM
        WS_COPY_WORDS palettes, palettes_end, PALETTE_RAM

        ; Screen 1: frames, palette (map column / 2) & 3, so that every
        ; 16 pixels of the map have their own colour.
        mov di, SCR1_MAP
        xor bx, bx
.map:   mov ax, bx
        shr ax, 1
        and ax, 3
        shl ax, 9
        or ax, TILE_FRAME
        stosw
        inc bx
        cmp bx, 1024
        jb .map
        mov al, 0x02
        out MAP_BASE, al

        ; The line timer: count 1, repeating, so it fires on every line.
        mov word [es:(VECTOR_BASE + VEC_HTIMER) * 4], line_timer
        mov word [es:(VECTOR_BASE + VEC_HTIMER) * 4 + 2], ROM_SEG
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov ax, 1
        out HTMR_RELOAD, ax
        mov al, 0x03
        out TMR_CTRL, al
        mov al, INT_HTIMER
        out INT_ENABLE, al
        mov al, 0x01                    ; screen 1 only
        out DISPLAY_CTRL, al
        sti
.idle:  jmp .idle

line_timer:
        push ax
        in al, LINE_CUR
        out SCR1_X, al
        mov al, INT_HTIMER
        out INT_ACK, al
        pop ax
        iret

%include "gpu_art.inc"

palettes:
        dw 0x000, 0x448, 0x88C, 0xCCF
        times 12 dw 0
        dw 0x210, 0x631, 0xA52, 0xE84
        times 12 dw 0
        dw 0x020, 0x060, 0x0A0, 0x8F8
        times 12 dw 0
        dw 0x202, 0x606, 0xA0A, 0xF8F
        times 12 dw 0
palettes_end:

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
