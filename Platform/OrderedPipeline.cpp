#include "Platform/OrderedPipeline.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Platform/Parallel.hpp"
#include "Platform/detail/PoolThreads.hpp"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A batch of items should take about this long: long enough that taking it (a lock, and now and
// then a wake-up) costs little beside it, short enough that the last batches end close together
// and that the calling thread, when it works a batch, is soon back to hand items on.
constexpr Clock::duration kBatchTime = std::chrono::microseconds(100);

// Each lane may be this much work ahead of the item being handed on, and at least a few items:
// a thread that the system stops for a few milliseconds (on a busy machine) in the middle of an
// item then holds up neither the other lanes nor the calling thread. Never more items than the
// caller's window.
constexpr Clock::duration kTimeAhead = std::chrono::milliseconds(4);
constexpr std::size_t kItemsAhead = 4;

constexpr std::size_t kNoItem = std::numeric_limits<std::size_t>::max();

// One run on several threads.
//
// Lanes take batches of consecutive items under the lock and work them without it; item i is
// marked finished in slot i % window, with the exception its work threw, if any. The calling
// thread hands on the item it is at as soon as that item is finished, works a batch itself when
// it is not, and sleeps when every item within reach is taken. A lane sleeps when it is too far
// ahead, until half of its reach is free again. Each side wakes the other only when that one
// sleeps: where items flow, nobody waits and nobody is woken. Batch sizes and reach follow the
// time each lane measured for its last batch.
class Run {
 public:
  Run(std::size_t count, std::size_t lanes, std::size_t window, const PipelineWork& work,
      const PipelineHandOn& handOn, Clock::duration perItem)
      : lanes_(lanes),
        window_(window),
        work_(work),
        handOn_(handOn),
        firstPerItem_(perItem),
        finished_(window),
        errors_(window),
        handed_(0),
        end_(count),
        next_(0) {}

  // The work of one lane on one of the pool's threads.
  void lane(std::size_t lane) {
    Clock::duration perItem = firstPerItem_;
    std::size_t from = 0;
    std::size_t to = 0;
    while (take(perItem, true, from, to)) {
      perItem = workBatch(from, to, lane, perItem);
      // The calling thread may be waiting for one of these items.
      if (callerWaitsFor_.load() < to) {
        const std::lock_guard<std::mutex> lock(mutex_);
        itemFinished_.notify_one();
      }
    }
  }

  // The calling thread's part: hands every item on in order, working where it would wait. Ends
  // after the last item, after a handOn that answered false, or with the exception of the work
  // or hand-on of the item where the run ends.
  void handItemsOn() {
    Clock::duration perItem = firstPerItem_;
    std::size_t item = handed_.load();
    while (item < end_.load()) {
      const std::size_t slot = item % window_;
      if (finished_[slot].load() == item + 1) {
        if (errors_[slot]) std::rethrow_exception(errors_[slot]);
        const bool goOn = handOn_(item);
        handed_.store(++item);
        if (spaceWaiters_.load() > 0 && item >= wakeAt_.load()) {
          // Every sleeping lane wakes, and one that sleeps again sets its own wake point.
          const std::lock_guard<std::mutex> lock(mutex_);
          wakeAt_.store(kNoItem);
          spaceFreed_.notify_all();
        }
        if (!goOn) return;
        continue;
      }
      std::size_t from = 0;
      std::size_t to = 0;
      if (take(perItem, false, from, to)) {
        perItem = workBatch(from, to, 0, perItem);
        continue;
      }
      // Every item within reach is taken, this one by a lane that is working on it.
      callerWaitsFor_.store(item);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        itemFinished_.wait(lock, [&] { return finished_[slot].load() == item + 1; });
      }
      callerWaitsFor_.store(kNoItem);
    }
  }

  // No lane takes another item; a lane that sleeps wakes to see it.
  void stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_.store(true);
    spaceFreed_.notify_all();
  }

 private:
  // Items a batch for items of this time each: at most so many that the lanes can all hold a
  // batch and keep some finished items within the window.
  std::size_t batchFor(Clock::duration perItem) const {
    const std::size_t largest = std::max<std::size_t>(1, window_ / (2 * lanes_));
    if (perItem.count() <= 0) return largest;
    return std::clamp<std::size_t>(static_cast<std::size_t>(kBatchTime / perItem), 1, largest);
  }

  // How far past the item being handed on a lane may take items of this time each.
  std::size_t reachFor(Clock::duration perItem) const {
    const std::size_t ahead = perItem.count() <= 0 ? window_ : static_cast<std::size_t>(kTimeAhead / perItem);
    return std::min(window_, lanes_ * std::max({kItemsAhead, ahead, batchFor(perItem)}));
  }

  // Takes the next batch of items into [from, to): fewer near the end, so that the lanes finish
  // together. A lane (`wait`) sleeps while it is too far ahead; the calling thread takes what
  // room there is, or nothing. False: there is nothing to take.
  bool take(Clock::duration perItem, bool wait, std::size_t& from, std::size_t& to) {
    const std::size_t batch = batchFor(perItem);
    const std::size_t reach = reachFor(perItem);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const std::size_t end = end_.load();
      if (stopped_.load() || next_ >= end) return false;
      const std::size_t left = end - next_;
      const std::size_t share = (left + 2 * lanes_ - 1) / (2 * lanes_);
      const std::size_t size = std::min({batch, left, share});
      const std::size_t limit = handed_.load() + reach;
      const std::size_t room = limit > next_ ? limit - next_ : 0;
      if (room >= size || (!wait && room > 0)) {
        from = next_;
        to = next_ + std::min(size, room);
        next_ = to;
        return true;
      }
      if (!wait) return false;
      // Sleep until half the reach is free (or all that is left fits), so that the lanes are
      // woken once for many items and not for each.
      const std::size_t need = std::min(left, std::max(size, reach / 2));
      wakeAt_.store(next_ + need > reach ? next_ + need - reach : 0);
      spaceWaiters_.fetch_add(1);
      // Read after announcing the wait: either the calling thread sees the waiter, or this
      // sees what it has handed on.
      if (handed_.load() < wakeAt_.load() && !stopped_.load()) spaceFreed_.wait(lock);
      spaceWaiters_.fetch_sub(1);
    }
  }

  // Works the items [from, to) on `lane`; answers the time per item they took (or `perItem`
  // where none was worked).
  Clock::duration workBatch(std::size_t from, std::size_t to, std::size_t lane, Clock::duration perItem) {
    const Clock::time_point start = Clock::now();
    std::size_t item = from;
    for (; item < to; ++item) {
      if (stopped_.load(std::memory_order_relaxed) || item >= end_.load()) break;
      const std::size_t slot = item % window_;
      try {
        work_(item, lane);
      } catch (...) {
        // The run ends at this item, unless it ends earlier: items after it are not needed. The
        // slot holds no other error: an item whose work threw is the last one handed over, or
        // lies beyond the end.
        errors_[slot] = std::current_exception();
        std::size_t end = end_.load();
        while (item + 1 < end && !end_.compare_exchange_weak(end, item + 1)) {
        }
      }
      finished_[slot].store(item + 1);
    }
    if (item == from) return perItem;
    return (Clock::now() - start) / static_cast<std::ptrdiff_t>(item - from);
  }

  const std::size_t lanes_;
  const std::size_t window_;
  const PipelineWork& work_;
  const PipelineHandOn& handOn_;
  const Clock::duration firstPerItem_;

  // Slot i % window: i + 1 once work(i) has returned or thrown, and what it threw.
  std::vector<std::atomic<std::size_t>> finished_;
  std::vector<std::exception_ptr> errors_;
  std::atomic<std::size_t> handed_;  // the first item not handed on
  std::atomic<std::size_t> end_;     // one past the last item the run may need
  std::atomic<bool> stopped_{false};

  std::mutex mutex_;
  std::size_t next_;  // under mutex_: the first item no one has taken
  std::condition_variable spaceFreed_;
  std::atomic<std::size_t> spaceWaiters_{0};
  std::atomic<std::size_t> wakeAt_{kNoItem};  // wake the sleeping lanes once this many are handed on
  std::condition_variable itemFinished_;
  std::atomic<std::size_t> callerWaitsFor_{kNoItem};
};

// The items one after the other on the calling thread.
void runOnThisThread(std::size_t count, const PipelineWork& work, const PipelineHandOn& handOn) {
  for (std::size_t i = 0; i < count; ++i) {
    work(i, 0);
    if (!handOn(i)) return;
  }
}

}  // namespace

void orderedPipeline(std::size_t count, std::size_t lanes, std::size_t window, const PipelineWork& work,
                     const PipelineHandOn& handOn) {
  lanes = std::min({lanes, count, availableCpuCount()});
  if (lanes <= 1 || detail::insideParallelWork()) {
    runOnThisThread(count, work, handOn);
    return;
  }
  window = std::max<std::size_t>(window, 1);
  const detail::WorkOnThisThreadAlone alone;
  // Items of unknown time are taken one at a time at first, with few in flight; the lanes'
  // batches then follow the time they measure.
  const Clock::duration perItem = kTimeAhead;
  // The pool's threads are lanes 1, 2, ...; the job ends before the run goes.
  std::unique_ptr<Run> run;
  const std::function<void(std::size_t)> laneOfPool = [&run](std::size_t j) { run->lane(j + 1); };
  std::unique_ptr<detail::PoolThreadsJob> lanesOnPool;
  try {
    run = std::make_unique<Run>(count, lanes, window, work, handOn, perItem);
    lanesOnPool = std::make_unique<detail::PoolThreadsJob>(lanes - 1, laneOfPool);
  } catch (const std::bad_alloc&) {
    // No memory for the run on several threads: the items go on as on one CPU.
    runOnThisThread(count, work, handOn);
    return;
  }
  std::exception_ptr error;
  try {
    run->handItemsOn();
  } catch (...) {
    error = std::current_exception();
  }
  run->stop();
  lanesOnPool->finish();
  if (error) std::rethrow_exception(error);
}

}  // namespace platform
