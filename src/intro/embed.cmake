# SPDX-License-Identifier: GPL-2.0-or-later
# Turns one binary resource into a C++ array definition (run at build time).
# -D INPUT=file -D OUTPUT=file.cpp -D SYMBOL=name
# The definition's size is the file's; resources.h states the size the
# program expects, and the compiler refuses the two if they differ.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#include \"intro/resources.h\"\nnamespace intro {\nextern const uint8_t ${SYMBOL}[] = {\n${body}\n};\n}  // namespace intro\n")
