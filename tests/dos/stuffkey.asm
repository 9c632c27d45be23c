; STUFFKEY.COM: puts the key k into the BIOS keyboard buffer, as if it had been typed, so that
; the next program finds a keystroke waiting when it starts.
org 0x100
    mov ah, 0x05      ; INT 16h, AH = 05h: store a keystroke
    mov cx, 0x256B    ; scan code 25h, character 'k'
    int 0x16
    mov ax, 0x4C00
    int 0x21
