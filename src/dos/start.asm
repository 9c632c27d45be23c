; TEXSPIN.EXE's start-up: from DOS's real mode into 32-bit flat protected mode and back.
;
; DOS loads the image at a paragraph (its "load segment") with CS = that paragraph. The code and
; data selectors are based at the image's linear address with 4 GB limits, so an offset into
; the image is a C++ pointer and the linker's addresses need no relocation; the whole image lies
; below 1 MB, so no A20 handling is needed. BIOS and DOS services are reached by dropping back to
; real mode (realModeInterrupt), and hardware interrupts that arrive in protected mode are
; reflected to their real-mode handlers, so the BIOS tick count and the keyboard keep working.
;
; The master PIC keeps its BIOS vectors 08h..0Fh, which are also the processor's exception
; vectors: a handler there asks the PIC's in-service register which it is, so a general
; protection fault is never taken for IRQ 5. Every exception goes back to text mode and tells
; its vector and address (dosException).
;
; Real-mode code and everything it touches lie in .text16 at the start of the image, within
; the first 64 KB.

bits 16

%define CODE32 0x08 ; base: the image, limit 4 GB, 32-bit
%define DATA32 0x10 ; base: the image, limit 4 GB
%define CODE16 0x18 ; base: the image, limit 64 KB, 16-bit (the way back to real mode)
%define DATA16 0x20 ; base: the image, limit 64 KB (real mode's segment limits)

%define IDT_ENTRIES 0x78 ; the exceptions, the master PIC at 08h..0Fh, the slave at 70h..77h
%define RM_STACK_SIZE 4096
%define PM_STACK_SIZE 32768
%define EXCEPTION_STACK_SIZE 8192

; RealModeRegisters (src/dos/real_mode.h): eax ebx ecx edx esi edi ebp (32-bit), ds es flags (16-bit)
%define R_EAX 0
%define R_EBX 4
%define R_ECX 8
%define R_EDX 12
%define R_ESI 16
%define R_EDI 20
%define R_EBP 24
%define R_DS 28
%define R_ES 30
%define R_FLAGS 32
%define REGS_SIZE 36

global start16
global realModeInterrupt
global dosImageBase
global dosPspSegment
global dosCommandTail
global dosBreakPressed
global rm_stack_bottom
global rm_stack_size
extern dosMain
extern dosException
extern __init_array_start
extern __init_array_end
extern __bss_start
extern __bss_end

section .text16 progbits alloc exec write align=16

; ---- Entry from DOS: DS = ES = the PSP, SS:SP the header's stack (rm_stack) ----
start16:
    mov ax, cs
    mov ds, ax
    mov [psp_segment], es

    ; An 8086 keeps FLAGS bits 12..15 set; a 286 in real mode keeps them clear.
    pushf
    pop ax
    mov cx, ax
    and ax, 0x0FFF
    push ax
    popf
    pushf
    pop ax
    and ax, 0xF000
    cmp ax, 0xF000
    je .no386
    mov ax, cx
    or ax, 0xF000
    push ax
    popf
    pushf
    pop ax
    push cx
    popf
    test ax, 0xF000
    jz .no386

    ; Under EMM386, QEMM, Windows or a DPMI host, DOS runs in virtual 8086 mode: a switch of our
    ; own is impossible there.
    smsw ax
    test al, 1
    jnz .v86

    ; A coprocessor answers FNINIT/FNSTSW with a zero status and a control word of 0x037F.
    fninit
    mov word [fpu_probe], 0x5A5A
    fnstsw [fpu_probe]
    cmp byte [fpu_probe], 0
    jne .nofpu
    fnstcw [fpu_probe]
    mov ax, [fpu_probe]
    and ax, 0x103F
    cmp ax, 0x003F
    jne .nofpu

    ; The image's linear address, into the descriptors and the tables' registers.
    xor eax, eax
    mov ax, cs
    mov [load_segment], ax
    mov [rm_entry_far + 2], ax
    shl eax, 4
    mov [dosImageBase], eax
    mov di, gdt + 8
    mov cx, 4
.base:
    mov [di + 2], ax
    mov ebx, eax
    shr ebx, 16
    mov [di + 4], bl
    mov [di + 7], bh
    add di, 8
    loop .base
    mov ebx, eax
    add ebx, gdt
    mov [pm_gdtr + 2], ebx
    mov ebx, eax
    add ebx, idt
    mov [pm_idtr + 2], ebx
    mov ebx, eax
    add ebx, rm_stack_bottom
    shr ebx, 4
    mov [rm_stack_segment], bx

    ; The command tail (PSP:80h, a length byte and up to 127 characters) into the image.
    push ds
    pop es
    mov di, dosCommandTail
    mov si, 0x80
    mov cx, 128
    push ds
    mov ds, [psp_segment]
    cld
    rep movsb
    pop ds

    ; Ctrl+C and Ctrl+Break only mark a key; a disk error fails the call instead of asking.
    ; DOS puts both vectors back when the program ends.
    mov ax, 0x2523
    mov dx, ctrl_break_handler
    int 0x21
    mov ax, 0x2524
    mov dx, critical_error_handler
    int 0x21

    call build_idt

    cli
    o32 lgdt [pm_gdtr]
    o32 lidt [pm_idtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword CODE32:pm_start

.no386:
    mov dx, msg_no386
    jmp short .refuse
.v86:
    mov dx, msg_v86
    jmp short .refuse
.nofpu:
    mov dx, msg_nofpu
.refuse:
    mov ah, 0x09
    int 0x21
    mov ax, 0x4C01
    int 0x21

; Fills the IDT: every vector up to 77h gets its stub, each stub 8 bytes long in stub_table.
build_idt:
    mov di, idt
    mov bx, stub_table
    xor cx, cx
.entry:
    mov [di], bx          ; offset 0..15 (the stubs lie in the first 64 KB)
    mov word [di + 2], CODE32
    mov word [di + 4], 0x8E00 ; present, ring 0, 32-bit interrupt gate
    mov word [di + 6], 0
    add di, 8
    add bx, 8
    inc cx
    cmp cx, IDT_ENTRIES
    jb .entry
    ret

ctrl_break_handler:
    mov byte [cs:dosBreakPressed], 1
    iret

critical_error_handler:
    mov al, 3 ; fail the call
    iret

; ---- The way down: from CODE16 to real mode, the call, and back up ----
pm16_down:
    mov ax, DATA16
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov eax, cr0
    and al, 0xFE
    mov cr0, eax
    jmp far [cs:rm_entry_far]
rm_entry:
    mov ax, cs
    mov ds, ax
    mov fs, ax
    mov gs, ax
    mov ss, [rm_stack_segment]
    mov sp, RM_STACK_SIZE
    lidt [rm_idtr]
    mov es, [rm_regs + R_ES]
    mov eax, [rm_regs + R_EAX]
    mov ebx, [rm_regs + R_EBX]
    mov ecx, [rm_regs + R_ECX]
    mov esi, [rm_regs + R_ESI]
    mov edi, [rm_regs + R_EDI]
    mov ebp, [rm_regs + R_EBP]
    push word [rm_regs + R_DS]
    mov edx, [rm_regs + R_EDX]
    pop ds
    sti
    db 0xCD ; int imm8
rm_vector:
    db 0
    cli
    mov [cs:rm_regs + R_EAX], eax
    mov [cs:rm_regs + R_EBX], ebx
    mov [cs:rm_regs + R_ECX], ecx
    mov [cs:rm_regs + R_EDX], edx
    mov [cs:rm_regs + R_ESI], esi
    mov [cs:rm_regs + R_EDI], edi
    mov [cs:rm_regs + R_EBP], ebp
    mov [cs:rm_regs + R_DS], ds
    mov [cs:rm_regs + R_ES], es
    pushf
    pop word [cs:rm_regs + R_FLAGS]
    mov ax, cs
    mov ds, ax
    o32 lidt [pm_idtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword CODE32:pm_up

; ---- Data of real mode and of the switches ----
align 4
dosImageBase:      dd 0
saved_esp:         dd 0
saved_regs:        dd 0
rm_regs:           times REGS_SIZE db 0
rm_entry_far:      dw rm_entry, 0
load_segment:      dw 0
psp_segment:
dosPspSegment:     dw 0
rm_stack_segment:  dw 0
fpu_probe:         dw 0
dosBreakPressed:   db 0
align 4
dosCommandTail:    times 128 db 0

align 8
gdt:
    dq 0
    dw 0xFFFF, 0, 0x9A00, 0x00CF ; CODE32
    dw 0xFFFF, 0, 0x9200, 0x00CF ; DATA32
    dw 0xFFFF, 0, 0x9A00, 0x0000 ; CODE16
    dw 0xFFFF, 0, 0x9200, 0x0000 ; DATA16
gdt_end:
pm_gdtr:
    dw gdt_end - gdt - 1
    dd 0
pm_idtr:
    dw IDT_ENTRIES * 8 - 1
    dd 0
rm_idtr:
    dw 0x3FF
    dd 0

msg_no386:  db "texspin: needs a 386 or later processor", 13, 10, "$"
msg_v86:    db "texspin: the processor runs DOS in virtual 8086 mode (EMM386, QEMM, Windows or "
            db "another DPMI host): boot DOS without them and start texspin again", 13, 10, "$"
msg_nofpu:  db "texspin: needs a maths coprocessor (a 486DX, Pentium, or a 387 or 487 beside "
            db "the processor)", 13, 10, "$"

; ---- Interrupt stubs, 8 bytes each, vector n at stub_table + 8n ----

bits 32
align 8
stub_table:
%assign v 0
%rep IDT_ENTRIES
    push byte v              ; 2 bytes
    jmp near interrupt_entry ; 5 bytes
    nop
%assign v v + 1
%endrep

align 8
idt: times IDT_ENTRIES * 8 db 0

section .text

; ---- Protected mode from here on ----
pm_start:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, pm_stack_top
    cld
    mov edi, __bss_start
    mov ecx, __bss_end
    sub ecx, edi
    shr ecx, 2
    xor eax, eax
    rep stosd
    ; Doubles with 53-bit significands, every exception masked, rounding to nearest.
    fninit
    fldcw [x87_control]
    mov ebx, __init_array_start
.ctor:
    cmp ebx, __init_array_end
    jae .ctors_done
    call [ebx]
    add ebx, 4
    jmp .ctor
.ctors_done:
    sti
    push dosCommandTail
    call dosMain
    ; The exit status in AL.
    mov ah, 0x4C
    mov [exit_regs + R_EAX], eax
    mov ax, [load_segment]
    mov [exit_regs + R_DS], ax
    mov [exit_regs + R_ES], ax
    push exit_regs
    push dword 0x21
    call realModeInterrupt
.never:
    hlt
    jmp .never

; void realModeInterrupt(uint32_t vector, RealModeRegisters* regs): the real-mode interrupt with
; the registers of regs, which then hold what it left. Never re-entered: protected mode runs it
; with interrupts off, and real mode takes its own interrupts.
realModeInterrupt:
    push ebp
    push ebx
    push esi
    push edi
    pushfd
    cli
    mov eax, [esp + 24]
    mov [rm_vector], al
    mov esi, [esp + 28]
    mov [saved_regs], esi
    mov edi, rm_regs
    mov ecx, REGS_SIZE
    cld
    rep movsb
    mov [saved_esp], esp
    jmp CODE16:pm16_down
pm_up:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, [saved_esp]
    mov esi, rm_regs
    mov edi, [saved_regs]
    mov ecx, REGS_SIZE
    cld
    rep movsb
    popfd
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret

; Every vector arrives here with its number pushed. Vectors 08h..0Fh are the master PIC's IRQs
; when its in-service register says so; 70h..77h are always the slave's. The rest are exceptions.
interrupt_entry:
    push eax
    mov eax, [esp + 4]
    cmp eax, 0x70
    jae .irq
    cmp eax, 0x08
    jb .exception
    cmp eax, 0x0F
    ja .exception
    push ecx
    mov cl, al
    sub cl, 8
    mov al, 0x0B ; OCW3: read the in-service register
    out 0x20, al
    in al, 0x20
    shr al, cl
    pop ecx
    test al, 1
    jnz .irq_restore
    mov eax, [esp + 4]
    cmp eax, 0x0F ; 0Fh is reserved to the processor: a spurious IRQ 7, nothing to do
    je .ignore
    jmp .exception
.irq_restore:
    mov eax, [esp + 4]
.irq:
    pushad
    push ds
    push es
    push fs
    push gs
    cld
    mov bx, DATA32
    mov ds, bx
    mov es, bx
    sub esp, REGS_SIZE
    mov bx, [load_segment]
    mov [esp + R_DS], bx
    mov [esp + R_ES], bx
    push esp
    push eax
    call realModeInterrupt
    add esp, 8 + REGS_SIZE
    pop gs
    pop fs
    pop es
    pop ds
    popad
.ignore:
    pop eax
    add esp, 4
    iretd

.exception:
    ; The frame: vector, then (for 08h and 0Ah..0Eh, 11h) an error code, then EIP, CS, EFLAGS.
    cli
    mov ebx, eax
    xor ecx, ecx
    mov edx, [esp + 8]
    cmp eax, 0x08
    je .coded
    cmp eax, 0x11
    je .coded
    cmp eax, 0x0A
    jb .report
    cmp eax, 0x0E
    ja .report
.coded:
    mov ecx, [esp + 8]
    mov edx, [esp + 12]
.report:
    mov ax, DATA32
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov esp, exception_stack_top
    cld
    push ecx
    push edx
    push ebx
    call dosException
.halt:
    hlt
    jmp .halt

section .data
align 4
x87_control: dw 0x027F
align 4
exit_regs: times REGS_SIZE db 0

section .bss
alignb 16
rm_stack_bottom: resb RM_STACK_SIZE
rm_stack_size equ RM_STACK_SIZE
alignb 16
pm_stack: resb PM_STACK_SIZE
pm_stack_top:
alignb 16
exception_stack: resb EXCEPTION_STACK_SIZE
exception_stack_top:
