// SPDX-License-Identifier: GPL-2.0-or-later
// The program as a 32-bit DPMI client, where a DPMI host owns the CPU in
// virtual 8086 mode (a DOS box of Windows, a host over a memory manager).
// (A 32-bit client only in what the host sees: its frames and offsets are
// 32-bit.) The host's switch keeps CS on the load segment (16-bit code,
// 64 KB);
// one descriptor of ours, a 4 GB data segment based at the load segment,
// then serves as DS, ES, FS, GS and SS, so the C++ code's offsets and
// pointers stay what they are in unreal mode. DOS and the video BIOS are
// reached through the host's real-mode interrupt call; the buffers they
// are given all lie in conventional memory, with their real-mode
// segments. The timer and keyboard handlers are the host's protected-mode
// vectors 08h and 09h, which it calls in either mode; INT 1Bh, 23h and 24h
// stay real-mode vectors, on the real-mode thunks of start.S.
#include "dos/registers.inc"
        .code16
        .text

// EnterDpmi: from V86 mode with DS = CS = SS = the load segment. Returns
// with carry set where there is no DPMI host for 32-bit clients; otherwise in protected mode
// with every data segment register on the 4 GB selector, or not at all
// (the host refused: one line, exit code 1; run-time error 203 where the
// host's data does not fit).
        .globl EnterDpmi
EnterDpmi:
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jnz     1f
        test    $1, %bl
        jnz     2f
1:      stc
        ret
2:      mov     %di, dpmi_switch
        mov     %es, dpmi_switch + 2
        test    %si, %si                // the host's own paragraphs
        jz      3f
        mov     %si, %bx
        mov     $0x48, %ah
        int     $0x21
        jc      no_memory
        mov     %ax, %es
3:      mov     $1, %ax                 // a 32-bit client
        lcall   *dpmi_switch
        jc      dpmi_refused
        // Protected mode: CS, DS and SS select the load segment, 64 KB.
        xor     %ax, %ax                // one descriptor
        mov     $1, %cx
        int     $0x31
        jc      dpmi_failed
        mov     %ax, %bx
        mov     $0x0007, %ax            // its base: the load segment's
        movw    g_dos_base + 2, %cx
        movw    g_dos_base, %dx
        int     $0x31
        jc      dpmi_failed
        mov     %cs, %cx                // read/write data at our privilege,
        and     $3, %cx                 // 4 KB granular, 16-bit (B = 0:
        shl     $5, %cl                 // stacks keep SP)
        or      $0x92, %cl
        mov     $0x80, %ch
        mov     $0x0009, %ax
        int     $0x31
        jc      dpmi_failed
        mov     $0x0008, %ax            // limit 4 GB
        mov     $0xFFFF, %cx
        mov     $0xFFFF, %dx
        int     $0x31
        jc      dpmi_failed
        movw    %bx, g_dos_data_selector
        movb    $1, g_dos_mode
        LOAD_SEGMENTS %bx
        mov     %bx, %ss
        // The processor's faults are the program's: a run-time error that
        // gives the vectors back, where the host would end its client with
        // the real-mode ones still ours.
        movl    $dpmi_faults, %esi
4:      movb    (%esi), %bl
        mov     %cs, %cx
        movl    $dpmi_fault, %edx
        mov     $0x0203, %ax
        int     $0x31
        incl    %esi
        cmpl    $dpmi_faults_end, %esi
        jb      4b
        clc
        ret

// A fault, called by the host on its stack with the 32-bit frame: the
// client goes on at dpmi_faulted on the main stack.
dpmi_fault:
        movl    $dpmi_faulted, %ss:12(%esp)     // EIP
        movl    $__stack_top, %ss:24(%esp)      // ESP
        pushl   %eax
        movzwl  %cs:g_dos_data_selector, %eax
        movl    %eax, %ss:32(%esp)              // SS
        popl    %eax
        lretl
dpmi_faulted:
        movw    %cs:g_dos_data_selector, %ax
        LOAD_SEGMENTS %ax
        calll   DosOnProcessorFault

dpmi_refused:                           // still in V86 mode
        mov     $message_dpmi_refused, %dx
        jmp     refuse
dpmi_failed:                            // in protected mode, on the host's
        movb    $1, g_dos_mode          // segments
        movw    %ds, g_dos_data_selector
        movl    $message_dpmi_refused, g_dos_registers + 12
        movl    g_dos_base, %eax        // DS for DOS: the load segment
        shrl    $4, %eax
        movw    %ax, g_dos_registers + 24
        movl    $0x0900, g_dos_registers + 0
        mov     $0x21, %al
        call    DpmiInterrupt
        mov     $0x4C01, %ax
        int     $0x21

// DpmiInterrupt: interrupt AL in real mode with the registers of
// g_dos_registers, which receive what it gives back (flags included). A
// DOS call that ends the program (AH = 4Ch) goes to the host, which
// ends its client first.
        .globl DpmiInterrupt
DpmiInterrupt:
        cmp     $0x21, %al
        jne     1f
        cmpb    $0x4C, g_dos_registers + 1
        jne     1f
        movw    g_dos_registers, %ax
        int     $0x21
1:      pushal
        push    %es
        push    %ds
        pop     %es
        movzbw  %al, %bx                // BL: the interrupt, BH: no reset
        movl    g_dos_registers + 0, %eax
        movl    %eax, rm_eax
        movl    g_dos_registers + 4, %eax
        movl    %eax, rm_ebx
        movl    g_dos_registers + 8, %eax
        movl    %eax, rm_ecx
        movl    g_dos_registers + 12, %eax
        movl    %eax, rm_edx
        movl    g_dos_registers + 16, %eax
        movl    %eax, rm_esi
        movl    g_dos_registers + 20, %eax
        movl    %eax, rm_edi
        movw    g_dos_registers + 24, %ax
        movw    %ax, rm_ds
        movw    g_dos_registers + 26, %ax
        movw    %ax, rm_es
        movl    $0, rm_ebp
        movl    $0, rm_fs               // and GS
        movl    $0, rm_sp               // and SS: the host's stack
        movw    $0x0202, rm_flags
        movl    $rm_edi, %edi           // ES = DS
        xor     %cx, %cx                // no words onto its stack
        mov     $0x0300, %ax
        int     $0x31
        jnc     2f
        orw     $1, rm_flags            // not called: as failed
2:      movl    rm_eax, %eax
        movl    %eax, g_dos_registers + 0
        movl    rm_ebx, %eax
        movl    %eax, g_dos_registers + 4
        movl    rm_ecx, %eax
        movl    %eax, g_dos_registers + 8
        movl    rm_edx, %eax
        movl    %eax, g_dos_registers + 12
        movl    rm_esi, %eax
        movl    %eax, g_dos_registers + 16
        movl    rm_edi, %eax
        movl    %eax, g_dos_registers + 20
        movw    rm_es, %ax
        movw    %ax, g_dos_registers + 26
        movw    rm_flags, %ax
        movw    %ax, g_dos_registers + 28
        pop     %es
        popal
        ret

// DpmiTakeIrqs, DpmiGiveBackIrqs: the host's protected-mode vectors 08h
// and 09h onto the thunks below, and back.
        .globl DpmiTakeIrqs
DpmiTakeIrqs:
        pushl   %ebx
        mov     $0x08, %bl
        mov     $dpmi_old_timer, %eax
        mov     $DpmiTimerThunk, %edx
        call    take_vector
        mov     $0x09, %bl
        mov     $dpmi_old_keyboard, %eax
        mov     $DpmiKeyboardThunk, %edx
        call    take_vector
        popl    %ebx
        retl
take_vector:                            // BL the vector, AX its store, EDX ours
        pushl   %esi
        pushl   %edx
        movzwl  %ax, %esi
        mov     $0x0204, %ax
        int     $0x31
        movl    %edx, (%esi)
        movw    %cx, 4(%esi)
        popl    %edx
        mov     %cs, %cx
        mov     $0x0205, %ax
        int     $0x31
        popl    %esi
        ret

        .globl DpmiGiveBackIrqs
DpmiGiveBackIrqs:
        pushl   %ebx
        mov     $0x08, %bl
        movl    dpmi_old_timer, %edx
        movw    dpmi_old_timer + 4, %cx
        mov     $0x0205, %ax
        int     $0x31
        mov     $0x09, %bl
        movl    dpmi_old_keyboard, %edx
        movw    dpmi_old_keyboard + 4, %cx
        mov     $0x0205, %ax
        int     $0x31
        popl    %ebx
        retl

// The protected-mode handlers, as start.S's real-mode ones but called
// with the host's 32-bit frame and going on to its 16:32 vectors.
.macro DPMI_IRQ_THUNK name, handler, old_vector
\name:
        SAVE_INTERRUPTED
        ENTER_IRQ_STACK dpmi_irq_saved_ss, dpmi_irq_saved_esp
        calll   \handler
        lss     dpmi_irq_saved_esp, %esp
        RESTORE_INTERRUPTED
        ljmpl   *%cs:\old_vector
.endm
        DPMI_IRQ_THUNK DpmiTimerThunk, DosOnTimerTick, dpmi_old_timer
        DPMI_IRQ_THUNK DpmiKeyboardThunk, DosOnKeyboard, dpmi_old_keyboard

        .section .data
// Division, bound, invalid opcode, no coprocessor, double fault, segment
// overrun, invalid TSS, segment not present, stack, general protection,
// page fault.
dpmi_faults:
        .byte   0x00, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E
dpmi_faults_end:
        .balign 4
dpmi_old_timer:
        .long   0
        .word   0
        .balign 4
dpmi_old_keyboard:
        .long   0
        .word   0
        .balign 4
dpmi_irq_saved_esp:
        .long   0
dpmi_irq_saved_ss:
        .word   0
        .balign 4
dpmi_switch:
        .long   0
// The host's real-mode call structure.
rm_edi: .long   0
rm_esi: .long   0
rm_ebp: .long   0
        .long   0
rm_ebx: .long   0
rm_edx: .long   0
rm_ecx: .long   0
rm_eax: .long   0
rm_flags:
        .word   0
rm_es:  .word   0
rm_ds:  .word   0
rm_fs:  .word   0
rm_gs:  .word   0
        .word   0, 0                    // IP, CS: unused for interrupts
rm_sp:  .word   0
rm_ss:  .word   0
message_dpmi_refused:
        .ascii  "VITREOUS could not start as a client of the DPMI host.\r\n$"

        .section .note.GNU-stack, "", @progbits
