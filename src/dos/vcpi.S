// SPDX-License-Identifier: GPL-2.0-or-later
        .code16
        .text
        .globl EnterVcpi
EnterVcpi:
        stc
        ret
        .globl VcpiTimerThunk
VcpiTimerThunk:
        .globl VcpiKeyboardThunk
VcpiKeyboardThunk:
        iret
        .globl VcpiInterrupt
VcpiInterrupt:
        ret
        .section .note.GNU-stack, "", @progbits
