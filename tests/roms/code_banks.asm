; Code that moves under the processor: a program running from the bank at
; segment 0x2000 switches that bank (port BANK_ROM0) and must go on at the
; same IP in the newly mapped image bank; there it runs into the end of its
; segment with an instruction whose immediate wraps round to offset 0.
; Results at 0000:0100: 0xAA when the switch was followed (0xBB when the old
; bank ran on), then the word the wrapping MOV AX loaded (0x1234).
%define ROM_BANKS 4
%include "ws.inc"

RESULT          equ 0x0100

        section bank0 start=0 vstart=0
        times 0x100 - ($ - $$) db 0xFF
        mov al, 1                       ; 2000:0100, image bank 0
        out BANK_ROM0, al
        mov byte [RESULT], 0xBB         ; 2000:0104, only if the switch was missed
        jmp ROM_SEG:finish
        times 0x10000 - ($ - $$) db 0xFF

        section bank1 start=0x10000 vstart=0
        db 0x12                         ; 2000:0000: the immediate's high byte
        mov [RESULT + 1], ax
        jmp ROM_SEG:finish
        times 0x104 - ($ - $$) db 0xFF
        mov byte [RESULT], 0xAA         ; 2000:0104 in image bank 1
        jmp tail
        times 0xFFF0 - ($ - $$) db 0xFF
tail:
        times 14 nop                    ; across the last 32 bytes of the segment
        db 0xB8, 0x34                   ; 2000:FFFE: MOV AX, 0x1234

        section bank2 start=0x20000 vstart=0
        times 0x10000 db 0xFF

        section code start=0x30000 vstart=0
start:
        WS_START_RAM 0x2000
        mov byte [RESULT], 0
        mov word [RESULT + 1], 0
        mov al, 0
        out BANK_ROM0, al
        jmp 0x2000:0x0100
finish:
        jmp finish

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 1
