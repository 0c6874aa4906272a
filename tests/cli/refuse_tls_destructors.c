/* Preloaded into a program (LD_PRELOAD) to make the C library refuse the destructor of every
   thread_local object, as it does when the allocation that records one fails: with its message
   and an abort. A program that records none runs as it does without it. */
#include <stdio.h>
#include <stdlib.h>

int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* library) {
  (void)destructor;
  (void)object;
  (void)library;
  fputs("Fatal glibc error: failed to register TLS destructor: out of memory\n", stderr);
  abort();
}
