; Key probe: records, for each key bit of the three key groups, the number of
; the first frame in which the program saw it held (plus one; 0 = never), as
; bytes at RAM 0x0100 (buttons group, bits 0-3), 0x0104 (X pad) and 0x0108
; (Y pad). Frames are counted by watching the line counter go back to the top.
; The screen is switched on showing only the background colour, palette 0
; colour 0 set to the brightest shade, so the colour scheme decides the
; picture's colour.
%define ROM_BANKS 1
%include "ws.inc"

FRAME       equ 0x00F0          ; word: frames completed
FIRST_SEEN  equ 0x0100          ; 12 bytes: first frame + 1 per key bit

        WS_ROM_BEGIN
start:
        WS_START_RAM 0x2000
        ; RAM is cleared at reset; the log starts empty.
        mov al, 0x00            ; shades 0 and 1 of the pool: 0 (brightest)
        out PALMONO_POOL_0, al
        out PALMONO_0, al       ; palette 0 colours 0 and 1: shade slot 0
        out BACK_COLOR, al      ; background: palette 0, colour 0
        mov al, 0x01            ; screen 1 on (all transparent tiles)
        out DISPLAY_CTRL, al
        mov byte [prev_line], 0

main_loop:
        ; A new frame starts where the line counter goes back to a lower line.
        in al, LINE_CUR
        mov bh, al
        cmp al, [prev_line]
        mov [prev_line], al
        jae .scan
        inc word [FRAME]
.scan:
        mov al, KEYPAD_SCAN_BUTTONS
        call read_group
        mov [keys], al
        mov al, KEYPAD_SCAN_X
        call read_group
        mov [keys + 1], al
        mov al, KEYPAD_SCAN_Y
        call read_group
        mov [keys + 2], al
        ; Keys read across a frame boundary could belong to either frame:
        ; drop them and look again.
        in al, LINE_CUR
        cmp al, bh
        jb main_loop
        mov si, keys
        mov di, FIRST_SEEN
        mov dx, 3
.group:
        mov al, [si]
        inc si
        call log_group
        dec dx
        jnz .group
        jmp main_loop

; al: group to latch; returns its four key bits in al
read_group:
        out KEYPAD, al
        in al, KEYPAD
        and al, 0x0F
        ret

; al: four key bits; di: their four log bytes (advanced past them)
log_group:
        mov cx, 4
.bit:
        test al, 1
        jz .next
        cmp byte [di], 0
        jne .next
        mov bl, [FRAME]
        inc bl
        mov [di], bl
.next:
        shr al, 1
        inc di
        loop .bit
        ret

prev_line equ 0x00F2           ; byte: line counter at the last look
keys      equ 0x00F4           ; 3 bytes: the groups just read

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
