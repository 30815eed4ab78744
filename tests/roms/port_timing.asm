; When inside IN and OUT the port is reached, and when an interrupt cause
; that a port write raises is taken, checked by a program: each check stores
; what it saw in SRAM (1000:xxxx) and the test compares it with what the
; console gives.
;
; The cycle counter is the sound chip's fast sweep: with port 0x95 bit 1 set
; and a sweep amount of 1, channel 3's frequency grows by one every cycle,
; from the moment OUT writes it to the moment IN reads it.
;
; SRAM layout (offsets, words little-endian):
;   0x00  OUT 0x84,AX; DAA; IN AX,0x84: the count read
;   0x02  the same with 26 DAAs
;   0x04  OUT DX,AX; IN AX,DX with DX = 0x84, nothing between
;   0x06  a cause raised by OUT with IF set: 0 when taken before the next
;         instruction ran, then the pushed IP less that instruction's
;   0x0A  the same with the OUT right after STI
;   0x0E  REP OUTSB of 0, serial-send, 0, 0 to the enable port: CX when
;         the cause is taken (2: between the second and third element),
;         then CX after the whole instruction (0)
;   0xFF  0xD0 once every check has run
%define ROM_BANKS 1
%include "ws.inc"

SND_TEST        equ 0x95
FAST_SWEEP      equ 0x02
CH3_ON          equ 0x04
CH3_SWEEP       equ 0x40
SERIAL_ON       equ 0xC0        ; SER_STATUS: on, 38400 baud; the send buffer is empty
VECTOR_BASE     equ 0x20
MARKER          equ 0x0400      ; RAM: set by the instruction after the OUT
STACKED_IP      equ 0x0402      ; RAM: the return IP the handler found
STACKED_CX      equ 0x0404
DONE            equ 0xD0

        WS_ROM_BEGIN

start:
        WS_START_RAM 0x2000
        mov ax, SRAM_SEG
        mov es, ax
        cld
        call check_sweep_counter
        call check_interrupt_after_out
        mov byte [es:0xFF], DONE
.spin:  hlt
        jmp .spin

check_sweep_counter:
        xor al, al
        out SND_CH3_VOL, al
        out SND_SWEEP_TIME, al
        mov al, 1
        out SND_SWEEP_VALUE, al
        mov al, CH3_ON | CH3_SWEEP
        out SND_CTRL, al
        mov al, FAST_SWEEP
        out SND_TEST, al

        ; The console reads 16: 7 + 10 cycles from the OUT's end to the IN's
        ; end, less the IN's last cycle, at whose start the port is read.
        xor ax, ax
        out SND_CH3_PITCH, ax
        daa
        in ax, SND_CH3_PITCH
        mov [es:0x00], ax

        ; 266 on the console
        xor ax, ax
        out SND_CH3_PITCH, ax
        times 26 daa
        in ax, SND_CH3_PITCH
        mov [es:0x02], ax

        ; The DX forms (5 cycles) have their port's bus cycle last as well
        ; (not measured on its own): 4.
        mov dx, SND_CH3_PITCH
        xor ax, ax
        out dx, ax
        in ax, dx
        mov [es:0x04], ax

        xor al, al
        out SND_TEST, al
        out SND_CTRL, al
        ret

; The serial-send handler (DS may be anything): notes the marker and the
; pushed IP and CX, and turns the cause off.
serial_handler:
        push bp
        mov bp, sp
        mov ax, [bp + 2]
        mov [ss:STACKED_IP], ax
        mov [ss:STACKED_CX], cx
        mov al, [ss:MARKER]
        mov [ss:MARKER + 1], al
        xor al, al
        out INT_ENABLE, al
        mov al, INT_SERIAL_SEND
        out INT_ACK, al
        pop bp
        iret

check_interrupt_after_out:
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov word [(VECTOR_BASE + VEC_SERIAL_SEND) * 4], serial_handler
        mov word [(VECTOR_BASE + VEC_SERIAL_SEND) * 4 + 2], cs
        xor al, al
        out INT_ENABLE, al
        mov al, 0xFF
        out INT_ACK, al
        ; the port on: the send buffer is empty, so the cause holds once enabled
        mov al, SERIAL_ON
        out SER_STATUS, al

        ; IF already set: taken right after the OUT that enables the cause.
        mov byte [MARKER + 1], 0xFF
        mov byte [MARKER], 0
        sti
        nop
        mov al, INT_SERIAL_SEND
        out INT_ENABLE, al
.after1:
        mov byte [MARKER], 1
        cli
        mov al, [MARKER + 1]
        mov [es:0x06], al
        mov ax, [STACKED_IP]
        sub ax, .after1
        mov [es:0x08], ax

        ; The OUT in STI's shadow: the shadow covers the OUT alone.
        mov byte [MARKER + 1], 0xFF
        mov byte [MARKER], 0
        mov al, INT_SERIAL_SEND
        sti
        out INT_ENABLE, al
.after2:
        mov byte [MARKER], 1
        cli
        mov al, [MARKER + 1]
        mov [es:0x0A], al
        mov ax, [STACKED_IP]
        sub ax, .after2
        mov [es:0x0C], ax

        ; REP OUTSB: the cause the second element raises is taken before
        ; the third, and the instruction goes on after the handler.
        mov word [STACKED_CX], 0xFFFF
        mov si, enables
        mov cx, 4
        mov dx, INT_ENABLE
        push ds
        push cs
        pop ds
        sti
        rep outsb
        cli
        pop ds
        mov ax, [STACKED_CX]
        mov [es:0x0E], ax
        mov [es:0x10], cx

        xor al, al
        out SER_STATUS, al
        out INT_ENABLE, al
        mov al, 0xFF
        out INT_ACK, al
        ret

enables:
        db 0, INT_SERIAL_SEND, 0, 0

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 1
