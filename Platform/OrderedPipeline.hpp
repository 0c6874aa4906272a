#pragma once
// Items worked on side by side and handed on one after the other, in their order.
//
// orderedPipeline(count, lanes, window, work, handOn) calls work(i, lane) once for every item i
// of [0, count) and, on the calling thread, handOn(i) in the order of i, each after its work(i)
// has returned. What a caller sees is that of the run on one thread:
//
//   work(0, 0); handOn(0); work(1, 0); handOn(1); ...
//
// and it ends where that run ends: at the first handOn that answers false, or at the first
// exception of a work(i) or a handOn(i), rethrown to the caller after every handOn before it and
// none after it. Beyond that point work may have run for later items; what it made is never
// handed on. Whatever the number of threads, the calls of handOn, their order and where the run
// ends are the same.
//
// On several threads the items go to the pool of Platform/Parallel.hpp, the calling thread
// working too where it has nothing to hand on:
// - `lane` says which of at most `lanes` concurrent workers calls work: no two calls with the
//   same lane run at once, so a caller may keep one set of working arrays per lane.
// - work(i) does not start before handOn(i - window) has returned, so a caller may keep the
//   result of item i in slot i % window of a ring of `window` slots until it is handed on.
// - A parallelFor called from work, or from handOn, runs on its own thread (as a nested one).
// - Items are taken in batches whose size follows the measured time of the items, so that items
//   of microseconds cost little more on several threads than on one. Where items take long,
//   fewer are in flight than `window` allows: each lane runs a few milliseconds of work (and at
//   least four items) ahead of the item being handed on.
//
// With one lane (or one item), on one CPU, or when called from inside parallel work, everything
// runs on the calling thread in the order above, makes no thread, and work(i) may itself use every
// CPU through parallelFor. Otherwise the run hands items to the pool (and makes it, the first
// time): whether a few small items are worth threads is the caller's to decide, by their count
// or size (platform::parallelPartCount), when it chooses `lanes`.

#include <cstddef>
#include <functional>

namespace platform {

using PipelineWork = std::function<void(std::size_t item, std::size_t lane)>;
// Answers false to end the run after this item.
using PipelineHandOn = std::function<bool(std::size_t item)>;

void orderedPipeline(std::size_t count, std::size_t lanes, std::size_t window, const PipelineWork& work,
                     const PipelineHandOn& handOn);

}  // namespace platform
