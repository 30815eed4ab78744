; Boot probe: a stand-in for the console's 4 KiB boot ROM (not a cartridge),
; mapped at 0xFF000 until the lock bit of port 0xA0 is set. The processor
; starts at FFFF:0000, the last 16 bytes here. The probe leaves its marks in
; the cartridge's SRAM (the cartridge must have 8 KiB of it): the word 0xB007
; at SRAM 0x1F00 (the boot ROM ran), at 0x1F02 port 0xA0 as the boot ROM saw
; it (the lock bit clear) and at 0x1F03 the byte at 0xFF000 as a data read
; sees it (its own first byte, 0xFA). Then, like the real one, it locks itself out from
; a stub copied to RAM and jumps to the cartridge's entry at FFFF:0000.
        bits 16
        cpu 186

BOOT_SEGMENT equ 0xFF00          ; the 4 KiB at 0xFF000
SRAM_SEGMENT equ 0x1000
STUB_OFFSET  equ 0x0200          ; in RAM, below the tiles
HW_FLAGS     equ 0xA0
BOOT_LOCKED  equ 0x01

        org 0x0000
start:
        cli
        mov ax, SRAM_SEGMENT
        mov es, ax
        mov word [es:0x1F00], 0xB007
        in al, HW_FLAGS
        mov [es:0x1F02], al
        mov ax, BOOT_SEGMENT
        mov ds, ax
        mov al, [0x0000]
        mov [es:0x1F03], al
        ; The lock, from RAM: once it is set these bytes are gone.
        mov ax, cs
        mov ds, ax
        xor ax, ax
        mov es, ax
        mov si, stub
        mov di, STUB_OFFSET
        mov cx, stub_end - stub
        cld
        rep movsb
        jmp 0x0000:STUB_OFFSET
stub:
        in al, HW_FLAGS
        or al, BOOT_LOCKED
        out HW_FLAGS, al
        jmp 0xFFFF:0x0000
stub_end:

        times 0xFF0 - ($ - $$) db 0xFF
        ; FFFF:0000, where the processor starts.
        jmp BOOT_SEGMENT:start
        times 0x1000 - ($ - $$) db 0xFF
