; Key reader for the machine tests: scans the three key groups through the
; keypad port over and over and keeps the latest reading of each at
; 0000:0100 (buttons), 0101 (X pad) and 0102 (Y pad).
%define ROM_BANKS 1
%include "ws.inc"

KEYS            equ 0x0100

        WS_ROM_BEGIN
start:
        cli
        xor ax, ax
        mov ds, ax
.scan:
        mov al, KEYPAD_SCAN_BUTTONS
        out KEYPAD, al
        in al, KEYPAD
        mov [KEYS], al
        mov al, KEYPAD_SCAN_X
        out KEYPAD, al
        in al, KEYPAD
        mov [KEYS + 1], al
        mov al, KEYPAD_SCAN_Y
        out KEYPAD, al
        in al, KEYPAD
        mov [KEYS + 2], al
        jmp .scan

        WS_ROM_END start, SAVE_NONE, ORIENT_VERTICAL, 0
