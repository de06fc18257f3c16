// Inside the rasterizer: the worker threads of one device.
//
// The threads sleep until the device's game thread hands them a job, run it
// alongside the game thread and sleep again; the game thread waits for all of
// them before it goes on. They are started with the device and stopped with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace raster {

class WorkerPool {
 public:
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() { Stop(); }

  // Starts up to `helpers` threads besides the caller; returns how many
  // started (fewer when the system refuses one).
  int32_t Start(int32_t helpers);
  // Ends every thread; the pool can be started again.
  void Stop();
  int32_t Helpers() const { return static_cast<int32_t>(threads_.size()); }

  // Runs job(context, participant) once on each helper (participants 1 ..
  // Helpers()) and on the calling thread (participant 0); returns when all
  // have returned. The job must not throw.
  void Run(void (*job)(void* context, int32_t participant), void* context);

 private:
  void Loop(int32_t participant, uint32_t seen);  // `seen`: the generation at its start

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> generation_{0};  // bumped for each job (and to stop)
  std::atomic<int32_t> running_{0};      // helpers still in the current job
  std::atomic<bool> stopping_{false};
  void (*job_)(void*, int32_t) = nullptr;
  void* context_ = nullptr;
};

}  // namespace raster
