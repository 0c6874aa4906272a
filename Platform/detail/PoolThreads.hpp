#pragma once
// What the ordered pipeline (Platform/OrderedPipeline.hpp) needs of the pool behind parallelFor
// (Platform/Parallel.hpp); not for use outside Platform.

#include <cstddef>
#include <functional>
#include <mutex>

namespace platform::detail {

// Whether the calling thread is one of the pool's, or a caller's whose parallel call runs: a
// parallelFor from there runs on that thread alone.
bool insideParallelWork();

// While it lives, parallelFor calls from this thread run on this thread alone.
class WorkOnThisThreadAlone {
 public:
  WorkOnThisThreadAlone();
  ~WorkOnThisThreadAlone();
  WorkOnThisThreadAlone(const WorkOnThisThreadAlone&) = delete;
  WorkOnThisThreadAlone& operator=(const WorkOnThisThreadAlone&) = delete;

 private:
  bool previous_;
};

// work(j) for j in [0, count), each started by one of the pool's threads (the pool is made on
// first use), while the caller does something else (`work` must outlive the job); other callers wait for
// their turn until it ends. finish() waits until no pool thread runs work any more; indexes that none has
// taken by then are not run, so work(j) must not be needed for the caller's result. The first exception a
// work(j) threw is rethrown by finish().
class PoolThreadsJob {
 public:
  PoolThreadsJob(std::size_t count, const std::function<void(std::size_t)>& work);
  ~PoolThreadsJob();  // finishes, dropping any exception
  PoolThreadsJob(const PoolThreadsJob&) = delete;
  PoolThreadsJob& operator=(const PoolThreadsJob&) = delete;

  // The pool's threads: at most this many work(j) run at once (0: none runs at all).
  std::size_t threads() const { return threads_; }

  void finish();

 private:
  std::lock_guard<std::mutex> turn_;
  std::size_t threads_ = 0;
  bool finished_ = false;
};

}  // namespace platform::detail
