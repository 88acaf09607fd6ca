// SPDX-License-Identifier: GPL-2.0-or-later
// The little that compiled C++ needs beneath it on the real PC: the memory
// routines the compiler calls (string instructions with 32-bit addresses:
// the 16-bit forms would use SI, DI and CX and wrap at 64 KB) and the x87's
// sine and cosine.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  const void* s = src;
  size_t words = n / 4;
  asm volatile(
      "rep movsl (%%esi), %%es:(%%edi)\n\t"
      "movl %3, %%ecx\n\t"
      "rep movsb (%%esi), %%es:(%%edi)"
      : "+D"(d), "+S"(s), "+c"(words)
      : "r"(n % 4)
      : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  const auto d = reinterpret_cast<uintptr_t>(dst);
  const auto s = reinterpret_cast<uintptr_t>(src);
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  // Overlapping with the destination above: from the top down.
  void* dp = reinterpret_cast<void*>(d + n - 1);
  const void* sp = reinterpret_cast<const void*>(s + n - 1);
  size_t count = n;
  asm volatile(
      "std\n\t"
      "rep movsb (%%esi), %%es:(%%edi)\n\t"
      "cld"
      : "+D"(dp), "+S"(sp), "+c"(count)
      :
      : "memory");
  return dst;
}

void* memset(void* dst, int value, size_t n) {
  void* d = dst;
  size_t count = n;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(count) : "a"(value) : "memory");
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// The lens table's arguments lie in (0, pi], well inside the x87's range.
double sin(double x) {
  double r;
  asm("fsin" : "=t"(r) : "0"(x));
  return r;
}

double cos(double x) {
  double r;
  asm("fcos" : "=t"(r) : "0"(x));
  return r;
}

// What the compiler makes of a sine and a cosine of one angle.
void sincos(double x, double* s, double* c) {
  *s = sin(x);
  *c = cos(x);
}

}  // extern "C"
