; Processor-bound benchmark: a mixed instruction loop with the display off.
; Every pass of the loop executes exactly LOOP_INSTRUCTIONS instructions and
; adds one to the 32-bit pass counter at 0000:0200, so that a RAM dump
; gives the number of emulated instructions.
%define ROM_BANKS 4
%include "ws.inc"

PASS_COUNTER    equ 0x0200
LOOP_INSTRUCTIONS equ 32

        WS_ROM_BEGIN
start:
        WS_START_RAM 0xE000
        out DISPLAY_CTRL, al            ; every layer off
        WS_LCD_ON
        mov ax, 0x0100                  ; stores go to 0x1000-0x17FF, clear of the counter
        mov es, ax
        mov word [PASS_COUNTER], 0
        mov word [PASS_COUNTER + 2], 0
        mov ax, 0x1234
        mov bx, 0x5678
        mov cx, 0x9ABC
        mov dx, 0xDEF0
        mov si, 0x0300
        mov di, 0x0400
        cld
.loop:                                  ; 32 instructions per pass
        add ax, bx                      ; 1
        adc cx, dx                      ; 2
        xor si, 0x0011                  ; 3
        mov [0x0100], ax                ; 4
        mov bx, [0x0102]                ; 5
        inc di                          ; 6
        shl ax, 1                       ; 7
        and dx, 0x0F0F                  ; 8
        or cx, bx                       ; 9
        sub ax, 3                       ; 10
        push ax                         ; 11
        pop bx                          ; 12
        mov al, [si]                    ; 13
        add [0x0104], al                ; 14
        lodsb                           ; 15
        stosb                           ; 16
        and si, 0x03FF                  ; 17
        and di, 0x07FF                  ; 18
        xchg ax, dx                     ; 19
        ror dx, 1                       ; 20
        cmp ax, bx                      ; 21
        mov cl, 3                       ; 22
        shr bx, cl                      ; 23
        neg cx                          ; 24
        test al, 0                      ; 25
        jz .taken                       ; 26 (always taken)
        hlt
.taken:
        call short_routine              ; 27, 28 (ret)
        mul bl                          ; 29
        add word [PASS_COUNTER], 1      ; 30
        adc word [PASS_COUNTER + 2], 0  ; 31
        jmp .loop                       ; 32

short_routine:
        ret

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
