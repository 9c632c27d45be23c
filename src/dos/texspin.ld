/* TEXSPIN.EXE: a DOS MZ executable written by ld itself. The 32-byte MZ header comes first in
   the file; the image follows it, linked at address 0, which is where the start-up's segments
   begin (src/dos/start.asm). The zeroed data and the stacks are not in the file: the header's
   minimum allocation asks DOS for them. */
OUTPUT_FORMAT(binary)
ENTRY(start16)

SECTIONS
{
  .mz 0xFFFF0000 : AT(0)
  {
    SHORT(0x5A4D)                                      /* "MZ" */
    SHORT((32 + __image_end) % 512)                   /* bytes in the last 512-byte page */
    SHORT((32 + __image_end + 511) / 512)             /* pages in the file */
    SHORT(0)                                           /* relocations: none */
    SHORT(2)                                           /* header paragraphs: 32 bytes */
    SHORT((__bss_end - __image_end + 15) / 16)        /* paragraphs needed past the file */
    SHORT((__bss_end - __image_end + 15) / 16)        /* and no more */
    SHORT(rm_stack_bottom / 16)                        /* SS, from the image's start */
    SHORT(rm_stack_size)                               /* SP */
    SHORT(0)                                           /* checksum: unused */
    SHORT(start16)                                     /* IP */
    SHORT(0)                                           /* CS, from the image's start */
    SHORT(0x1C)                                        /* offset of the (empty) relocations */
    SHORT(0)                                           /* overlay: the main program */
    LONG(0)
  }

  .text 0 : AT(32)
  {
    *(.text16)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array :
  {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) . = ALIGN(16); }
  __image_end = .;

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*)
                *(.dtors*) *(.gnu.*) }
}
