#pragma once
// Work spread over the CPUs this process may run on, with results that do not depend on how
// many there are.
//
// One pool of worker threads serves the whole process, with one thread fewer than the CPUs of
// the process's affinity mask (the calling thread works too), so `taskset -c 0 program ...` runs
// everything on the calling thread alone and makes no thread; so does a process whose memory is
// limited (see availableCpuCount). Making the threads takes milliseconds (2-5 ms for seven), more
// than all the work of a small input, so the pool is made only by the first parallelFor (or
// ordered pipeline on several lanes, Platform/OrderedPipeline.hpp) that hands work to other
// threads: one of more than one index, on more than one CPU, not from inside other parallel work.
// Whether a step goes parallel at all is the caller's choice, by the size of its work (see
// parallelPartCount), never by a clock: a run whose every step is below its size for threads
// makes no thread, on any machine and under any load.
//
// parallelFor(count, work) calls work(i) once for every i in [0, count) and returns when all
// calls have returned. Which thread runs which i, and in what order, is not fixed: work(i)
// must write only to what belongs to i. Callers that need one result out of many gather
// per-index parts and combine them afterwards in index order, so the bits are the same for any
// number of threads:
//
//   std::vector<double> parts(blocks);
//   platform::parallelFor(blocks, [&](std::size_t b) { parts[b] = sumOfBlock(b); });
//   double total = 0.0;
//   for (double p : parts) total += p;
//
// A call made from inside work (a nested call), or from the work or hand-on of an ordered
// pipeline on several lanes, runs its indexes on its own thread, in order.
// Calls from several threads at once take turns for the pool. The first exception thrown by a
// work(i) is rethrown to the caller after every started call has returned; indexes not yet
// started when it was thrown are skipped.

#include <cstddef>
#include <functional>

namespace platform {

// The number of CPUs in the process's affinity mask when it was first asked (at least 1); 1 when
// the process's address space or data segment is limited (ulimit -v, ulimit -d), so that a run
// that fits a limit on one CPU fits it on any number.
std::size_t availableCpuCount();

// The number of threads a parallelFor from this thread may use, the caller included: 1 inside
// a running parallelFor or ordered pipeline on several lanes, availableCpuCount() otherwise.
std::size_t parallelThreadCount();

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& work);

// ---- How many parts ----
//
// The one rule for cutting work into the indexes of a parallelFor, for work whose bits do not
// depend on the cut (each item's result is its own, or per-item parts are combined in item
// order): 1 part for fewer than `minItems` items, where waking the pool's threads costs more than
// they save, and for a caller that may use one thread (one CPU, or a call from inside work);
// otherwise four parts per thread the caller may use, so that a thread slowed by other work
// leaves its share to the others, and at most one part per item.
//
// Work whose rounding depends on the cut (a sum taken in parts, a transform in parts) must not
// use it: such work is cut by its length alone (blocks of a fixed size, or a fixed count as the
// DFT setups of Platform/Dft.hpp are), so that its bits are the same on any number of CPUs.
std::size_t parallelPartCount(std::size_t items, std::size_t minItems);

}  // namespace platform
