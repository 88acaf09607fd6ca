/* SPDX-License-Identifier: GPL-2.0-or-later */
/* VITREOUS.EXE: a DOS MZ executable without relocations. Addresses are
 * offsets from the load segment (CS = DS = ES = SS in real mode, selectors
 * of the same base in protected mode). The code, the data, the
 * bss and both stacks lie below 64 KB, where 16-bit displacements reach them;
 * the resources, reached only through pointers, lie above. In the file they
 * follow the data at once; the start-up moves them up past the bss, on a
 * stack of DOS_STACK_BYTES above them (the header's SS:SP). */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* A whole show used 2.5 KB of the main stack and less than 256 bytes of
 * the interrupts' (filled with a pattern and read back, on Bochs). */
MAIN_STACK_BYTES = 8192;
IRQ_STACK_BYTES = 1024;
DOS_STACK_BYTES = 256;
HEADER_BYTES = 32;

SECTIONS
{
  .header 0x100000 : AT(0)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(__file_bytes % 512)                       /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)               /* pages */
    SHORT(0)                                        /* relocations */
    SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
    SHORT((__dos_stack_top - __image_bytes + 15) / 16) /* paragraphs beyond the image: at least */
    SHORT((__dos_stack_top - __image_bytes + 15) / 16) /* and at most: DOS keeps the rest free */
    SHORT((__dos_stack_top - DOS_STACK_BYTES) / 16) /* SS */
    SHORT(DOS_STACK_BYTES)                          /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(_start)                                   /* IP */
    SHORT(0)                                        /* CS */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)
  }

  .text 0 : AT(HEADER_BYTES)
  {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : AT(HEADER_BYTES + ADDR(.rodata))
  {
    *(EXCLUDE_FILE(*libintro_resources.a:*) .rodata EXCLUDE_FILE(*libintro_resources.a:*) .rodata.*)
  }
  .data : AT(HEADER_BYTES + ADDR(.data))
  {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __resources_load = .;

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
    . += MAIN_STACK_BYTES;
    __stack_top = .;
    . += IRQ_STACK_BYTES;
    __irq_stack_top = .;
  }
  ASSERT(__irq_stack_top <= 0x10000, "code, data, bss and stacks must fit in the first 64 KB")
  /* Once the resources are moved, the start-up and the mode's entry run on
   * the top of the interrupts' stack. */
  __startup_stack_top = __irq_stack_top;

  .resources ALIGN(16) : AT(HEADER_BYTES + __resources_load)
  {
    __resources_start = .;
    *libintro_resources.a:*(.rodata .rodata.*)
    . = ALIGN(16);
  }
  __resources_size = SIZEOF(.resources);
  __image_bytes = __resources_load + __resources_size;
  __file_bytes = HEADER_BYTES + __image_bytes;
  __memory_end = __resources_start + __resources_size;
  __dos_stack_top = ALIGN(__memory_end, 16) + DOS_STACK_BYTES;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}
