; The sound registers a program reads back, checked by a program: the noise
; register at 0x92/0x93 stepped by channel 4 in each tap mode, and channel
; 3's frequency as the sweep steps it. Each check stores what it saw in SRAM
; (1000:xxxx) and the test compares it with what the console gives.
;
; SRAM layout (offsets, words little-endian):
;   0x00-0x1F  the first 16 values after a reset in tap mode 3
;   0x20-0x2F  per tap mode 0-7: steps until a value seen comes back
;   0x30-0x39  per sweep time 0, 1, 2, 3, 7: lines between two steps
;   0x40-0x45  per sweep amount 1, 16, -1: the change of one step
;   0x46       1 if the frequency changed while 0x8D was written every line
;   0xFF       0xD0 once every check has run
%define ROM_BANKS 1
%include "ws.inc"

NOISE_FREQ      equ 0x700           ; a step every 256 cycles
SWEEP_START     equ 0x6C0
NOISE_RESET     equ 0x08
NOISE_ENABLE    equ 0x10
CH3_ON          equ 0x04
CH4_ON          equ 0x08
CH3_SWEEP       equ 0x40
CH4_NOISE       equ 0x80
LINES           equ 159
LEAD_IN         equ 8               ; steps before a mode's sequence repeats
DONE            equ 0xD0

        WS_ROM_BEGIN

start:
        cli
        WS_START_RAM 0x2000
        mov ax, SRAM_SEG
        mov es, ax
        cld
        call check_noise
        call check_sweep
        mov byte [es:0xFF], DONE
.idle:  jmp .idle

; BX = the last value; waits until 0x92/0x93 read another, then BX = it.
next_noise:
.wait:  in ax, SND_RANDOM_L
        cmp ax, bx
        je .wait
        mov bx, ax
        ret

check_noise:
        mov ax, NOISE_FREQ
        out SND_CH4_PITCH, ax
        xor al, al
        out SND_CH4_VOL, al
        mov al, CH4_ON | CH4_NOISE
        out SND_CTRL, al

        ; The first values after a reset in mode 3.
        mov al, NOISE_ENABLE | NOISE_RESET | 3
        out SND_NOISE, al
        in ax, SND_RANDOM_L
        mov bx, ax
        mov di, 0x00
        stosw
        mov cx, 15
.first: call next_noise
        mov ax, bx
        stosw
        loop .first

        ; Each mode's length: the steps until the value after the lead-in
        ; comes back.
        mov di, 0x20
        xor dl, dl
.mode:  mov al, NOISE_ENABLE | NOISE_RESET
        or al, dl
        out SND_NOISE, al
        xor bx, bx
        mov cx, LEAD_IN
.lead:  call next_noise
        loop .lead
        mov si, bx
        xor cx, cx
.count: call next_noise
        inc cx
        cmp bx, si
        jne .count
        mov ax, cx
        stosw
        inc dl
        cmp dl, 8
        jne .mode
        xor al, al
        out SND_CTRL, al
        ret

; The line counter's advance from DL to now, across the frame's end.
lines_since:
        in al, LINE_CUR
        sub al, dl
        jnc .done
        add al, LINES
.done:  ret

; Sets channel 3 to SWEEP_START and waits for a step, then for the next;
; AX = the lines between the two (less a frame's 159 if more than a frame),
; BX = the second step's change.
sweep_measure:
        mov ax, SWEEP_START
        out SND_CH3_PITCH, ax
        mov bx, ax
.first: in ax, SND_CH3_PITCH
        cmp ax, bx
        je .first
        mov bx, ax
        in al, LINE_CUR
        mov dl, al
.second:
        in ax, SND_CH3_PITCH
        cmp ax, bx
        je .second
        sub ax, bx
        mov bx, ax
        call lines_since
        xor ah, ah
        ret

check_sweep:
        xor al, al
        out SND_CH3_VOL, al
        mov al, 1
        out SND_SWEEP_VALUE, al
        mov al, CH3_ON | CH3_SWEEP
        out SND_CTRL, al

        mov di, 0x30
        mov si, sweep_times
.time:  cs lodsb
        cmp al, 0xFF
        je .amounts
        mov [sweep_time], al
        ; The write restarts the step timer; made just after a line start,
        ; it puts every step (a whole number of lines apart) early in its
        ; line, so the line counter read after each of the two steps is far
        ; from a line start whatever the polling lag.
        mov ah, al
        in al, LINE_CUR
        mov dl, al
.sync:  in al, LINE_CUR
        cmp al, dl
        je .sync
        mov al, ah
        out SND_SWEEP_TIME, al
        call sweep_measure
        ; A period of 256 lines spans more than a frame: the line counter
        ; alone gives 256 - 159.
        cmp byte [sweep_time], 7
        jne .store
        add ax, LINES
.store: stosw
        jmp .time

.amounts:
        xor al, al
        out SND_SWEEP_TIME, al
        mov di, 0x40
        mov si, sweep_amounts
.amount:
        cs lodsb
        cmp al, 0
        je .restart
        out SND_SWEEP_VALUE, al
        call sweep_measure
        mov ax, bx
        stosw
        jmp .amount

.restart:
        ; 0x8D written at every new line for 64 lines: never a step.
        mov al, 1
        out SND_SWEEP_VALUE, al
        mov ax, SWEEP_START
        out SND_CH3_PITCH, ax
        mov cx, 64
        in al, LINE_CUR
        mov dl, al
.line:  in al, LINE_CUR
        cmp al, dl
        je .line
        mov dl, al
        xor al, al
        out SND_SWEEP_TIME, al
        loop .line
        in ax, SND_CH3_PITCH
        cmp ax, SWEEP_START
        mov al, 0
        je .unchanged
        mov al, 1
.unchanged:
        mov [es:0x46], al
        xor al, al
        out SND_CTRL, al
        ret

sweep_times:
        db 0, 1, 2, 3, 7, 0xFF
sweep_amounts:
        db 1, 16, 0xFF, 0

sweep_time      equ 0x0400      ; RAM

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 1
