; Stack writes into tile memory. After a frame has drawn (and so decoded)
; two plain tiles, the program overwrites both in RAM with the same bytes:
; the left one by pushes, which go straight into RAM and mark no tile, the
; right one by string stores through the memory-write path. The picture keeps
; the left tile as first decoded and shows the right one changed.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
TILE_RAM        equ 0x2000
LEFT_TILE       equ 1
RIGHT_TILE      equ 2

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        ; Shades 0-3 at levels 0, 5, 10, 15; palette 0 uses them in order.
        mov al, 0x50
        out PALMONO_POOL_0, al
        mov al, 0xFA
        out PALMONO_POOL_0 + 1, al
        mov al, 0x10
        out PALMONO_0, al
        mov al, 0x32
        out PALMONO_0 + 1, al

        ; Both tiles colour 1: plane 0 all ones, plane 1 clear.
        mov di, TILE_RAM + 16 * LEFT_TILE
        mov cx, 16
        mov ax, 0x00FF
        rep stosw

        ; Screen 1: the left tile in map columns 0-13, the right one in 14-31.
        mov di, SCR1_MAP
        mov dx, 32
.row:   mov cx, 14
        mov ax, LEFT_TILE
        rep stosw
        mov cx, 18
        mov ax, RIGHT_TILE
        rep stosw
        dec dx
        jnz .row
        mov al, 0x02
        out MAP_BASE, al
        mov al, 0x01
        out DISPLAY_CTRL, al

        ; Wait for the vertical blank of the first frame: both tiles have
        ; been drawn.
.wait:  in al, LINE_CUR
        cmp al, 144
        jb .wait

        ; Colour 3 into the left tile by pushes (the stack grows down from
        ; the end of the tile) ...
        mov sp, TILE_RAM + 16 * LEFT_TILE + 16
        mov ax, 0xFFFF
%rep 8
        push ax
%endrep
        mov sp, 0xE000
        ; ... and into the right tile by string stores.
        mov di, TILE_RAM + 16 * RIGHT_TILE
        mov cx, 8
        rep stosw
.idle:  jmp .idle

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
