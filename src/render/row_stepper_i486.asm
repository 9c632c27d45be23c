; The stepping loop of a row whose values all stay within 30 bits, for the i486 (32-bit code,
; cdecl; render/row_stepper.h describes the record and the arithmetic).
;
; With nothing wrapping, a counter's test "product beyond num" is the sign of their
; difference, so a counter keeps only that difference and its slope (the product's slope less
; num's), and the row's stop is known beforehand as a pixel count. A pixel is then seven
; instructions when no counter steps (denom and the two differences updated, two sign tests,
; the texel copied), and the loop's test comes once every two pixels. The hot values live in
; registers:
;   eax u's difference     ecx v's difference    edx denom
;   esi the texel          edi the pixel         ebp denom's perX
;   bl, bh the steps u and v have left before the texture's border (at most 127), where
;          a counter may come to the border
; and the two slopes and the row's end on the stack.

bits 32
section .text

; Record fields (SteppedRow).
%define R_PIXEL  0
%define R_COUNT  4
%define R_TEXEL  8
%define R_DENOM  12
%define R_PERX   16
%define R_UDIFF  20
%define R_USLOPE 24
%define R_UROOM  28
%define R_VDIFF  32
%define R_VSLOPE 36
%define R_VROOM  40

; Stack locals, below the four saved registers.
%define L_USLOPE esp
%define L_VSLOPE esp + 4
%define L_END    esp + 8
%define LOCALS   12

; The counter modes.
%define DOWN 0                  ; steps down; never due at 0, as num stays positive to the stop
%define UP 1                    ; steps up, and may come to the border with a step due
%define UP_FREE 2               ; steps up, and never has a step due at the border

; STEP diff, slope, room, texel move, mode: the counter's steps after its difference moved.
; Up steps while the difference is negative (product short of num), moving product by +denom;
; down while it is positive, moving product by -denom. A counter at the border stays there.
%macro STEP 5
%if %5 == DOWN
    jle %%done
%%step:
    sub esi, %4
    sub dword [%2], ebp
    sub %1, edx
    jg %%step
%elif %5 == UP
    jns %%done
%%step:
    dec %3
    js %%border
    add esi, %4
    add dword [%2], ebp
    add %1, edx
    js %%step
%else
    jns %%done
%%step:
    add esi, %4
    add dword [%2], ebp
    add %1, edx
    js %%step
%endif
%%done:
%if %5 == UP
section .text.border            ; out of the way of the straight path
%%border:
    inc %3                      ; back to 0: no room, and the counter stays
    jmp %%done
section .text
%endif
%endmacro

; PIXEL u's mode, v's mode: one pixel.
%macro PIXEL 2
    sub edx, ebp
    sub eax, [L_USLOPE]
    STEP eax, L_USLOPE, bl, 1, %1
    sub ecx, [L_VSLOPE]
    STEP ecx, L_VSLOPE, bh, 128, %2
    movsb                       ; the texel into the pixel, and on to the next pixel
    dec esi
%endmacro

; ROW name, u's mode, v's mode
%macro ROW 3
global %1
%1:
    push ebp
    push ebx
    push esi
    push edi
    mov eax, [esp + 20]         ; the record
    sub esp, LOCALS
    mov edx, [eax + R_USLOPE]
    mov [L_USLOPE], edx
    mov edx, [eax + R_VSLOPE]
    mov [L_VSLOPE], edx
    mov edi, [eax + R_PIXEL]
    mov edx, [eax + R_COUNT]
    test dl, 1                  ; the count's parity, kept through the loads below
    lea edx, [edx + edi]
    mov [L_END], edx            ; one past the last pixel
    mov bl, [eax + R_UROOM]
    mov bh, [eax + R_VROOM]
    mov esi, [eax + R_TEXEL]
    mov edx, [eax + R_DENOM]
    mov ebp, [eax + R_PERX]
    mov ecx, [eax + R_VDIFF]
    mov eax, [eax + R_UDIFF]
    jnz %%second                ; two pixels a turn: an odd count starts with the second
%%pixel:
    PIXEL %2, %3
%%second:
    PIXEL %2, %3
    cmp edi, [L_END]
    jb %%pixel
    add esp, LOCALS
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
%endmacro

ROW texspinStepRowDownDown, DOWN, DOWN
ROW texspinStepRowDownUp, DOWN, UP
ROW texspinStepRowDownUpFree, DOWN, UP_FREE
ROW texspinStepRowUpDown, UP, DOWN
ROW texspinStepRowUpUp, UP, UP
ROW texspinStepRowUpUpFree, UP, UP_FREE
ROW texspinStepRowUpFreeDown, UP_FREE, DOWN
ROW texspinStepRowUpFreeUp, UP_FREE, UP
ROW texspinStepRowUpFreeUpFree, UP_FREE, UP_FREE

section .note.GNU-stack noalloc noexec nowrite progbits
