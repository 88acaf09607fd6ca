// SPDX-License-Identifier: GPL-2.0-or-later
// The real PC's start-up and its bridges to DOS, the video BIOS and the
// interrupts. Everything the C++ code does with 32-bit offsets from one
// segment base rests on what is set up here:
//   CS, DS, ES, SS start at the program's base, the load segment; its code,
//   data, bss and stacks lie in the first 64 KB, the resources beyond.
//   DS, ES, FS, GS and SS have a 4 GB limit, so a pointer is a linear
//   address minus the base: display memory, text memory and DOS's memory
//   blocks are plain pointers.
// On plain DOS that is real mode with the limits raised ("unreal" mode).
// In virtual 8086 mode, where a memory manager or a DPMI host owns the
// CPU, the same code runs in protected mode with segments of the same
// base: as a DPMI client (dpmi.S) or under VCPI (vcpi.S).
// The C++ side calls these routines with 32-bit calls (calll/retl) and the
// i386 calling convention: EAX, ECX, EDX are the callee's to use.
#include "dos/registers.inc"
        .code16
        .section .start, "ax"
        .globl _start
_start:
        // DS = ES = PSP here. Nothing 32-bit before the CPU is known.
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %es, psp_segment
        // An 8086 keeps flag bits 12-15 set, a 286 in real mode clear.
        pushf
        pop     %ax
        mov     %ax, %cx
        xor     $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        push    %cx
        popf
        xor     %cx, %ax
        test    $0x7000, %ax
        jnz     1f
        mov     $message_no_386, %dx
        jmp     refuse
1:      // The resources were loaded right after the data; move them up past
        // the bss and the stacks, from the top down (the two may overlap),
        // 32 KB at a time: real-mode segments reach 64 KB. Until then the
        // stack is the header's, above the program's memory.
        mov     %cs, %ax
        movzwl  %ax, %ebx
        shll    $4, %ebx
        movl    %ebx, %ebp
        addl    $__image_bytes, %ebp    // the source's end
        addl    $__memory_end, %ebx     // the destination's
        movl    $__resources_size, %ecx
        std
2:      jecxz   3f
        movl    $0x8000, %edx
        cmpl    %edx, %ecx
        jae     4f
        movl    %ecx, %edx
4:      subl    %edx, %ecx
        subl    %edx, %ebp
        subl    %edx, %ebx
        movl    %ebp, %eax
        shrl    $4, %eax
        mov     %ax, %ds
        movl    %ebp, %esi
        andl    $15, %esi
        leal    -1(%esi,%edx), %esi
        movl    %ebx, %eax
        shrl    $4, %eax
        mov     %ax, %es
        movl    %ebx, %edi
        andl    $15, %edi
        leal    -1(%edi,%edx), %edi
        pushl   %ecx
        movl    %edx, %ecx
        addr32 rep movsb
        popl    %ecx
        jmp     2b
3:      cld
        mov     %cs, %ax
        mov     %ax, %ds
        // V86 mode under a memory manager or a DPMI host: the segment
        // limits cannot be ours, protected mode is entered through it.
        smsw    %ax
        and     $1, %al
        mov     %al, in_v86_mode
        // An FPU answers FNINIT with a clear status and its control word.
        // Without one (a 386, a 486SX) the program computes in integers
        // and executes no further x87 instruction.
        fninit
        movw    $0x5A5A, fpu_probe
        fnstsw  fpu_probe
        cmpw    $0, fpu_probe
        jne     3f
        fnstcw  fpu_probe
        andw    $0x103F, fpu_probe
        cmpw    $0x003F, fpu_probe
        jne     3f
        // Doubles rounded as doubles: precision control 53 bits, round to
        // nearest, every exception masked.
        fldcw   fpu_control
        // A 287 has no FSIN: it tells itself apart by calling the two
        // infinities equal (its projective closure), where a 387 does not.
        // It is left alone, as if it were not there.
        fld1
        fldz
        fdivrp                          // +inf
        fld     %st(0)
        fchs                            // -inf
        fcompp
        fnstsw  %ax
        fnclex                          // the division by zero's flag
        test    $0x4000, %ax            // C3: equal
        jnz     3f
        movb    $1, g_dos_has_coprocessor
3:
        cli
        mov     %cs, %ax
        mov     %ax, %es
        mov     %ax, %ss
        movl    $__startup_stack_top, %esp  // now free of the resources
        movzwl  %ax, %eax
        shll    $4, %eax
        movl    %eax, g_dos_base
        addl    $gdt, %eax
        movl    %eax, gdt_descriptor + 2
        mov     %cs, g_dos_data_selector
        sti
        cmpb    $0, in_v86_mode
        je      7f
        call    EnterProtectedMode      // or refuses
        jmp     8f
7:      calll   EnterUnreal
8:      cld
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorb    %al, %al
        addr32 rep stosb
        movl    $__stack_top, %esp
        calll   DosMain
        // DosMain ends the program itself; should it come back, end here.
        movw    $0x4C00, %ax
        int     $0x21

// From V86 mode: as a DPMI client where a host answers, else under VCPI,
// else nothing can work.
EnterProtectedMode:
        call    EnterDpmi
        jnc     1f
        call    EnterVcpi
        jnc     1f
        mov     $message_v86, %dx
        jmp     refuse
1:      ret

// DosCall21 and DosCall10 in protected mode, AL the interrupt.
ProtectedModeInterrupt:
        cmpb    $1, g_dos_mode
        jne     1f
        call    DpmiInterrupt
        retl
1:      call    VcpiInterrupt
        retl

        .globl refuse
refuse: // DX: a message in DS; exit code 1. Real or V86 mode.
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

// Too little DOS memory for the mode's own tables or host: run-time error
// 203, as when the show's memory runs out. Real or V86 mode.
        .globl no_memory
no_memory:
        mov     $message_no_memory, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C00 + 203, %ax
        int     $0x21

// void EnterUnreal(): gives DS, ES, FS, GS and SS their 4 GB limit again
// (a BIOS or a memory manager may have taken it), keeping their values.
        .globl EnterUnreal
EnterUnreal:
        cmpb    $0, %cs:g_dos_mode
        je      4f
        retl                            // protected mode: limits are ours
4:      pushfl
        cli
        PUSH_SEGMENTS
        mov     %ss, %dx
        lgdtl   %cs:gdt_descriptor
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        jmp     5f
5:      mov     $8, %cx
        LOAD_SEGMENTS %cx
        mov     %cx, %ss
        andb    $0xFE, %al
        movl    %eax, %cr0
        jmp     6f
6:      mov     %dx, %ss
        POP_SEGMENTS
        popfl
        retl

// void DosCall21(), void DosCall10(): the interrupt with the registers of
// g_dos_registers, which receive what it gives back (flags included).
// Only the main flow calls these.
.macro CALL_INTERRUPT name, number
        .globl \name
\name:
        cmpb    $0, %cs:g_dos_mode
        je      1f
        movb    $\number, %al
        jmp     ProtectedModeInterrupt
1:      pushal
        PUSH_SEGMENTS
        movl    %esp, %cs:saved_esp
        LOAD_DOS_REGISTERS
        int     $\number
        STORE_DOS_REGISTERS
        mov     %cs, %ax
        mov     %ax, %ss
        movl    %cs:saved_esp, %esp
        POP_SEGMENTS
        popal
        cld
        calll   EnterUnreal
        retl
.endm
        CALL_INTERRUPT DosCall21, 0x21
        CALL_INTERRUPT DosCall10, 0x10

// The hardware interrupts: each saves what it interrupts, takes its own
// segments and stack, calls its C++ handler and goes on to the handler it
// replaced, which sends the end of interrupt. Neither enables interrupts,
// so they never nest and share one stack. In real mode and as a DPMI
// client's protected-mode handlers alike: the data segment is
// g_dos_data_selector, CS is only read.
.macro IRQ_THUNK name, handler, old_vector
        .globl \name
\name:
        SAVE_INTERRUPTED
        ENTER_IRQ_STACK irq_saved_ss, irq_saved_esp
        calll   EnterUnreal
        calll   \handler
        movw    irq_saved_ss, %ss
        movl    irq_saved_esp, %esp
        RESTORE_INTERRUPTED
        ljmp    *%cs:\old_vector
.endm
        IRQ_THUNK DosTimerThunk, DosOnTimerTick, g_dos_old_timer
        IRQ_THUNK DosKeyboardThunk, DosOnKeyboard, g_dos_old_keyboard

// INT 1Bh (the BIOS's Ctrl+Break) and INT 23h (DOS's Ctrl+C): a break
// request, taken at the main flow's next safe point.
        .globl DosBreakThunk
DosBreakThunk:
        movb    $1, %cs:g_dos_break_requested
        iret

// INT 24h, a critical error: its code kept, the call failed, the user not
// asked to retry.
        .globl DosCriticalErrorThunk
DosCriticalErrorThunk:
        push    %ax
        mov     %di, %ax
        movb    %al, %cs:g_dos_critical_error
        pop     %ax
        mov     $3, %al
        iret

        .section .data
        .balign 8
gdt:    .quad   0
        // Data, base 0, limit 4 GB in pages, 16-bit (B = 0: stacks keep SP).
        .word   0xFFFF, 0x0000
        .byte   0x00, 0x92, 0x8F, 0x00
gdt_descriptor:
        .word   15
        .long   0
fpu_probe:
        .word   0
in_v86_mode:
        .byte   0
        .globl  g_dos_mode
g_dos_mode:
        .byte   0
        .balign 2
        .globl  g_dos_data_selector
g_dos_data_selector:
        .word   0
fpu_control:
        .word   0x027F
saved_esp:
        .long   0
irq_saved_esp:
        .long   0
irq_saved_ss:
        .word   0
        .globl  g_dos_base
g_dos_base:
        .long   0
        .globl  psp_segment
psp_segment:
        .word   0
        .globl  g_dos_has_coprocessor
g_dos_has_coprocessor:
        .byte   0
message_no_memory:
        .ascii  "Runtime error 203 at 0000:0000.\r\n$"
message_no_386:
        .ascii  "VITREOUS needs a 386 or better.\r\n$"
message_v86:
        .ascii  "VITREOUS needs plain DOS, a DPMI host or a VCPI memory manager (virtual 8086 mode).\r\n$"

        .section .note.GNU-stack, "", @progbits
