#include "Platform/Parallel.hpp"

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/detail/PoolThreads.hpp"

namespace platform {
namespace {

// Set for good on the pool's threads, and on a caller's thread while its parallelFor or
// ordered pipeline runs: a parallelFor from such a thread runs on that thread alone.
thread_local bool tInsideWork = false;

// Under a limit on the address space or on the data segment every thread costs memory that the
// limit counts (its stack, and the allocator's arena for it), so a run that fits the limit on
// one CPU could fail on eight. There the process works on one thread, so that whether a run fits
// a limit does not depend on the CPUs it may use; the output never depends on them anyway.
bool memoryLimited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

std::size_t affinityCpuCount() {
  if (memoryLimited()) return 1;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? static_cast<std::size_t>(n) : 1;
}

// One job at a time: the indexes of one parallelFor (or the lanes of one ordered pipeline),
// taken in turn by every worker that wakes while some are left, and by the caller where it helps.
class Pool {
 public:
  explicit Pool(std::size_t threads) {
    workers_.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
      // A thread the system refuses (its stack does not fit a limit on the address space, or
      // the process may have no more) leaves the work to the caller and the threads made so far.
      try {
        workers_.emplace_back([this] { serve(); });
      } catch (const std::exception&) {
        break;
      }
    }
  }

  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  std::size_t threadCount() const { return workers_.size(); }

  // Callers take turns: a job is posted, helped with and finished while its caller holds this.
  std::mutex& callerTurn() { return callerTurn_; }

  // Offers the indexes [0, count) of `work` to the workers and returns at once.
  void post(std::size_t count, const std::function<void(std::size_t)>& work) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      failed_.store(false, std::memory_order_relaxed);
      error_ = nullptr;
      ++generation_;
    }
    wake_.notify_all();
  }

  // Waits until no worker runs the posted job any more, withdraws it (indexes no worker has
  // taken by then are not run) and answers the first exception one of its calls threw.
  std::exception_ptr finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    next_.store(count_, std::memory_order_relaxed);
    done_.wait(lock, [this] { return active_ == 0; });
    // A worker that wakes from here on finds no job and goes back to sleep.
    work_ = nullptr;
    std::exception_ptr error = error_;
    error_ = nullptr;
    return error;
  }

  void run(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::lock_guard<std::mutex> turn(callerTurn_);
    post(count, work);
    // The caller takes indexes too, until none is left; then every index has been started.
    tInsideWork = true;
    takeIndexes(work, count);
    tInsideWork = false;
    if (std::exception_ptr error = finish()) std::rethrow_exception(error);
  }

 private:
  void serve() {
    tInsideWork = true;
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      if (work_ == nullptr) continue;
      const std::function<void(std::size_t)>& work = *work_;
      const std::size_t count = count_;
      ++active_;
      lock.unlock();
      takeIndexes(work, count);
      lock.lock();
      if (--active_ == 0) done_.notify_all();
    }
  }

  void takeIndexes(const std::function<void(std::size_t)>& work, std::size_t count) {
    for (;;) {
      if (failed_.load(std::memory_order_relaxed)) return;
      const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        failed_.store(true, std::memory_order_relaxed);
      }
    }
  }

  std::mutex callerTurn_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<std::thread> workers_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::exception_ptr error_;
  std::uint64_t generation_ = 0;
  std::size_t active_ = 0;
  bool stop_ = false;
};

// Made on the first call that hands work to other threads, so that a run whose every step keeps
// to one thread (each below its own size for threads) makes none.
Pool& pool() {
  static Pool instance(availableCpuCount() - 1);
  return instance;
}

}  // namespace

namespace detail {

bool insideParallelWork() { return tInsideWork; }

WorkOnThisThreadAlone::WorkOnThisThreadAlone() : previous_(tInsideWork) { tInsideWork = true; }

WorkOnThisThreadAlone::~WorkOnThisThreadAlone() { tInsideWork = previous_; }

PoolThreadsJob::PoolThreadsJob(std::size_t count, const std::function<void(std::size_t)>& work)
    : turn_(pool().callerTurn()) {
  threads_ = pool().threadCount();
  if (threads_ > 0) pool().post(count, work);
}

PoolThreadsJob::~PoolThreadsJob() {
  if (threads_ > 0 && !finished_) static_cast<void>(pool().finish());
}

void PoolThreadsJob::finish() {
  if (threads_ == 0 || finished_) return;
  finished_ = true;
  if (std::exception_ptr error = pool().finish()) std::rethrow_exception(error);
}

}  // namespace detail

std::size_t availableCpuCount() {
  static const std::size_t count = affinityCpuCount();
  return count;
}

std::size_t parallelThreadCount() { return tInsideWork ? 1 : availableCpuCount(); }

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (count == 0) return;
  if (count == 1 || tInsideWork || availableCpuCount() == 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  pool().run(count, work);
}

}  // namespace platform

namespace platform {

std::size_t parallelPartCount(std::size_t items, std::size_t minItems) {
  constexpr std::size_t kPartsPerThread = 4;
  const std::size_t threads = parallelThreadCount();
  if (items < minItems || items < 2 || threads == 1) return 1;
  const std::size_t parts = threads * kPartsPerThread;
  return items < parts ? items : parts;
}

}  // namespace platform
