# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when the real-mode code addresses memory with a 16-bit register
# (BX, BP, SI, DI: string instructions without the 32-bit address prefix
# included): such an access wraps at 64 KB and lands in the wrong place.
#   cmake -D ELF=<VITREOUS.elf> -P check_code16.cmake
execute_process(COMMAND objdump -d -M i8086 ${ELF} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${ELF}")
endif()
string(REGEX MATCHALL "[^\n]*\\(%(bx|bp|si|di)[,)][^\n]*" faults "${listing}")
# The assembler's padding between functions, "lea 0x0(%si),%si", touches no
# memory.
list(FILTER faults EXCLUDE REGEX "lea +0x0\\(%(si|di|bp|bx)\\),%(si|di|bp|bx)$")
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "16-bit memory operands in ${ELF}:\n  ${text}")
endif()
