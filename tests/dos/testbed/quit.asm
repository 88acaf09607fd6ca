; SPDX-License-Identifier: GPL-2.0-or-later
; QUIT.COM: ends the PC emulator it runs in, for the test bed's AUTOEXEC.BAT:
; QEMU through its isa-debug-exit device at port F4h (status 1), Bochs
; through its shutdown port 8900h. Elsewhere it writes to two unused ports
; and returns to DOS.
        org  100h
        xor  al, al
        out  0F4h, al
        mov  dx, 8900h
        mov  si, shutdown
        mov  cx, shutdown_end - shutdown
.next:  lodsb
        out  dx, al
        loop .next
        mov  ax, 4C00h
        int  21h
shutdown:
        db   'Shutdown'
shutdown_end:
