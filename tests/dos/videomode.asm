; VIDEOMOD.COM: ends with the BIOS's current video mode (0040:0049) as its exit status, so that
; a batch file can tell whether the text mode (3) is back.
org 0x100
    push ds
    mov ax, 0x40
    mov ds, ax
    mov al, [0x49]
    pop ds
    mov ah, 0x4C
    int 0x21
