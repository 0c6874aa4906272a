/* Preloaded into a program (LD_PRELOAD) to make the system refuse every new thread, as it does
   to a process that may have no more: pthread_create fails with EAGAIN and starts nothing. */
#include <errno.h>
#include <pthread.h>

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  (void)thread;
  (void)attributes;
  (void)start;
  (void)argument;
  return EAGAIN;
}
