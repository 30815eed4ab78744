; Screen 2's window as the console draws it: screen 2 is one black plane
; over a white background, shown only inside the window, whose coordinates
; the program rewrites while polling the line counter. A write made while
; the counter reads line y applies from line y + 1; both bounds are
; inclusive; a left edge past the right edge leaves nothing inside.
;
;   written at        X1,  Y1,  X2,  Y2     shows
;   line 144           8,   0,  15, 143     a bar x 8-15 on lines 0-39
;   line 39           20,  40,  59,  49     a box x 20-59, lines 40-49
;   line 59           70,   0,  60, 143     nothing (X1 > X2)
;   line 79          100,  80, 100,  80     one pixel at x 100, line 80
;   line 99            0, 100, 223, 103     the whole width, lines 100-103
%define ROM_BANKS 1
%include "ws.inc"

SCR2_MAP        equ 0x1800      ; map base port: screen 2 at 3 << 11
TILE_ONE        equ 0x2010      ; tile 1, two bytes per row (planes 0, 1)

        WS_ROM_BEGIN

; %1: line, %2-%5: X1, Y1, X2, Y2
%macro WINDOW_AT 5
%%wait: in al, LINE_CUR
        cmp al, %1
        jne %%wait
        mov al, %2
        out SCR2_WIN_X0, al
        mov al, %3
        out SCR2_WIN_Y0, al
        mov al, %4
        out SCR2_WIN_X1, al
        mov al, %5
        out SCR2_WIN_Y1, al
%endmacro

start:
        WS_START_RAM 0x2000
        WS_LCD_ON
        cld
        ; tile 1: colour 1 everywhere
        mov di, TILE_ONE
        mov cx, 8
        mov ax, 0x00FF
        rep stosw
        ; screen 2's map: tile 1, palette 0
        mov di, SCR2_MAP
        mov cx, 32 * 32
        mov ax, 0x0001
        rep stosw
        ; shades: entry 0 white, entry 1 black; palette 0: colour 0 -> entry
        ; 0, colour 1 -> entry 1
        mov al, 0xF0
        out PALMONO_POOL_0, al
        mov al, 0x10
        out PALMONO_0, al
        mov al, 0x32
        out MAP_BASE, al
        mov al, 0x22                    ; screen 2, its window, inside
        out DISPLAY_CTRL, al
.frame:
        WINDOW_AT 144, 8, 0, 15, 143
        WINDOW_AT 39, 20, 40, 59, 49
        WINDOW_AT 59, 70, 0, 60, 143
        WINDOW_AT 79, 100, 80, 100, 80
        WINDOW_AT 99, 0, 100, 223, 103
        jmp .frame

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
