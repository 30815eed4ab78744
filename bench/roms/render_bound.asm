; Render-bound benchmark: colour mode with 4 bpp packed tiles, both screens
; full of varied tiles, 128 sprites on screen, and a line-timer interrupt
; that changes both screens' scroll on every line. The processor idles in
; HLT between interrupts.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x0800
SCR2_MAP        equ 0x1000
SPRITE_TABLE    equ 0x1C00
TILE_DATA       equ 0x4000
PALETTE_RAM     equ 0xFE00
VECTOR_BASE     equ 0x08            ; vectors 8-15 for the console's causes

        WS_ROM_BEGIN
start:
        WS_START_RAM 0xE000
        WS_LCD_ON
        cld
        mov al, 0xE0                    ; colour, 4 bpp packed
        out DISP_MODE, al

        ; Tiles: 512 tiles of pseudo-random nibbles.
        mov di, TILE_DATA
        mov cx, 0x2000                  ; 16 KiB as words
        mov ax, 0xACE1
.tiles: stosw
        mov bx, ax                      ; 16-bit xorshift
        shl bx, 7
        xor ax, bx
        mov bx, ax
        shr bx, 9
        xor ax, bx
        mov bx, ax
        shl bx, 8
        xor ax, bx
        loop .tiles

        ; Maps: tile n, palette n & 15 (palettes 4-7 and 12-15 transparent
        ; on colour 0, the others opaque), flips from the entry number.
        mov di, SCR1_MAP
        mov cx, 2048                    ; both maps, adjacent
        xor bx, bx
.maps:  mov ax, bx
        and ax, 0x01FF
        mov dx, bx
        and dx, 0x000F
        shl dx, 9
        or ax, dx
        mov dx, bx
        and dx, 0x0030
        shl dx, 10                      ; bits 14-15: flips
        or ax, dx
        stosw
        inc bx
        loop .maps

        ; Palette RAM: 256 colours.
        mov di, PALETTE_RAM
        mov cx, 256
        xor ax, ax
.pal:   stosw
        add ax, 0x0123
        and ax, 0x0FFF
        loop .pal

        ; 128 sprites spread over the screen and its edges.
        mov di, SPRITE_TABLE
        xor bx, bx
.spr:   mov ax, bx
        and ax, 0x01FF
        mov dx, bx
        and dx, 7
        shl dx, 9                       ; palette 8 + (n & 7)
        or ax, dx
        stosw                           ; attributes
        mov ax, bx
        and al, 0x0F
        mov ah, 9
        mul ah                          ; Y = (n & 15) * 9
        stosb
        mov ax, bx
        shr al, 4
        mov ah, 29
        mul ah                          ; X = (n >> 4) * 29
        sub al, 4
        stosb
        inc bx
        cmp bx, 128
        jb .spr

        mov al, 0x21                    ; screen 1 map 0x0800, screen 2 map 0x1000
        out MAP_BASE, al
        mov al, SPRITE_TABLE >> 9
        out SPR_BASE, al
        xor al, al
        out SPR_FIRST, al
        mov al, 128
        out SPR_COUNT, al
        mov al, 0x07                    ; screen 1, screen 2, sprites
        out DISPLAY_CTRL, al

        ; Line timer: fires on every line.
        mov word [(VECTOR_BASE + VEC_HTIMER) * 4], line_timer
        mov word [(VECTOR_BASE + VEC_HTIMER) * 4 + 2], ROM_SEG
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov ax, 1
        out HTMR_RELOAD, ax
        mov al, 0x03                    ; line timer on, repeating
        out TMR_CTRL, al
        mov al, INT_HTIMER
        out INT_ENABLE, al
        sti
.idle:  hlt
        jmp .idle

line_timer:
        push ax
        in al, SCR1_X
        inc al
        out SCR1_X, al
        in al, SCR2_Y
        dec al
        out SCR2_Y, al
        in al, SCR2_X
        add al, 3
        out SCR2_X, al
        mov al, INT_HTIMER
        out INT_ACK, al
        pop ax
        iret

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
