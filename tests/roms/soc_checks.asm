; The console's interrupt controller, timers, keypad and register widths,
; checked by a program: each check stores what it read in SRAM (1000:xxxx)
; and the test compares the bytes with what the console gives. Run with the
; buttons A, X1 and Y2 held from the first frame and B alone from frame 40.
;
; SRAM layout (offsets):
;   0x00-0x0F  interrupt controller, polled with interrupts off
;   0x10-0x1F  handlers: priority, re-entry, a cause latched then disabled
;   0x20-0x2F  timers
;   0x30-0x3F  keypad
;   0x40-0x7F  register widths in monochrome mode: (read after 0x00, read
;              after 0xFF) per port of PORT_LIST
;   0x80-0xBF  the same in colour mode
;   0xFF       0xD0 once every check has run
%define ROM_BANKS 1
%include "ws.inc"

VECTOR_BASE     equ 0x20
LOG             equ 0x0400      ; RAM: vector numbers in the order taken
LOG_PTR         equ 0x0480
HTIMER_ENTRIES  equ 0x0482      ; RAM: line-timer handler entries
VBLANK_ENTRIES  equ 0x0484
VBLANK_LINE     equ 144
DONE            equ 0xD0

        WS_ROM_BEGIN

; Stores AL at SRAM offset %1.
%macro PUT 1
        mov [es:%1], al
%endmacro

; Waits for the start of a line: until the line counter leaves %1, then
; until it reads %1 again.
%macro NEXT_LINE 1
        mov bl, %1
        call next_line
%endmacro

%macro INSTALL 2                ; vector number, handler
        mov word [(VECTOR_BASE + %1) * 4], %2
        mov word [(VECTOR_BASE + %1) * 4 + 2], cs
%endmacro

start:
        WS_START_RAM 0x2000
        mov ax, SRAM_SEG
        mov es, ax
        cld
        mov al, VECTOR_BASE
        out INT_BASE, al
        INSTALL VEC_HTIMER, htimer_handler
        INSTALL VEC_VBLANK, vblank_handler
        INSTALL VEC_LINE_MATCH, line_handler
        mov word [LOG_PTR], LOG

        call check_controller
        call check_handlers
        call check_timers
        call check_keypad
        mov di, 0x40
        call check_widths
        mov al, 0x80                    ; colour mode, 2 bits per pixel
        out DISP_MODE, al
        mov di, 0x80
        call check_widths
        xor al, al
        out DISP_MODE, al

        mov al, DONE
        PUT 0xFF
.spin:
        hlt
        jmp .spin

; bl: line. Returns at the start of the next time the counter reads bl.
next_line:
.leave:
        in al, LINE_CUR
        cmp al, bl
        je .leave
.reach:
        in al, LINE_CUR
        cmp al, bl
        jne .reach
        ret

acknowledge_all:
        mov al, 0xFF
        out INT_ACK, al
        ret

; ---------------------------------------------------------------------------
check_controller:
        xor al, al
        out INT_ENABLE, al
        call acknowledge_all
        ; every cause armed: line timer and vertical-blank timer at 1 and
        ; repeating, line compare 10, serial port on (send buffer empty)
        mov ax, 1
        out HTMR_RELOAD, ax
        out VTMR_RELOAD, ax
        mov al, 0x0F
        out TMR_CTRL, al
        mov al, 10
        out LINE_CMP, al
        mov al, 0xC0
        out SER_STATUS, al
        NEXT_LINE 0
        NEXT_LINE 0
        in al, INT_STATUS
        PUT 0x00                        ; disabled causes are not recorded
        mov al, 0xFF
        out INT_ENABLE, al
        NEXT_LINE 0
        NEXT_LINE 0
        in al, INT_STATUS
        PUT 0x01                        ; every cause but key and receive
        in al, INT_BASE
        PUT 0x02                        ; base + highest cause
        xor al, al
        out INT_ENABLE, al
        in al, INT_STATUS
        PUT 0x03                        ; disabling keeps what is latched
        call acknowledge_all
        in al, INT_STATUS
        PUT 0x04
        in al, INT_BASE
        PUT 0x05                        ; no cause: the base alone
        ; serial send is a level: enabled, it comes back after an acknowledge
        mov al, INT_SERIAL_SEND
        out INT_ENABLE, al
        in al, INT_STATUS
        PUT 0x06
        mov al, INT_SERIAL_SEND
        out INT_ACK, al
        in al, INT_STATUS
        PUT 0x07
        ; the port off: latched until acknowledged
        xor al, al
        out SER_STATUS, al
        in al, INT_STATUS
        PUT 0x08
        call acknowledge_all
        in al, INT_STATUS
        PUT 0x09
        ; a byte being sent empties the buffer only after its frame time
        mov al, 0xC0
        out SER_STATUS, al
        out SER_DATA, al
        in al, SER_STATUS
        PUT 0x0A
        call acknowledge_all
        in al, INT_STATUS
        PUT 0x0B
        NEXT_LINE 100
        in al, SER_STATUS
        PUT 0x0C
        xor al, al
        out SER_STATUS, al
        out TMR_CTRL, al
        out INT_ENABLE, al
        call acknowledge_all
        ret

; ---------------------------------------------------------------------------
check_handlers:
        ; vertical blank and line compare on the same line: the higher bit first
        mov al, VBLANK_LINE
        out LINE_CMP, al
        mov al, INT_VBLANK | INT_LINE_MATCH
        out INT_ENABLE, al
        NEXT_LINE 140
        sti
        NEXT_LINE 150
        cli
        mov ax, [LOG]
        PUT 0x10                        ; first taken
        mov al, ah
        PUT 0x11                        ; second
        mov ax, [LOG_PTR]
        sub ax, LOG
        PUT 0x12                        ; how many

        ; a handler that returns without acknowledging is entered again
        xor al, al
        out INT_ENABLE, al
        mov word [HTIMER_ENTRIES], 0
        mov al, INT_HTIMER
        out INT_ENABLE, al
        mov ax, 1
        out HTMR_RELOAD, ax
        mov al, 0x01                    ; on, one-shot
        out TMR_CTRL, al
        NEXT_LINE 20
        sti
        NEXT_LINE 30
        cli
        mov al, [HTIMER_ENTRIES]
        PUT 0x13

        ; latched, then disabled: still interrupts once the flag allows
        xor al, al
        out TMR_CTRL, al
        mov word [VBLANK_ENTRIES], 0
        mov al, INT_VBLANK
        out INT_ENABLE, al
        NEXT_LINE 150
        xor al, al
        out INT_ENABLE, al
        in al, INT_STATUS
        PUT 0x14
        sti
        nop
        cli
        mov al, [VBLANK_ENTRIES]
        PUT 0x15
        in al, INT_STATUS
        PUT 0x16
        call acknowledge_all
        ret

htimer_handler:
        push ax
        inc word [HTIMER_ENTRIES]
        cmp word [HTIMER_ENTRIES], 2
        jb .leave
        mov al, INT_HTIMER
        out INT_ACK, al
.leave:
        pop ax
        iret

vblank_handler:
        push ax
        push bx
        inc word [VBLANK_ENTRIES]
        mov bx, [LOG_PTR]
        mov byte [bx], VEC_VBLANK
        inc word [LOG_PTR]
        mov al, INT_VBLANK
        out INT_ACK, al
        pop bx
        pop ax
        iret

line_handler:
        push ax
        push bx
        mov bx, [LOG_PTR]
        mov byte [bx], VEC_LINE_MATCH
        inc word [LOG_PTR]
        mov al, INT_LINE_MATCH
        out INT_ACK, al
        pop bx
        pop ax
        iret

; ---------------------------------------------------------------------------
; Each timer check starts at the start of a line: the write loads the counter
; and the line timer ticks at the start of every following line.
check_timers:
        xor ax, ax
        out VTMR_RELOAD, ax
        mov al, INT_HTIMER | INT_VTIMER
        out INT_ENABLE, al
        call acknowledge_all
        ; at 0, enabled and repeating: never counts, never fires
        NEXT_LINE 10
        xor ax, ax
        out HTMR_RELOAD, ax
        mov al, 0x03
        out TMR_CTRL, al
        NEXT_LINE 30
        in al, HTMR_COUNTER
        PUT 0x20
        in al, INT_STATUS
        PUT 0x21
        ; at 1 and disabled: signals on every line, keeps its 1
        xor al, al
        out TMR_CTRL, al
        mov ax, 1
        out HTMR_RELOAD, ax
        NEXT_LINE 40
        in al, INT_STATUS
        PUT 0x22
        call acknowledge_all
        NEXT_LINE 41
        in al, INT_STATUS
        PUT 0x23
        in ax, HTMR_COUNTER
        PUT 0x24
        call acknowledge_all
        ; one-shot from 5: fires once at the fifth line, then stays at 0
        NEXT_LINE 50
        mov ax, 5
        out HTMR_RELOAD, ax
        mov al, 0x01
        out TMR_CTRL, al
        call acknowledge_all
        NEXT_LINE 54
        in al, HTMR_COUNTER
        PUT 0x25                        ; 1 after four lines
        in al, INT_STATUS
        PUT 0x26
        NEXT_LINE 55
        in al, INT_STATUS
        PUT 0x27
        call acknowledge_all
        NEXT_LINE 70
        in al, HTMR_COUNTER
        PUT 0x28
        in al, INT_STATUS
        PUT 0x29
        ; repeating from 3: 3, 2, 1, 3, ... never 0
        NEXT_LINE 80
        mov ax, 3
        out HTMR_RELOAD, ax
        mov al, 0x03
        out TMR_CTRL, al
        NEXT_LINE 83
        in al, HTMR_COUNTER
        PUT 0x2A                        ; reloaded at the third line
        ; paused for ten lines, then on again: no reload
        NEXT_LINE 90
        mov ax, 300
        out HTMR_RELOAD, ax
        mov al, 0x01
        out TMR_CTRL, al
        NEXT_LINE 100
        xor al, al
        out TMR_CTRL, al
        NEXT_LINE 110
        mov al, 0x01
        out TMR_CTRL, al
        NEXT_LINE 120
        in ax, HTMR_COUNTER
        PUT 0x2B                        ; 300 - 20 = 280 (0x118): low byte
        mov al, ah
        PUT 0x2C
        ; vertical-blank timer from 2, one-shot: fires at the second blank
        xor al, al
        out TMR_CTRL, al
        call acknowledge_all
        mov ax, 2
        out VTMR_RELOAD, ax
        mov al, 0x04
        out TMR_CTRL, al
        NEXT_LINE 150
        in al, VTMR_COUNTER
        PUT 0x2D
        NEXT_LINE 150
        in al, VTMR_COUNTER
        PUT 0x2E
        in al, INT_STATUS
        PUT 0x2F
        xor al, al
        out TMR_CTRL, al
        out INT_ENABLE, al
        call acknowledge_all
        ret

; ---------------------------------------------------------------------------
; Held: A, X1 and Y2 until frame 40, then B alone.
check_keypad:
        mov al, 0x70                    ; all three rows
        out KEYPAD, al
        daa
        in al, KEYPAD
        PUT 0x30
        mov al, KEYPAD_SCAN_BUTTONS | KEYPAD_SCAN_X
        out KEYPAD, al
        daa
        in al, KEYPAD
        PUT 0x31
        mov al, KEYPAD_SCAN_Y
        out KEYPAD, al
        daa
        in al, KEYPAD
        PUT 0x32
        xor al, al
        out KEYPAD, al
        daa
        in al, KEYPAD
        PUT 0x33
        ; the rows stay selected; the keys are read at each read
        mov al, 0x70
        out KEYPAD, al
        mov cx, 40
.frames:
        NEXT_LINE VBLANK_LINE
        loop .frames
        in al, KEYPAD
        PUT 0x34
        ret

; ---------------------------------------------------------------------------
; di: SRAM offset. For each port of PORT_LIST: write 0x00 and read, write
; 0xFF and read, then put the old value back.
check_widths:
        push ds
        mov ax, cs
        mov ds, ax
        mov si, PORT_LIST
.port:
        lodsb
        cmp al, 0xFF
        je .done
        xor dx, dx
        mov dl, al
        in al, dx
        mov bl, al
        xor al, al
        out dx, al
        in al, dx
        stosb
        mov al, 0xFF
        out dx, al
        in al, dx
        stosb
        mov al, bl
        out dx, al
        jmp .port
.done:
        pop ds
        call acknowledge_all
        ret

PORT_LIST:
        db 0x00, 0x01, 0x04, 0x05, 0x07, 0x15, 0x19, 0x1B, 0x20, 0x28, 0x2F
        db 0x40, 0x42, 0x43, 0x46, 0x48, 0x49, 0x53, 0x61, 0x6C, 0xA0, 0xA1, 0xA2
        db 0xA3, 0xA8, 0xAC, 0xB0, 0xB1, 0xB3, 0xB4, 0xB6, 0xB7
        db 0xFF

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 1
