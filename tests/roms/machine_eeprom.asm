; Save-data program with a 2 KiB cartridge EEPROM: at every start it adds 1 to
; word 0xD8 of the internal EEPROM and to the last word (0x3FF) of the
; cartridge EEPROM, then spins. Two runs in the same directory thus add 2.
%define ROM_BANKS 1
%include "ws.inc"

EEP_READ        equ 0x10
EEP_WRITE       equ 0x20

        WS_ROM_BEGIN
start:
        cli
        mov ax, 0xD8
        out IEEP_ADDR, ax
        mov al, EEP_READ
        out IEEP_CMD, al
        in ax, IEEP_DATA
        inc ax
        out IEEP_DATA, ax
        mov al, EEP_WRITE
        out IEEP_CMD, al

        mov ax, 0x3FF
        out CEEP_ADDR, ax
        mov al, EEP_READ
        out CEEP_CMD, al
        in ax, CEEP_DATA
        inc ax
        out CEEP_DATA, ax
        mov al, EEP_WRITE
        out CEEP_CMD, al
.spin:
        jmp .spin

        WS_ROM_END start, SAVE_EEPROM_2K, ORIENT_HORIZONTAL, 1
