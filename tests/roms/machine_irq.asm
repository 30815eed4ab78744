; Interrupt logger for the machine tests. Installs handlers for four
; interrupt causes at vector base 0x20, waits until the line given at
; CFG_STI_LINE (0 unless the test set it) with interrupts off, then enables
; them and spins. Each handler appends (vector number, line) to the log and
; acknowledges its cause. The tests set the timers, the compare line and the
; enable mask through the ports before the first frame.
%define ROM_BANKS 1
%include "ws.inc"

VECTOR_BASE     equ 0x20
LOG             equ 0x0400
LOG_END         equ 0x0C00
CFG_STI_LINE    equ 0x0F00
LOG_PTR         equ 0x0F02

        WS_ROM_BEGIN

%macro HANDLER 2                ; vector number, cause bit
handler_%1:
        push ax
        push bx
        mov bx, [LOG_PTR]
        cmp bx, LOG_END
        jae %%full
        mov byte [bx], %1
        in al, LINE_CUR
        mov [bx + 1], al
        add bx, 2
        mov [LOG_PTR], bx
%%full:
        mov al, %2
        out INT_ACK, al
        pop bx
        pop ax
        iret
%endmacro

%macro INSTALL 1
        mov word [(VECTOR_BASE + %1) * 4], handler_%1
        mov word [(VECTOR_BASE + %1) * 4 + 2], cs
%endmacro

start:
        cli
        xor ax, ax
        mov ds, ax
        mov ss, ax
        mov sp, 0x2000
        mov word [LOG_PTR], LOG
        INSTALL VEC_LINE_MATCH
        INSTALL VEC_VTIMER
        INSTALL VEC_VBLANK
        INSTALL VEC_HTIMER
        mov al, VECTOR_BASE
        out INT_BASE, al
        mov ah, [CFG_STI_LINE]
.wait:
        in al, LINE_CUR
        cmp al, ah
        jne .wait
        sti
.spin:
        jmp .spin

        HANDLER VEC_LINE_MATCH, INT_LINE_MATCH
        HANDLER VEC_VTIMER, INT_VTIMER
        HANDLER VEC_VBLANK, INT_VBLANK
        HANDLER VEC_HTIMER, INT_HTIMER

        WS_ROM_END start, SAVE_NONE, ORIENT_HORIZONTAL, 0
