// SPDX-License-Identifier: GPL-2.0-or-later
// The program in protected mode of its own under a VCPI memory manager
// (EMM386, Jemm, QEMM) without a DPMI host. The manager keeps DOS in
// virtual 8086 mode; INT 67h DE0Ch switches from there into our protected
// mode (our GDT, IDT, TSS and page directory, whose first page table the
// manager fills with its mapping of the first megabyte) and back.
// Protected mode runs at ring 0 with a 16-bit code segment and a 4 GB data
// segment both based at the load segment, so the C++ code's offsets and
// pointers are those of unreal mode; the conventional memory it uses is
// mapped as in V86 mode.
//   Every DOS and BIOS call goes back to V86 mode and runs there, on the
// main stack below where it was (to_v86, v86_back).
//   Every hardware interrupt is the real-mode handler's: one that comes in
// protected mode is handed to its real-mode vector in V86 mode
// (vcpi_reflect). The timer's and the keyboard's real-mode vectors lead
// to VcpiTimerThunk and VcpiKeyboardThunk, which switch into protected
// mode for the C++ handler, on the interrupts' stack, and back.
//   The program ends from V86 mode (DOS's 4Ch goes there as every DOS
// call does): the manager's own tables were never changed, and DOS frees
// the block that held ours.
#include "dos/registers.inc"
        .code16
        .text

        .set    CODE, 0x08
        .set    DATA, 0x10
        .set    TSS, 0x18
        .set    FLAT, 0x20              // base 0, 32-bit: the manager's entry
                                        // addresses DS and SS as linear
        .set    SERVER, 0x28            // and the two after it: the manager's
        .set    TABLE_PARAGRAPHS, 0x400 // page directory, page table, IDT,
                                        // and room to align them
        .set    V86_FLAGS, 0x23002      // VM, IOPL 3
        .set    IF, 0x200

// Into V86 mode: the manager's entry with the frame of V86 mode's
// registers on a flat stack: CS, DS, ES, FS, GS = EAX, SS:ESP = ESI:EDI,
// EFLAGS = ECX, EIP = EDX. Interrupts off.
.macro TO_V86_MODE
        movl    %esp, %ebx
        addl    g_dos_base, %ebx
        mov     $FLAT, %bp
        mov     %bp, %ss
        movl    %ebx, %esp
        pushl   %eax                    // GS
        pushl   %eax                    // FS
        pushl   %eax                    // DS
        pushl   %eax                    // ES
        pushl   %esi                    // SS
        pushl   %edi                    // ESP
        pushl   %ecx                    // EFLAGS
        pushl   %eax                    // CS
        pushl   %edx                    // EIP
        mov     %bp, %ds
        mov     %bp, %es
        mov     $0xDE0C, %ax
        lcalll  *%cs:vcpi_server
.endm

// Where protected mode is entered: no stack yet, the segments undefined.
.macro PM_SEGMENTS
        mov     $DATA, %ax
        LOAD_SEGMENTS %ax
        mov     %ax, %ss
.endm

// The manager's function AX = FUNCTION through INT 67h; where it answers
// with an error (AH not 0), the program ends at vcpi_failed.
.macro VCPI_OR_FAIL function
        mov     $\function, %ax
        int     $0x67
        test    %ah, %ah
        jnz     vcpi_failed
.endm

// EnterVcpi: from V86 mode with DS = ES = CS = SS = the load segment.
// Returns with carry set where there is no VCPI; otherwise in protected
// mode with every data segment register on DATA, or not at all (one
// line and exit code 1, or run-time error 203 for too little memory).
        .globl EnterVcpi
EnterVcpi:
        xor     %ax, %ax                // no INT 67h handler at all
        mov     %ax, %fs
        cmpl    $0, %fs:0x67 * 4
        je      1f
        mov     $0xDE00, %ax
        int     $0x67
        test    %ah, %ah
        jz      2f
1:      stc
        ret
2:      mov     $0x48, %ah              // memory for the tables
        mov     $TABLE_PARAGRAPHS, %bx
        int     $0x21
        jc      no_memory
        movzwl  %ax, %eax               // the page directory: 4 KB aligned
        addl    $0xFF, %eax
        andl    $0xFF00, %eax
        movw    %ax, vcpi_tables
        mov     %ax, %es
        xorl    %edi, %edi              // all three clear
        movl    $(3 * 4096) / 4, %ecx
        xorl    %eax, %eax
        addr32 rep stosl
        // The manager's page table entries for the first megabyte, and its
        // three descriptors.
        mov     %es, %ax
        add     $0x100, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $vcpi_gdt + SERVER, %si
        VCPI_OR_FAIL 0xDE01
        movl    %ebx, vcpi_server
        movw    vcpi_tables, %ax
        // CR3 and the page directory's first entry: physical addresses.
        mov     %ax, %cx
        shr     $8, %cx
        VCPI_OR_FAIL 0xDE06
        andl    $0xFFFFF000, %edx
        movl    %edx, vcpi_switch
        movw    vcpi_tables, %cx
        shr     $8, %cx
        inc     %cx
        VCPI_OR_FAIL 0xDE06
        andl    $0xFFFFF000, %edx
        orb     $7, %dl                 // present, writable, user
        movw    vcpi_tables, %ax
        mov     %ax, %es
        movl    %edx, %es:0
        // The IDT: every vector a fault but the 16 hardware interrupts,
        // wherever the manager put the interrupt controllers.
        VCPI_OR_FAIL 0xDE0A
        movw    vcpi_tables, %ax
        add     $0x200, %ax
        mov     %ax, %es
        movzwl  %ax, %eax
        shll    $4, %eax
        movl    %eax, vcpi_idtr + 2
        push    %cx
        xorl    %edi, %edi
        mov     $256, %cx
3:      movl    $(CODE << 16) + vcpi_fault, %es:(%edi)
        movl    $0x8600, %es:4(%edi)    // present 16-bit interrupt gate
        addl    $8, %edi
        loop    3b
        pop     %cx                     // BX: IRQ 0's vector, CX: IRQ 8's
        xorl    %esi, %esi
4:      movzbl  %bl, %edi
        cmp     $8, %si
        jb      5f
        movzbl  %cl, %edi
        subl    $8, %edi
5:      addl    %esi, %edi
        shll    $3, %edi
        leal    (%esi,%esi,4), %eax     // 5 bytes a stub
        addl    $vcpi_irq_stubs, %eax
        movw    %ax, %es:(%edi)
        incl    %esi
        cmp     $16, %si
        jb      4b
        // The bases: our segments' the load segment's, the tables' linear.
        movl    g_dos_base, %eax
        movl    $vcpi_gdt + CODE, %ebx
        call    set_base
        movl    $vcpi_gdt + DATA, %ebx
        call    set_base
        addl    $vcpi_tss, %eax
        movl    $vcpi_gdt + TSS, %ebx
        call    set_base
        movl    g_dos_base, %eax
        addl    $vcpi_gdt, %eax
        movl    %eax, vcpi_gdtr + 2
        movl    g_dos_base, %eax
        addl    $vcpi_gdtr, %eax
        movl    %eax, vcpi_switch + 4
        movl    g_dos_base, %eax
        addl    $vcpi_idtr, %eax
        movl    %eax, vcpi_switch + 8
        movl    g_dos_base, %eax
        addl    $vcpi_switch, %eax
        movl    %eax, vcpi_switch_linear
        mov     %cs, %ax
        mov     %ax, %es
        movzwl  %ax, %eax
        movl    %eax, v86_segment
        cli
        movl    %esp, pm_saved_esp
        movl    $pm_first, vcpi_switch_eip
        jmp     to_protected
pm_first:
        PM_SEGMENTS
        movl    pm_saved_esp, %esp
        movb    $2, g_dos_mode
        movw    $DATA, g_dos_data_selector
        sti
        clc
        ret

vcpi_failed:                            // in V86 mode
        mov     $message_vcpi_failed, %dx
        jmp     refuse

// set_base: the base EAX into the descriptor at DS:BX.
set_base:
        pushl   %eax
        movw    %ax, 2(%ebx)
        shrl    $16, %eax
        movb    %al, 4(%ebx)
        movb    %ah, 7(%ebx)
        popl    %eax
        ret

// to_protected: from V86 mode, DS the load segment, interrupts off:
// into protected mode at vcpi_switch_eip with DS, ES, FS, GS and SS on
// DATA. The stack is to be set there.
to_protected:
        andb    $0xFD, vcpi_gdt + TSS + 5      // not busy: it is loaded again
        movl    vcpi_switch_linear, %esi
        mov     $0xDE0C, %ax
        int     $0x67
        jmp     vcpi_failed             // still in V86 mode

// to_v86: from protected mode with interrupts off: runs the V86 code at
// EDX with the flags ECX (interrupts as they say), on the stack below the
// caller's, until it comes back through v86_back; then returns.
to_v86:
        movl    %esp, pm_saved_esp
        movl    v86_segment, %eax
        movl    %eax, %esi
        movl    %esp, %edi
        TO_V86_MODE

v86_back:                               // V86 mode, interrupts off
        mov     %cs, %ax
        mov     %ax, %ds
        movl    $pm_back, vcpi_switch_eip
        jmp     to_protected
pm_back:
        PM_SEGMENTS
        movl    pm_saved_esp, %esp
        ret

// VcpiInterrupt: interrupt AL in V86 mode with the registers of
// g_dos_registers, which receive what it gives back (flags included).
        .globl VcpiInterrupt
VcpiInterrupt:
        pushal
        pushfl
        cli
        movzbl  %al, %eax
        call    real_mode_vector
        movl    $v86_call, %edx
        movl    $V86_FLAGS + IF, %ecx
        call    to_v86
        popfl
        popal
        ret

// real_mode_vector: the real-mode vector EAX (segment:offset) into
// v86_target. Interrupts off.
real_mode_vector:
        shll    $2, %eax
        subl    g_dos_base, %eax        // linear 4 * EAX
        movl    (%eax), %eax
        movl    %eax, v86_target
        ret

v86_call:                               // V86 mode
        LOAD_DOS_REGISTERS
        pushf                           // as INT does
        cli
        lcall   *%cs:v86_target
        STORE_DOS_REGISTERS
        cli
        jmp     v86_back

// The hardware interrupts in protected mode: IRQ n pushes n and goes on
// to vcpi_reflect (5 bytes a stub: the IDT's offsets count on it).
vcpi_irq_stubs:
        .irp    irq, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15
        .byte   0x6A, \irq              // push imm8
        .byte   0xE9                    // jmp rel16
        .word   vcpi_reflect - (. + 2)
        .endr

// An interrupt of the first controller on a vector the processor also
// uses for its exceptions is told apart by its in-service bit: without it
// the vector was a fault (or IRQ 7's spurious interrupt, which needs
// nothing).
vcpi_reflect:
        pushal
        PUSH_SEGMENTS
        mov     $DATA, %ax
        mov     %ax, %ds
        mov     %ax, %es
        movzwl  40(%esp), %ebx          // the IRQ
        movl    $0x70 - 8, %eax
        cmp     $8, %bx
        jae     2f
        mov     $0x0B, %al              // read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        mov     %al, %dl
        mov     $0x0A, %al              // and the request register again
        outb    %al, $0x20
        bt      %bx, %dx
        jc      1f
        cmp     $7, %bx
        je      3f
        jmp     vcpi_fault
1:      movl    $0x08, %eax
2:      addl    %ebx, %eax
        call    real_mode_vector
        movl    $v86_reflect, %edx
        movl    $V86_FLAGS, %ecx
        call    to_v86
3:      POP_SEGMENTS
        popal
        add     $2, %sp
        iret

v86_reflect:                            // V86 mode, interrupts off
        pushf
        lcall   *%cs:v86_target
        cli
        jmp     v86_back

// A processor exception: the program ends with run-time error 216.
vcpi_fault:
        PM_SEGMENTS
        movl    $__stack_top, %esp
        calll   DosOnProcessorFault

// The real-mode vectors of the timer and the keyboard (V86 mode,
// interrupts off): the C++ handler in protected mode on the interrupts'
// stack, then the handler replaced.
.macro V86_IRQ_THUNK name, handler, old_vector
        .globl \name
\name:
        SAVE_INTERRUPTED
        mov     %cs, %ax
        mov     %ax, %ds
        movw    %ss, v86_irq_ss
        movl    %esp, v86_irq_esp
        movl    $\handler, pm_irq_handler
        movl    $1f, v86_irq_resume
        movl    $pm_irq, vcpi_switch_eip
        jmp     to_protected
1:      RESTORE_INTERRUPTED
        ljmp    *%cs:\old_vector
.endm
        V86_IRQ_THUNK VcpiTimerThunk, DosOnTimerTick, g_dos_old_timer
        V86_IRQ_THUNK VcpiKeyboardThunk, DosOnKeyboard, g_dos_old_keyboard

pm_irq:
        PM_SEGMENTS
        movl    $__irq_stack_top, %esp
        cld
        calll   *pm_irq_handler
        movl    v86_segment, %eax
        movzwl  v86_irq_ss, %esi
        movl    v86_irq_esp, %edi
        movl    $V86_FLAGS, %ecx
        movl    v86_irq_resume, %edx
        TO_V86_MODE

        .section .data
        .balign 8
vcpi_gdt:
        .quad   0
        .word   0xFFFF, 0               // CODE: 16-bit, 64 KB
        .byte   0, 0x9A, 0x00, 0
        .word   0xFFFF, 0               // DATA: 4 GB in pages, B = 0
        .byte   0, 0x92, 0x8F, 0
        .word   103, 0                  // TSS: only for the switch
        .byte   0, 0x89, 0x00, 0
        .word   0xFFFF, 0               // FLAT: 4 GB, 32-bit
        .byte   0, 0x92, 0xCF, 0
        .quad   0, 0, 0                 // SERVER
vcpi_gdt_end:
vcpi_tss:
        .fill   102, 1, 0
        .word   104                     // no I/O permission map
        .balign 4
vcpi_gdtr:
        .word   vcpi_gdt_end - vcpi_gdt - 1
        .long   0
        .balign 4
vcpi_idtr:
        .word   256 * 8 - 1
        .long   0
        .balign 4
// What DE0Ch loads going into protected mode.
vcpi_switch:
        .long   0                       // CR3
        .long   0                       // the GDTR's linear address
        .long   0                       // the IDTR's
        .word   0                       // LDTR
        .word   TSS                     // TR
vcpi_switch_eip:
        .long   0
        .word   CODE
        .balign 4
vcpi_switch_linear:
        .long   0
vcpi_server:                            // the manager's entry, 16:32
        .long   0
        .word   SERVER
vcpi_tables:                            // their segment
        .word   0
        .balign 4
v86_segment:
        .long   0
v86_target:
        .long   0
pm_saved_esp:
        .long   0
pm_irq_handler:
        .long   0
v86_irq_resume:
        .long   0
v86_irq_esp:
        .long   0
v86_irq_ss:
        .word   0
message_vcpi_failed:
        .ascii  "VITREOUS could not start under the VCPI memory manager.\r\n$"

        .section .note.GNU-stack, "", @progbits
