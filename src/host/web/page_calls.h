// SPDX-License-Identifier: GPL-2.0-or-later
// How the program and the page's script (page/intro.js) call each other:
// PAGE_CALL declares a function the script gives the program (an import of
// intro.wasm), PAGE_EXPORT one the script calls in the program. The script
// is the other half of each declaration; their names are the contract.
#pragma once

#define PAGE_CALL(name) extern "C" __attribute__((import_module("env"), import_name(#name)))
#define PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name), used))
