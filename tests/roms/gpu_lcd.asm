; The LCD turned off and on in the middle of the frame, in monochrome mode,
; and what the console leaves at the cartridge's entry.
; - At entry: port 0x14 (LCD control), DS and SP are stored in SRAM at
;   offsets 0, 2 and 4, before anything else changes them.
; - Screen 1 is brick tiles. The line match at line 40 turns the LCD off,
;   at line 80 on again, at line 109 it sets colour 2 of palette 0 to shade
;   7 (black); the vertical blank puts shade 2 back and line 40 first again.
; A line is composed as it starts, so the LCD written off during line 40 is
; blank from line 41 and shown again from line 81; the palette written
; during line 109 already colours line 109.
%define ROM_BANKS 4
%include "ws.inc"

SCR1_MAP        equ 0x1000      ; map base port value 2
TILE_RAM        equ 0x2000
VECTOR_BASE     equ 0x08
OFF_LINE        equ 40
ON_LINE         equ 80
SHADE_LINE      equ 109
PALMONO_0_HIGH  equ PALMONO_0 + 1  ; colours 2 and 3 of palette 0

        WS_ROM_BEGIN
start:
        cli
        mov bx, ds                      ; as the console left them
        mov cx, sp
        in al, LCD_CTRL
        mov dx, SRAM_SEG
        mov es, dx
        mov [es:0], al
        mov [es:2], bx
        mov [es:4], cx

        WS_START_CODE_DATA 0xE000
        WS_LCD_ON
        xor al, al
        out DISP_MODE, al               ; monochrome
        ; Shades 0-5 at levels 0, 2, ... 10, 6 at 14, 7 at 15 (black);
        ; palette 0: colours 0-3 are shades 0, 1, 2, 3.
        mov al, 0x20
        out PALMONO_POOL_0, al
        mov al, 0x64
        out PALMONO_POOL_0 + 1, al
        mov al, 0xA8
        out PALMONO_POOL_0 + 2, al
        mov al, 0xFE
        out PALMONO_POOL_0 + 3, al
        mov al, 0x10
        out PALMONO_0, al
        mov al, 0x32
        out PALMONO_0_HIGH, al

        WS_COPY_WORDS tile_art, tile_art_end, TILE_RAM
        mov di, SCR1_MAP
        mov ax, TILE_BRICK
        mov cx, 1024
        rep stosw
        mov al, 0x02
        out MAP_BASE, al

        mov word [es:(VECTOR_BASE + VEC_LINE_MATCH) * 4], line_match
        mov word [es:(VECTOR_BASE + VEC_LINE_MATCH) * 4 + 2], ROM_SEG
        mov word [es:(VECTOR_BASE + VEC_VBLANK) * 4], vblank
        mov word [es:(VECTOR_BASE + VEC_VBLANK) * 4 + 2], ROM_SEG
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov al, OFF_LINE
        out LINE_CMP, al
        mov al, INT_LINE_MATCH | INT_VBLANK
        out INT_ENABLE, al
        mov al, 0x01                    ; screen 1 only
        out DISPLAY_CTRL, al
        sti
.idle:  hlt
        jmp .idle

line_match:
        push ax
        in al, LINE_CUR
        cmp al, OFF_LINE
        jne .on
        in al, LCD_CTRL
        and al, ~LCD_CTRL_DISPLAY_ON & 0xFF
        out LCD_CTRL, al
        mov al, ON_LINE
        jmp .next
.on:    cmp al, ON_LINE
        jne .shade
        WS_LCD_ON
        mov al, SHADE_LINE
        jmp .next
.shade: mov al, 0x37                    ; colour 2: shade 7
        out PALMONO_0_HIGH, al
        mov al, OFF_LINE
.next:  out LINE_CMP, al
        mov al, INT_LINE_MATCH
        out INT_ACK, al
        pop ax
        iret

vblank:
        push ax
        mov al, 0x32
        out PALMONO_0_HIGH, al
        mov al, OFF_LINE
        out LINE_CMP, al
        mov al, INT_VBLANK
        out INT_ACK, al
        pop ax
        iret

%include "gpu_art.inc"

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 0
