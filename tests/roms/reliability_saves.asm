; Save-data program with 8 KiB of SRAM that changes it only after a while,
; so that a save on disk can be told from one written at power-on.
; After 60 frames (0.8 s) it writes "KEST" at SRAM 0000 with the processor,
; adds 1 to the SRAM byte at 0010 (a count of runs), copies the 16-byte
; pattern below to SRAM 0100 with a string copy (the console's general DMA
; only writes internal RAM) and adds 1 to word 0x40 of the internal EEPROM;
; then it spins.
%define ROM_BANKS 1
%include "ws.inc"

WAIT_FRAMES     equ 60
VBLANK_LINE     equ 144
EEP_READ        equ 0x10
EEP_WRITE       equ 0x20

        WS_ROM_BEGIN
start:
        cli
        mov cx, WAIT_FRAMES
.frame:
        in al, LINE_CUR
        cmp al, VBLANK_LINE
        jne .frame
.leave:
        in al, LINE_CUR
        cmp al, VBLANK_LINE
        je .leave
        loop .frame

        mov ax, SRAM_SEG
        mov es, ax
        mov word [es:0x0000], 'KE'
        mov word [es:0x0002], 'ST'
        inc byte [es:0x0010]

        mov ax, cs                      ; source F000:pattern
        mov ds, ax
        mov si, pattern
        mov di, 0x0100                  ; destination 1000:0100
        mov cx, pattern_end - pattern
        cld
        rep movsb

        mov ax, 0x40
        out IEEP_ADDR, ax
        mov al, EEP_READ
        out IEEP_CMD, al
        in ax, IEEP_DATA
        inc ax
        out IEEP_DATA, ax
        mov al, EEP_WRITE
        out IEEP_CMD, al
.spin:
        jmp .spin

pattern:
        db "string-copied!!", 0
pattern_end:

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 1
