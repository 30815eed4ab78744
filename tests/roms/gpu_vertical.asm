; A monochrome cartridge played turned: its footer asks for the vertical
; orientation. The processor sets the shade pool and palettes, copies the
; tiles with string moves, fills screen 1 with a grid, and puts an arrow in
; each corner of the picture pointing at that corner.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
SPRITE_TABLE    equ 0x0E00
TILE_RAM        equ 0x2000

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        xor al, al
        out DISP_MODE, al               ; monochrome

        ; Shade numbers 0-7 at levels 0, 2, 4, 6, 9, 11, 13, 15.
        mov si, shade_pool
        mov dx, PALMONO_POOL_0
        mov cx, 4 + 32
.ports: lodsb
        out dx, al
        inc dx
        loop .ports

        WS_COPY_WORDS tile_art, tile_art_end, TILE_RAM

        mov di, SCR1_MAP
        mov cx, 1024
        mov ax, TILE_GRID | (1 << 9)
        rep stosw

        WS_COPY_WORDS sprites, sprites_end, SPRITE_TABLE

        mov al, 0x02
        out MAP_BASE, al
        mov al, SPRITE_TABLE >> 9
        out SPR_BASE, al
        xor al, al
        out SPR_FIRST, al
        mov al, (sprites_end - sprites) / 4
        out SPR_COUNT, al
        mov al, 0x05                    ; screen 1 and sprites
        out DISPLAY_CTRL, al
.idle:  jmp .idle

%include "gpu_art.inc"

; Ports 0x1C-0x1F, then the 16 palettes at 0x20-0x3F (two ports each:
; colours 0 and 1, colours 2 and 3).
shade_pool:
        db 0x20, 0x64, 0xB9, 0xFD
        db 0x10, 0x32                   ; 0
        db 0x01, 0x57                   ; 1: the grid
        times 12 db 0                   ; 2-7
        db 0x70, 0x31                   ; 8: sprites, opaque
        db 0x07, 0x46                   ; 9
        times 4 db 0                    ; 10-11
        db 0x00, 0x77                   ; 12: sprites, transparent
        times 6 db 0                    ; 13-15

sprites:
        ; Top-left: four arrows; the other corners: one each.
        SPRITE TILE_ARROW, 4, 0, 2, 2
        SPRITE TILE_ARROW, 4, 0, 10, 2
        SPRITE TILE_ARROW, 4, 0, 2, 10
        SPRITE TILE_ARROW, 4, 0, 10, 10
        SPRITE TILE_ARROW, 1, SPR_HFLIP, 214, 2
        SPRITE TILE_ARROW, 1, SPR_VFLIP, 2, 134
        SPRITE TILE_ARROW, 1, SPR_HFLIP | SPR_VFLIP, 214, 134
sprites_end:

        WS_ROM_END start, SAVE_NONE, ORIENT_VERTICAL, 0
