; Palette changes in the middle of the frame, in colour mode. Screen 1 is
; framed tiles; the left 14 map columns use palette 0, the others palette 2.
; - The line timer fires on every line; its handler writes palette 0's
;   colour 1 from the number of the line being run (red = line / 16,
;   green = line % 16, blue = 15 - red).
; - The line match at line 75 turns palette 2's colour 2 from green to red;
;   the vertical blank turns it back.
; The console looks a line's colours up while it draws the next line, so a
; palette written while the line counter reads Y already colours line Y:
; line y shows colour 1 made from y itself, and the right half turns red
; from line 75 on. (A scroll written at line Y shows from line Y + 1.)
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
TILE_RAM        equ 0x2000
PALETTE_RAM     equ 0xFE00
VECTOR_BASE     equ 0x08        ; the console's causes at vectors 8-15
SPLIT_LINE      equ 75
LEFT_COLUMNS    equ 14
PAL0_COLOUR1    equ PALETTE_RAM + 2
PAL2_COLOUR2    equ PALETTE_RAM + 2 * 32 + 4
GREEN           equ 0x0F0
RED             equ 0xF00

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        mov al, 0x80                    ; colour, 2 bpp
        out DISP_MODE, al

        WS_COPY_WORDS tile_art, tile_art_end, TILE_RAM
        WS_COPY_WORDS palettes, palettes_end, PALETTE_RAM

        ; Screen 1: framed tiles, palette 0 in the left columns, 2 elsewhere.
        mov di, SCR1_MAP
        xor bx, bx
.map:   mov ax, TILE_FRAME
        mov dx, bx
        and dx, 31
        cmp dx, LEFT_COLUMNS
        jb .left
        or ax, 2 << 9
.left:  stosw
        inc bx
        cmp bx, 1024
        jb .map
        mov al, 0x02
        out MAP_BASE, al

        mov word [es:(VECTOR_BASE + VEC_HTIMER) * 4], line_timer
        mov word [es:(VECTOR_BASE + VEC_HTIMER) * 4 + 2], ROM_SEG
        mov word [es:(VECTOR_BASE + VEC_LINE_MATCH) * 4], line_match
        mov word [es:(VECTOR_BASE + VEC_LINE_MATCH) * 4 + 2], ROM_SEG
        mov word [es:(VECTOR_BASE + VEC_VBLANK) * 4], vblank
        mov word [es:(VECTOR_BASE + VEC_VBLANK) * 4 + 2], ROM_SEG
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov al, SPLIT_LINE
        out LINE_CMP, al
        ; The line timer: count 1, repeating, so it fires on every line.
        mov ax, 1
        out HTMR_RELOAD, ax
        mov al, 0x03
        out TMR_CTRL, al
        mov al, INT_HTIMER | INT_LINE_MATCH | INT_VBLANK
        out INT_ENABLE, al
        mov al, 0x01                    ; screen 1 only
        out DISPLAY_CTRL, al
        sti
.idle:  hlt
        jmp .idle

line_timer:
        push ax
        push bx
        in al, LINE_CUR
        mov bh, al
        shr bh, 4                       ; red: line / 16
        mov bl, al
        shl bl, 4                       ; green: line % 16
        mov ah, 0x0F
        sub ah, bh
        or bl, ah                       ; blue: 15 - red
        mov [es:PAL0_COLOUR1], bx
        mov al, INT_HTIMER
        out INT_ACK, al
        pop bx
        pop ax
        iret

line_match:
        push ax
        mov word [es:PAL2_COLOUR2], RED
        mov al, INT_LINE_MATCH
        out INT_ACK, al
        pop ax
        iret

vblank:
        push ax
        mov word [es:PAL2_COLOUR2], GREEN
        mov al, INT_VBLANK
        out INT_ACK, al
        pop ax
        iret

%include "gpu_art.inc"

palettes:
        dw 0x000, 0x000, 0x888, 0xFFF
        times 12 dw 0
        times 16 dw 0
        dw 0x000, 0x44C, GREEN, 0xFFF
        times 12 dw 0
palettes_end:

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
