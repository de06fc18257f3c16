// The rasterizer's worker threads: a generation counter to wake them, a count
// of those still running to wait for, both through the atomics' own waits.
#include "platform/raster/raster_pool.h"

#include <system_error>

namespace raster {

int32_t WorkerPool::Start(int32_t helpers) {
  Stop();
  stopping_.store(false, std::memory_order_relaxed);
  // Read before any thread exists and handed to each: a thread that first runs after Run has
  // bumped the counter still sees a change, where reading it itself would miss the job and leave
  // Run waiting forever.
  const uint32_t now = generation_.load(std::memory_order_relaxed);
  for (int32_t i = 0; i < helpers; ++i) {
    try {
      threads_.emplace_back(&WorkerPool::Loop, this, i + 1, now);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  return Helpers();
}

void WorkerPool::Stop() {
  if (threads_.empty()) return;
  // Relaxed is enough, as the release bump below publishes the flag to the acquire load in Loop.
  stopping_.store(true, std::memory_order_relaxed);
  generation_.fetch_add(1, std::memory_order_release);
  generation_.notify_all();
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void WorkerPool::Run(void (*job)(void*, int32_t), void* context) {
  const int32_t helpers = Helpers();
  if (helpers > 0) {
    job_ = job;
    context_ = context;
    // Job and count must be in place before the bump, since a woken helper reads the one and
    // decrements the other at once.
    running_.store(helpers, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
  }
  job(context, 0);
  // Without helpers the count is already 0, so this falls straight through.
  for (int32_t left = running_.load(std::memory_order_acquire); left != 0;
       left = running_.load(std::memory_order_acquire))
    running_.wait(left, std::memory_order_acquire);
}

void WorkerPool::Loop(int32_t participant, uint32_t seen) {
  for (;;) {
    generation_.wait(seen, std::memory_order_acquire);
    const uint32_t now = generation_.load(std::memory_order_acquire);
    if (now == seen) continue;
    seen = now;
    if (stopping_.load(std::memory_order_relaxed)) return;
    job_(context_, participant);
    // With three helpers the calls return 3, 2 and 1; the one that gets 1 is last and wakes Run.
    if (running_.fetch_sub(1, std::memory_order_acq_rel) == 1) running_.notify_all();
  }
}

}  // namespace raster
