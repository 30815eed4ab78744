; Processor test cartridge.
;
; Starts at the reset vector with no boot ROM, sets up its own segments,
; stack and interrupt vector table, and runs a battery of instruction
; checks. Every check writes one 16-byte result record into cartridge SRAM
; (save type SRAM 32 KiB, seen at segment 0x1000), so that the ".srm" file
; the emulator writes at the end of the run tells which checks passed:
;
;   SRAM 0x0000  "CPUT"           magic
;        0x0004  word             number of records
;        0x0006  word             number of failed records
;        0x0008  "DONE"           written after the last check
;        0x0010  records, 16 bytes each:
;                +0  word  check id
;                +2  byte  1 pass, 0 fail
;                +3  byte  0
;                +4  word  observed value
;                +6  word  observed flags word (as PUSHF gave it)
;                +8  word  expected value
;                +10 word  expected flags (already masked)
;                +12 word  flag mask (0: the flags are not checked)
;                +14 word  0
;
; The program then idles in a HLT loop. SRAM 0x6000-0x7FFF is scratch
; space of the checks that straddle bank 0 and bank 1.
;
; Cycle checks time a piece of code against the current line port: HLT
; ends the processor's slice, so the next instruction starts a fresh line
; of 256 cycles; a sled of NOPs after the timed code is searched for the
; shortest delay that moves the final IN LINE_CUR onto the next line, which
; gives the exact cost of the timed code (see measure below). The timed code
; starts with a full prefetch queue, as instruction timings are given.
%define ROM_BANKS 8
%include "ws.inc"

; Flags word bits
F_CF    equ 0x0001
F_PF    equ 0x0004
F_AF    equ 0x0010
F_ZF    equ 0x0040
F_SF    equ 0x0080
F_TF    equ 0x0100
F_IF    equ 0x0200
F_DF    equ 0x0400
F_OF    equ 0x0800
F_ARITH equ F_CF | F_PF | F_AF | F_ZF | F_SF | F_OF
F_ALL   equ 0x0FD5
; V30MZ: bits 1 and 12-15 of the flags word always read as 1, bits 3 and 5
; as 0, whatever POPF, IRET or SAHF loaded
F_FIXED equ 0xF002

; Internal RAM layout (DS = SS = 0 while the checks run)
;   0x0000-0x03FF  interrupt vector table
;   0x0400-0x04FF  variables of the framework
;   0x0500-0x07FF  scratch for memory operands
;   0x0800-0x0FFF  string sources
;   0x1000-0x17FF  string destinations (ES = DST_SEG)
;   0x1800-0x1FFF  stack
;   0xC000-0xDFFF  the long fill
r_val       equ 0x0400          ; observed value of the current check
r_flg       equ 0x0402          ; observed flags
e_val       equ 0x0404          ; expected value
e_flg       equ 0x0406          ; expected flags
f_mask      equ 0x0408          ; flags compared
c_id        equ 0x040A          ; check id
rec_ptr     equ 0x040C          ; next record in SRAM
int_count   equ 0x0410          ; software interrupts taken
int_vec     equ 0x0412          ; vector of the last one
int_ip      equ 0x0414          ; IP, CS and flags it pushed
int_cs      equ 0x0416
int_fl      equ 0x0418
int_inflags equ 0x041A          ; flags inside the handler
unexpected  equ 0x041C          ; interrupts through a vector nobody set
m_setup     equ 0x0420          ; timing: setup routine
m_body      equ 0x0422          ; timing: timed code
m_lo        equ 0x0424          ; timing: search range
m_hi        equ 0x0426
m_k         equ 0x0428          ; timing: NOPs of the current trial
sled_target equ 0x042A          ; timing: where the timed code jumps to
m_sp        equ 0x042C          ; timing: SP before the trial
t0          equ 0x042E          ; line at the start of a timed run
m_changed   equ 0x0430          ; 1 when the trial ended on another line
t1          equ 0x0432
t2          equ 0x0434
m_al        equ 0x0436          ; timing: AL as the setup left it
vb_count    equ 0x0440          ; vertical-blank interrupts taken
vb_line     equ 0x0442          ; LINE_CUR inside the handler
vb_marker   equ 0x0444          ; written right after the instruction that enabled IF
vb_seen     equ 0x0446          ; vb_marker as the handler found it
vb_ip       equ 0x0448          ; IP pushed by the interrupt
vb_flags    equ 0x044A          ; flags pushed by the interrupt
vb_inflags  equ 0x044C          ; flags inside the handler
vb_sp       equ 0x044E          ; SP of the interrupted code
tmp0        equ 0x0450
tmp1        equ 0x0452
tmp2        equ 0x0454
tmp3        equ 0x0456
tmp_sp      equ 0x0458
SCRATCH     equ 0x0500
SRC         equ 0x0800
DST_SEG     equ 0x0100          ; ES of the string checks: linear 0x1000
STACK_TOP   equ 0x2000
BIG_SEG     equ 0x0C00          ; the long fill: linear 0xC000
HW_INT_BASE equ 0x20            ; hardware interrupts use vectors 0x20-0x27
VEC_HW_VBLANK equ HW_INT_BASE + VEC_VBLANK
VEC_HW_LINE_MATCH equ HW_INT_BASE + VEC_LINE_MATCH
VEC_HW_HTIMER equ HW_INT_BASE + VEC_HTIMER

SRAM_MAGIC  equ 0x0000
SRAM_COUNT  equ 0x0004
SRAM_FAILS  equ 0x0006
SRAM_DONE   equ 0x0008
SRAM_RECORDS equ 0x0010

; The V30MZ's HLT waits for an interrupt request. The checks that must start
; on the first cycle of a line halt with the line timer firing on every line
; (reload 1, repeating) as the only enabled cause and IF clear, so that HLT
; ends at the start of the next line and no interrupt is taken.
LINE_TIMER_REPEATING equ 0x03   ; TMR_CTRL: line timer on, repeating

; Waits for the first cycle of the next line (AL is lost).
%macro NEXT_LINE 0
        mov al, INT_HTIMER
        out INT_ACK, al
        hlt
%endmacro

; Timing constants: cycles from the start of the line to the moment the
; final IN reads the line port, without the timed code and the sled's delay:
; OUT (7) + SS: MOV [t1],AL (1) + SS: MOV AL,[m_al] (1) + SS: JMP [m] (6)
; into the timed code + two WAITs (20) that fill the prefetch queue + SS:
; JMP [m] (6) into the sled + 6 cycles into the IN, which reads its port at
; the start of its last cycle (the console's fast sweep counter: OUT; DAA;
; IN reads 16 counts from the OUT's end).
TIMING_FIXED equ 47
SLED_LEN    equ 256
; The search range of the sled's delay.
DELAY_MIN   equ 3
DELAY_MAX   equ 258

; ---------------------------------------------------------------------------
; Check macros. The last argument of each is the check's name; the program
; ignores it, the test carries the same names.

; Loads the whole flags word.
%macro SETF 1
        push word %1
        popf
%endmacro

; Captures the flags right after the instruction under test.
%macro GETF 0
        pushf
        pop word [ss:r_flg]
%endmacro

; RESULT id, observed (a 16-bit register, memory word or segment register),
;        expected value, expected flags, flag mask, name
%macro RESULT 6
        push %2
        pop word [ss:r_val]
        mov word [ss:e_val], %3
        mov word [ss:e_flg], (%4) & (%5)
        mov word [ss:f_mask], %5
        mov word [ss:c_id], %1
        call report
%endmacro

; ARITH id, observed, expected value, expected flags, name: value and the
; six arithmetic flags
%macro ARITH 5
        RESULT %1, %2, %3, %4, F_ARITH, %5
%endmacro

; VALUE id, observed, expected value, name: value only
%macro VALUE 4
        RESULT %1, %2, %3, 0, 0, %4
%endmacro

; TIMING id, expected cycles, name
;     setup code (run before every trial, outside the timed part)
; TIMED
;     the timed code
; TIMING_END
%macro TIMING 3
%push timing
        mov word [ss:c_id], %1
        mov word [ss:e_val], %2
        mov word [ss:m_setup], %$setup
        mov word [ss:m_body], %$body
        call measure
        jmp %$end
%$setup:
%endmacro

%macro TIMED 0
        ret
%$body:
        wait
        wait
%endmacro

%macro TIMING_END 0
        jmp word [ss:sled_target]
%$end:
%pop
%endmacro

; Encodings nasm has no mnemonic for
%macro SALC 0
        db 0xD6
%endmacro
; AAM / AAD with an immediate other than 10 (the base)
%macro AAM_IMM 1
        db 0xD4, %1
%endmacro
%macro AAD_IMM 1
        db 0xD5, %1
%endmacro
; ESC (0xD8-0xDF) and the one byte it skips
%macro ESC_OP 2
        db %1, %2
%endmacro
; The undefined opcodes 0x63, 0x66, 0x67 and 0xF1, one byte each
%macro UNDEFINED 1-*
%rep %0
        db %1
%rotate 1
%endrep
%endmacro

        WS_ROM_BEGIN

; ---------------------------------------------------------------------------
start:
        cli
        cld
        xor ax, ax
        mov ds, ax
        mov ss, ax
        mov sp, STACK_TOP
        mov ax, DST_SEG
        mov es, ax
        xor al, al
        out DISPLAY_CTRL, al
        out INT_ENABLE, al
        mov al, 0xFF
        out INT_ACK, al
        mov al, HW_INT_BASE
        out INT_BASE, al
        call install_vectors
        call init_sram

        call checks_arith
        call checks_shift
        call checks_muldiv
        call checks_decimal
        call checks_string
        call checks_flow
        call checks_interrupt
        call checks_misc
        call checks_undefined
        call line_sync_on
        call checks_cycles
        call line_sync_on
        call checks_hardware

        VALUE 0x0F01, word [ss:unexpected], 0, "no interrupt through an unset vector"
        call finish
idle:
        hlt
        jmp idle

; Every vector leads to unexpected_int, except those the checks use.
install_vectors:
        push es
        xor ax, ax
        mov es, ax
        xor di, di
        mov cx, 256
.fill:
        mov word [es:di], unexpected_int
        mov word [es:di + 2], ROM_SEG
        add di, 4
        loop .fill
        mov word [es:0x00 * 4], int_stub_00
        mov word [es:0x01 * 4], bare_iret
        mov word [es:0x03 * 4], int_stub_03
        mov word [es:0x04 * 4], int_stub_04
        mov word [es:0x05 * 4], int_stub_05
        mov word [es:0x40 * 4], int_stub_40
        mov word [es:0x41 * 4], bare_iret
        mov word [es:VEC_HW_VBLANK * 4], vblank_handler
        mov word [es:VEC_HW_LINE_MATCH * 4], line_match_handler
        mov word [es:VEC_HW_HTIMER * 4], line_timer_handler
        pop es
        ret

init_sram:
        push es
        mov ax, SRAM_SEG
        mov es, ax
        mov word [es:SRAM_MAGIC], 'CP'
        mov word [es:SRAM_MAGIC + 2], 'UT'
        mov word [es:SRAM_COUNT], 0
        mov word [es:SRAM_FAILS], 0
        mov word [es:SRAM_DONE], 0
        mov word [es:SRAM_DONE + 2], 0
        mov word [ss:rec_ptr], SRAM_RECORDS
        mov word [ss:unexpected], 0
        pop es
        ret

finish:
        push es
        mov ax, SRAM_SEG
        mov es, ax
        mov word [es:SRAM_DONE], 'DO'
        mov word [es:SRAM_DONE + 2], 'NE'
        pop es
        ret

; Writes the record of the current check. Keeps every register and DS/ES.
report:
        push ax
        push bx
        push di
        push es
        mov ax, SRAM_SEG
        mov es, ax
        mov di, [ss:rec_ptr]
        mov ax, [ss:c_id]
        mov [es:di], ax
        mov bl, 1
        mov ax, [ss:r_val]
        cmp ax, [ss:e_val]
        je .value_ok
        mov bl, 0
.value_ok:
        mov ax, [ss:r_flg]
        and ax, [ss:f_mask]
        cmp ax, [ss:e_flg]
        je .flags_ok
        mov bl, 0
.flags_ok:
        mov [es:di + 2], bl
        mov byte [es:di + 3], 0
        mov ax, [ss:r_val]
        mov [es:di + 4], ax
        mov ax, [ss:r_flg]
        mov [es:di + 6], ax
        mov ax, [ss:e_val]
        mov [es:di + 8], ax
        mov ax, [ss:e_flg]
        mov [es:di + 10], ax
        mov ax, [ss:f_mask]
        mov [es:di + 12], ax
        mov word [es:di + 14], 0
        add di, 16
        mov [ss:rec_ptr], di
        inc word [es:SRAM_COUNT]
        test bl, bl
        jnz .done
        inc word [es:SRAM_FAILS]
.done:
        pop es
        pop di
        pop bx
        pop ax
        ret

; ---------------------------------------------------------------------------
; Interrupt handlers. The stubs record the vector, the pushed IP, CS and
; flags and the flags inside the handler, then return with IRET.
%macro INT_STUB 1
int_stub_%1:
        mov word [ss:int_vec], 0x%1
        jmp int_common
%endmacro
        INT_STUB 00
        INT_STUB 03
        INT_STUB 04
        INT_STUB 05
        INT_STUB 40

; The single-step trap: recorded as the others, and TF cleared in the stacked
; flags so that the IRET ends the stepping.
int_stub_01:
        mov word [ss:int_vec], 0x01
        push bp
        mov bp, sp
        and word [ss:bp + 6], ~F_TF
        pop bp
        jmp int_common

int_common:
        pushf
        pop word [ss:int_inflags]
        push bp
        mov bp, sp
        push ax
        mov ax, [bp + 2]
        mov [ss:int_ip], ax
        mov ax, [bp + 4]
        mov [ss:int_cs], ax
        mov ax, [bp + 6]
        mov [ss:int_fl], ax
        inc word [ss:int_count]
        pop ax
        pop bp
        iret

bare_iret:
        iret

; The line sync's cause, should a check leave IF set across a line start.
line_timer_handler:
        push ax
        mov al, INT_HTIMER
        out INT_ACK, al
        pop ax
        iret

; Acknowledges the line match: PUSH 1 + MOV 1 + OUT 7 + POP 1 + IRET 10 =
; 20 cycles, counted by the timing of STI and POPF with a pending interrupt.
line_match_handler:
        push ax
        mov al, INT_LINE_MATCH
        out INT_ACK, al
        pop ax
        iret

unexpected_int:
        inc word [ss:unexpected]
        iret

vblank_handler:
        pushf
        pop word [ss:vb_inflags]
        push bp
        mov bp, sp
        push ax
        mov ax, [bp + 6]
        mov [ss:vb_flags], ax
        lea ax, [bp + 8]
        mov [ss:vb_sp], ax
        in al, LINE_CUR
        mov ah, 0
        mov [ss:vb_line], ax
        mov ax, [ss:vb_marker]
        mov [ss:vb_seen], ax
        mov ax, [bp + 2]
        mov [ss:vb_ip], ax
        inc word [ss:vb_count]
        mov al, INT_VBLANK
        out INT_ACK, al
        pop ax
        pop bp
        iret

; Clears the software interrupt record.
int_clear:
        mov word [ss:int_count], 0
        mov word [ss:int_vec], 0xFFFF
        mov word [ss:int_ip], 0
        mov word [ss:int_cs], 0
        mov word [ss:int_fl], 0
        mov word [ss:int_inflags], 0
        ret

line_sync_on:
        mov ax, 1
        out HTMR_RELOAD, ax
        mov al, LINE_TIMER_REPEATING
        out TMR_CTRL, al
        mov al, INT_HTIMER
        out INT_ENABLE, al
        ret

; ---------------------------------------------------------------------------
; Timing. measure finds the shortest delay d after the timed code that
; moves the final IN LINE_CUR onto the next line. The timed run starts right
; after a HLT (NEXT_LINE), at the first cycle of a line; the final IN reads
; its port at cycle TIMING_FIXED + c + d, so it reads the next line exactly
; when that is 256 or more: c = 256 - TIMING_FIXED - d. The delay is a run of NOPs entered by a
; jump: after the jump the queue fetches one word every two cycles and a NOP
; waits for the byte after it, so k NOPs entered at an even address take
; k + 1 cycles and at an odd one k + 2 (k of 2 or more). Two sleds, one
; ending at an even and one at an odd address, give every delay: an odd d
; from the first (k = d - 1 from an even address), an even d from the second
; (k = d - 2 from an odd address). Only NOPs run around the line boundary, so
; no instruction overruns it.
measure:
        mov word [ss:m_lo], DELAY_MIN
        mov word [ss:m_hi], DELAY_MAX
.search:
        mov ax, [ss:m_lo]
        cmp ax, [ss:m_hi]
        jae .found
        add ax, [ss:m_hi]
        shr ax, 1
        mov [ss:m_k], ax
        call trial
        mov ax, [ss:m_k]
        cmp byte [ss:m_changed], 0
        je .later
        mov [ss:m_hi], ax
        jmp .search
.later:
        inc ax
        mov [ss:m_lo], ax
        jmp .search
.found:
        mov ax, 256 - TIMING_FIXED
        sub ax, [ss:m_lo]
        mov [ss:r_val], ax
        mov word [ss:e_flg], 0
        mov word [ss:f_mask], 0
        call report
        ret

trial:
        mov ax, [ss:m_k]
        test ax, 1
        jz .even_delay
        mov bx, sled_even_end + 1
        jmp .target
.even_delay:
        mov bx, sled_odd_end + 2
.target:
        sub bx, ax
        mov [ss:sled_target], bx
        mov [ss:m_sp], sp
        call word [ss:m_setup]
        mov [ss:m_al], al
        NEXT_LINE                       ; the first cycle of a line
        in al, LINE_CUR
        mov [ss:t0], al                 ; the line before the trial's
        NEXT_LINE                       ; the first cycle of the trial's line
        out INT_ACK, al                 ; 7, AL = INT_HTIMER: the cause that ended
                                        ; the HLT does not stay pending
        mov [ss:t1], al                 ; 1
        mov al, [ss:m_al]               ; 1, the setup's AL back
        jmp word [ss:m_body]            ; 6; the timed code ends with jmp [sled_target]
        align 2
sled_even:
        times SLED_LEN nop
sled_even_end:
        in al, LINE_CUR
        jmp trial_end
        align 2
        nop
sled_odd:
        times SLED_LEN nop
sled_odd_end:
        in al, LINE_CUR
trial_end:
        mov sp, [ss:m_sp]
        cli
        cld
        mov bx, 0
        mov ds, bx
        mov bx, DST_SEG
        mov es, bx
        mov byte [ss:m_changed], 0
        mov ah, [ss:t0]
        inc ah
        cmp ah, 159
        jb .next_line_known
        xor ah, ah
.next_line_known:
        cmp al, ah
        je .same
        mov byte [ss:m_changed], 1
.same:
        ret

; ---------------------------------------------------------------------------
%include "cputest_arith.inc"
%include "cputest_shift.inc"
%include "cputest_muldiv.inc"
%include "cputest_decimal.inc"
%include "cputest_string.inc"
%include "cputest_flow.inc"
%include "cputest_interrupt.inc"
%include "cputest_misc.inc"
%include "cputest_undefined.inc"
%include "cputest_cycles.inc"
%include "cputest_hardware.inc"

; Read-only data for the checks (CS: overrides, XLAT, far pointers)
rom_string:     db "WXYZ"
rom_table:      db 0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87
rom_bcd:        db 0x01, 0x00

        WS_ROM_END start, SAVE_SRAM_32K, ORIENT_HORIZONTAL, 1
