# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when an x87 instruction lies outside the code that runs only with a
# coprocessor: the start-up's probe (_start), the lens table from doubles and
# the sine and cosine it calls. Without a coprocessor the program executes
# nothing but the probe's FNINIT and FNSTSW: the rest of the code must then be
# free of them (a 386 without a 387 would fault or hang on one).
#   cmake -D ELF=<VITREOUS.elf> -P check_x87.cmake
execute_process(COMMAND objdump -d --no-show-raw-insn -M i8086 ${ELF} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not read ${ELF}")
endif()
set(allowed "^(_start|sin|cos|sincos|.*LensTableFromDoubles.*)$")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(function "")
set(faults "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
    set(function "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ *[0-9a-f]+:\t(.*)$")
    # The mnemonic after any prefixes: every x87 one starts with f, and no
    # integer one does.
    set(instruction "${CMAKE_MATCH_1}")
    if(instruction MATCHES "^((addr32|data32|addr16|data16|lock|rep[a-z]*|[cdefgs]s) +)*(f[a-z0-9]*|wait)( |$)"
       AND NOT function MATCHES "${allowed}")
      list(APPEND faults "${function}: ${instruction}")
    endif()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "x87 instructions outside the coprocessor's code in ${ELF}:\n  ${text}")
endif()
