; The cartridge clock through the 2003 mapper's ports, results in SRAM for
; the test to compare (offsets below, "expect" as the clock chip answers
; after the host start the test gives).
;
; START held in the third frame: only reads the clock as found at
; power-on (0x00-0x08), then sets it to 2031-07-15 12:34:56 (weekday 2,
; 24-hour mode) at once, so that what the next run finds is the host's time
; moved by exactly that setting. Otherwise, after the same power-on read:
;   0x10      RTC_CMD after a reset            0x11  status after a reset
;   0x12-0x18 date and time after a reset
;   0x19      RTC_CMD after a status write     0x1A  status read back
;   0x1B      status after writing 0xFF (only the writable bits)
;   0x1C      RTC_CMD with a date write under way  0x1D  ... when done
;   0x20-0x26 2024-02-29 (Thu) 23:59:58 read back at once
;   0x28-0x2E the same 2.5 s later: 2024-03-01 (Fri) 00:00:00
;   0x2F-0x31 the time alone
;   0x38-0x3E 2099-12-31 (Sat) 23:59:59 1.25 s later: 2000-01-01 (Sun) 00:00:00
;   0x40-0x42 11 PM:30 written in 12-hour mode, read in 24-hour mode
;   0x43-0x45 the same read in 12-hour mode
;   0x46-0x48 13:05:07 written in 24-hour mode, read in 12-hour mode
;   0x50-0x51 the alarm read back
;   0x52      the cartridge cause before the alarm's minute
;   0x53      ... once the alarm's minute has come
;   0x54-0x56 the time then
;   0x57      ... acknowledged with the alarm still on (a level: still set)
;   0x58      ... acknowledged after the interrupt mode was turned off
;   0x5A      RTC_CMD after writing 0x1C     0x5B  ... after writing 0x05
;   0x7F      0xA5 when the program got to the end
%define ROM_BANKS 1
%include "ws.inc"

CMD_RESET       equ 0x10
CMD_W_STATUS    equ 0x12
CMD_R_STATUS    equ 0x13
CMD_W_DATETIME  equ 0x14
CMD_R_DATETIME  equ 0x15
CMD_W_TIME      equ 0x16
CMD_R_TIME      equ 0x17
CMD_W_ALARM     equ 0x18
CMD_R_ALARM     equ 0x19
RTC_READY       equ 0x80
STATUS_24H      equ 0x40
STATUS_ALARM    equ 0x20
KEY_START       equ 0x02
VBLANK_LINE     equ 144

; Sends command %2 with the %3 bytes at label %1.
%macro RTC_SEND 3
        mov si, %1
        mov al, %2
        mov cx, %3
        call rtc_send
%endmacro

; Reads the %2 bytes that command %1 answers into SRAM from offset %3.
%macro RTC_READ 3
        mov al, %1
        mov cx, %2
        mov di, %3
        call rtc_read
%endmacro

        WS_ROM_BEGIN
start:
        WS_START_CODE_DATA 0x2000
        mov ax, SRAM_SEG
        mov es, ax
        mov byte [es:0x7F], 0

        ; The clock as found at power-on.
        RTC_READ CMD_R_DATETIME, 7, 0x00
        RTC_READ CMD_R_STATUS, 1, 0x08

        ; The run reads the buttons for the first time after its first
        ; frame; three frames are still well within the first second.
        mov cx, 3
        call wait_frames
        mov al, KEYPAD_SCAN_BUTTONS
        out KEYPAD, al
        daa
        daa
        in al, KEYPAD
        test al, KEY_START
        jz checks
        RTC_SEND keep_time, CMD_W_DATETIME, 7
        RTC_SEND status_24h, CMD_W_STATUS, 1
        jmp done

checks:
        ; Reset: 2000-01-01, weekday 0, 00:00:00, status 0.
        mov al, CMD_RESET
        out RTC_CMD, al
        in al, RTC_CMD
        mov [es:0x10], al
        RTC_READ CMD_R_STATUS, 1, 0x11
        RTC_READ CMD_R_DATETIME, 7, 0x12

        ; Status: 24-hour mode, then all ones, then 24-hour mode again.
        RTC_SEND status_24h, CMD_W_STATUS, 1
        in al, RTC_CMD
        mov [es:0x19], al
        RTC_READ CMD_R_STATUS, 1, 0x1A
        RTC_SEND status_ones, CMD_W_STATUS, 1
        RTC_READ CMD_R_STATUS, 1, 0x1B
        RTC_SEND status_24h, CMD_W_STATUS, 1

        ; A leap day's last seconds, sent byte by byte with the mapper's
        ; state looked at halfway.
        mov si, leap_day
        lodsb
        out RTC_DATA, al
        mov al, CMD_W_DATETIME
        out RTC_CMD, al
        in al, RTC_CMD
        mov [es:0x1C], al
        mov cx, 6
.send:
        call rtc_wait
        lodsb
        out RTC_DATA, al
        loop .send
        in al, RTC_CMD
        mov [es:0x1D], al
        RTC_READ CMD_R_DATETIME, 7, 0x20
        ; 188 to 189 frames: 2.49 to 2.50 s.
        mov cx, 189
        call wait_frames
        RTC_READ CMD_R_DATETIME, 7, 0x28
        RTC_READ CMD_R_TIME, 3, 0x2F

        ; The century's last second; 93 to 94 frames: 1.23 to 1.25 s.
        RTC_SEND century_end, CMD_W_DATETIME, 7
        mov cx, 94
        call wait_frames
        RTC_READ CMD_R_DATETIME, 7, 0x38

        ; 12-hour mode.
        RTC_SEND status_12h, CMD_W_STATUS, 1
        RTC_SEND pm_time, CMD_W_TIME, 3
        RTC_SEND status_24h, CMD_W_STATUS, 1
        RTC_READ CMD_R_TIME, 3, 0x40
        RTC_SEND status_12h, CMD_W_STATUS, 1
        RTC_READ CMD_R_TIME, 3, 0x43
        RTC_SEND status_24h, CMD_W_STATUS, 1
        RTC_SEND afternoon, CMD_W_TIME, 3
        RTC_SEND status_12h, CMD_W_STATUS, 1
        RTC_READ CMD_R_TIME, 3, 0x46

        ; The alarm at 23:31, the clock at 23:30:58, the alarm interrupt on.
        RTC_SEND alarm, CMD_W_ALARM, 2
        RTC_READ CMD_R_ALARM, 2, 0x50
        RTC_SEND status_alarm, CMD_W_STATUS, 1
        RTC_SEND before_alarm, CMD_W_TIME, 3
        mov al, INT_CARTRIDGE
        out INT_ENABLE, al
        out INT_ACK, al
        in al, INT_STATUS
        and al, INT_CARTRIDGE
        mov [es:0x52], al
        mov cx, 189
        call wait_frames
        in al, INT_STATUS
        and al, INT_CARTRIDGE
        mov [es:0x53], al
        RTC_READ CMD_R_TIME, 3, 0x54
        mov al, INT_CARTRIDGE
        out INT_ACK, al
        in al, INT_STATUS
        and al, INT_CARTRIDGE
        mov [es:0x57], al
        RTC_SEND status_24h, CMD_W_STATUS, 1
        mov al, INT_CARTRIDGE
        out INT_ACK, al
        in al, INT_STATUS
        and al, INT_CARTRIDGE
        mov [es:0x58], al
        xor al, al
        out INT_ENABLE, al

        ; Values that are no command.
        mov al, 0x1C
        out RTC_CMD, al
        in al, RTC_CMD
        mov [es:0x5A], al
        mov al, 0x05
        out RTC_CMD, al
        in al, RTC_CMD
        mov [es:0x5B], al

done:
        mov byte [es:0x7F], 0xA5
.spin:
        jmp .spin

; Waits until RTC_CMD says the mapper is ready.
rtc_wait:
        in al, RTC_CMD
        test al, RTC_READY
        jz rtc_wait
        ret

; Reads CX bytes of command AL into ES:DI.
rtc_read:
        out RTC_CMD, al
.next:
        call rtc_wait
        in al, RTC_DATA
        stosb
        loop .next
        ret

; Sends command AL with the CX bytes at DS:SI, the first one in RTC_DATA
; before the command.
rtc_send:
        mov ah, al
        lodsb
        out RTC_DATA, al
        mov al, ah
        out RTC_CMD, al
        dec cx
        jz .done
.next:
        call rtc_wait
        lodsb
        out RTC_DATA, al
        loop .next
.done:
        ret

; Waits for CX vertical blanks (the starts of line 144).
wait_frames:
.out:
        in al, LINE_CUR
        cmp al, VBLANK_LINE
        je .out
.in:
        in al, LINE_CUR
        cmp al, VBLANK_LINE
        jne .in
        loop .out
        ret

status_24h:     db STATUS_24H
status_12h:     db 0x00
status_ones:    db 0xFF
status_alarm:   db STATUS_24H | STATUS_ALARM
keep_time:      db 0x31, 0x07, 0x15, 0x02, 0x12, 0x34, 0x56
leap_day:       db 0x24, 0x02, 0x29, 0x04, 0x23, 0x59, 0x58
century_end:    db 0x99, 0x12, 0x31, 0x06, 0x23, 0x59, 0x59
pm_time:        db 0x80 | 0x11, 0x30, 0x00
afternoon:      db 0x13, 0x05, 0x07
alarm:          db 0x23, 0x31
before_alarm:   db 0x23, 0x30, 0x58

        WS_ROM_END start, SAVE_SRAM_8K, ORIENT_HORIZONTAL, 1, MAPPER_2003_CLOCK
