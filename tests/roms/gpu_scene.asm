; A colour picture set up by the processor: 2 bpp tiles copied by the
; general DMA, palette RAM filled with string moves, screen 1 bricks scrolled
; by 3 and 250 (the map wraps), screen 2 rings drawn outside a window, and
; sprites latched from a table in RAM, some half off the edges.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
SCR2_MAP        equ 0x1800      ; 3
SPRITE_TABLE    equ 0x0E00      ; sprite base port value 7
TILE_RAM        equ 0x2000
PALETTE_RAM     equ 0xFE00
DISPLAY_ALL     equ 0x37        ; screens 1 and 2, sprites, screen 2 window, outside

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        mov al, 0x80                    ; colour, 2 bpp
        out DISP_MODE, al

        ; Tiles: one general DMA from the image (bank 15) to tile RAM.
        mov ax, tile_art
        out GDMA_SRC_L, ax
        mov al, 0x0F
        out GDMA_SRC_H, al
        xor al, al
        out GDMA_DST_H, al
        mov ax, TILE_RAM
        out GDMA_DST_L, ax
        mov ax, tile_art_end - tile_art
        out GDMA_LEN_L, ax
        mov al, 0x80
        out GDMA_CTRL, al

        WS_COPY_WORDS palettes, palettes_end, PALETTE_RAM

        ; Screen 1: bricks, palette (map row / 4) & 3.
        mov di, SCR1_MAP
        xor bx, bx
.map1:  mov ax, bx
        shr ax, 7
        and ax, 3
        shl ax, 9
        or ax, TILE_BRICK
        stosw
        inc bx
        cmp bx, 1024
        jb .map1

        ; Screen 2: a ring in every fourth cell of every fourth row, in
        ; palettes 4 and 5 (colour 0 transparent); elsewhere blank tiles in
        ; palette 4.
        mov di, SCR2_MAP
        xor bx, bx
.map2:  mov ax, 4 << 9
        mov dx, bx
        and dx, 0x63
        cmp dx, 0x21
        jne .put2
        mov ax, bx
        and ax, 4                       ; alternate palettes 4 and 5
        shl ax, 7
        or ax, (4 << 9) | TILE_RING
.put2:  stosw
        inc bx
        cmp bx, 1024
        jb .map2

        WS_COPY_WORDS sprites, sprites_end, SPRITE_TABLE

        mov al, 0x32
        out MAP_BASE, al
        mov al, 3
        out SCR1_X, al
        mov al, 250
        out SCR1_Y, al
        mov al, 5
        out SCR2_X, al
        mov al, 1
        out SCR2_Y, al
        mov al, 72
        out SCR2_WIN_X0, al
        mov al, 40
        out SCR2_WIN_Y0, al
        mov al, 151
        out SCR2_WIN_X1, al
        mov al, 103
        out SCR2_WIN_Y1, al
        mov al, SPRITE_TABLE >> 9
        out SPR_BASE, al
        xor al, al
        out SPR_FIRST, al
        mov al, (sprites_end - sprites) / 4
        out SPR_COUNT, al
        mov al, DISPLAY_ALL
        out DISPLAY_CTRL, al
.idle:  jmp .idle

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
        dw 0x000, 0xFF0, 0x0FF, 0xFFF
        times 12 dw 0
        dw 0x000, 0x0F0, 0x0C0, 0x080
        times 12 dw 0
        times 32 dw 0
        dw 0x111, 0xFFF, 0xAAA, 0x555   ; 8: sprites, opaque
        times 12 dw 0
        dw 0x400, 0xF44, 0xC22, 0x800
        times 12 dw 0
        times 32 dw 0
        dw 0x000, 0xFF8, 0xCC4, 0x880   ; 12: sprites, transparent
        times 12 dw 0
        dw 0x000, 0x8FF, 0x4CC, 0x088
        times 12 dw 0
palettes_end:

sprites:
        ; Overlapping in the middle, lower entries on top.
        SPRITE TILE_FRAME, 0, 0, 100, 64
        SPRITE TILE_FRAME, 1, 0, 104, 68
        SPRITE TILE_RING, 4, 0, 108, 72
        SPRITE TILE_ARROW, 5, 0, 84, 64
        SPRITE TILE_ARROW, 5, SPR_HFLIP, 124, 64
        SPRITE TILE_ARROW, 5, SPR_VFLIP, 84, 80
        SPRITE TILE_ARROW, 5, SPR_HFLIP | SPR_VFLIP, 124, 80
        ; Half off each edge.
        SPRITE TILE_FRAME, 1, 0, -4, 20
        SPRITE TILE_FRAME, 1, 0, 220, 20
        SPRITE TILE_FRAME, 1, 0, 30, -4
        SPRITE TILE_FRAME, 1, 0, 30, 140
sprites_end:

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
