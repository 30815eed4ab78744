; KESTREL - the demo cartridge of Kest.
;
; A small WonderSwan Color game: a kestrel flies over a scrolling landscape,
; catches gems and dodges bats and fireballs. Title screen, attract mode
; (the game plays itself when nobody presses START), pause, a high score
; kept in the cartridge SRAM, music with a wave-table change, effects on the
; sweep and noise channels and a voice sample through the sound DMA.
;
; The program starts at the reset vector with nothing set up: no boot ROM
; has run, so it sets segments, stack, interrupt vectors, display mode,
; palettes, tiles and maps itself, and turns the LCD on.

%define ROM_BANKS 8                 ; 512 KiB, the smallest image size
%include "ws.inc"
%include "memory.inc"

        WS_ROM_BEGIN

start:
        cli
        cld
        xor ax, ax
        mov ds, ax
        mov es, ax
        mov ss, ax
        mov sp, STACK_TOP

        xor al, al
        out DISPLAY_CTRL, al        ; nothing shown while we set up
        out INT_ENABLE, al
        out SND_CTRL, al
        mov al, 0xFF
        out INT_ACK, al

        ; Colour mode first: RAM above 0x4000 only exists in it.
        mov al, DISP_MODE_4BPP_PACKED
        out DISP_MODE, al
        xor al, al
        out BANK_SRAM, al

        ; Clear variables, maps, sprite table and wave RAM (the stack is
        ; still empty), then the palette RAM: everything black at first.
        xor ax, ax
        mov di, 0x0040
        mov cx, (WAVE_RAM + 0x40 - 0x0040) / 2
        rep stosw
        mov di, PALETTE_RAM
        mov cx, 256
        rep stosw
        ; The console starts the cartridge with its LCD off; on now, it
        ; shows the black palette until the title fades in.
        WS_LCD_ON

        call install_vectors
        call video_init
        call sound_init
        call load_hiscore

        mov word [rng], 0x7A3C
        call enter_title

        mov al, INT_VECTOR_BASE
        out INT_BASE, al
        mov al, 0xFF
        out INT_ACK, al
        mov al, INT_VBLANK | INT_LINE_MATCH
        out INT_ENABLE, al
        sti

main_loop:
        call wait_frame
        ; The status bar first: its lines are the first of the picture, and
        ; the rest of the frame's work runs on into the next one.
        cmp byte [mode], MODE_TITLE
        je .no_bar
        call draw_bar
.no_bar:
        call read_keys
        call fade_tick
        call sound_tick
        mov al, [mode]
        cmp al, MODE_TITLE
        jne .not_title
        call title_frame
        jmp main_loop
.not_title:
        cmp al, MODE_GAME
        jne .over
        call game_frame
        jmp main_loop
.over:
        call over_frame
        jmp main_loop

; Sleeps until the vertical-blank handler has marked a new frame. The
; check and the HLT are made with interrupts off up to the HLT itself (STI
; takes effect after the next instruction), so a blank that comes between
; them cannot be slept through.
wait_frame:
        cli
        cmp byte [frame_ready], 0
        jne .ready
        sti
        hlt
        jmp wait_frame
.ready:
        mov byte [frame_ready], 0
        sti
        ret

; keys = X pad in bits 0-3, buttons (START, A, B) in bits 5-7.
read_keys:
        mov al, KEYPAD_SCAN_X
        out KEYPAD, al
        nop
        nop
        in al, KEYPAD
        and al, 0x0F
        mov ah, al
        mov al, KEYPAD_SCAN_BUTTONS
        out KEYPAD, al
        nop
        nop
        in al, KEYPAD
        and al, 0x0E
        shl al, 4
        or al, ah
        mov ah, [keys]
        mov [keys], al
        not ah
        and ah, al
        mov [keys_new], ah
        ret

; 16-bit xorshift; returns the new value in AX.
random:
        mov ax, [rng]
        mov dx, ax
        shl dx, 7
        xor ax, dx
        mov dx, ax
        shr dx, 9
        xor ax, dx
        mov dx, ax
        shl dx, 8
        xor ax, dx
        mov [rng], ax
        ret

%include "interrupts.inc"
%include "video.inc"
%include "text.inc"
%include "sound.inc"
%include "objects.inc"
%include "player.inc"
%include "modes.inc"
%include "save.inc"

; 12 * sin(2 pi i / 64): the swing of the bats.
sine_table:
        db 0,1,2,3,5,6,7,8,8,9,10,11,11,11,12,12,12,12,12,11,11,11,10,9,8,8,7,6,5,3,2,1
        db 0,-1,-2,-3,-5,-6,-7,-8,-8,-9,-10,-11,-11,-11,-12,-12,-12,-12,-12,-11,-11,-11,-10,-9,-8,-8,-7,-6,-5,-3,-2,-1

%include "art.inc"

        WS_ROM_END start, SAVE_SRAM_32K, ORIENT_HORIZONTAL, 1
