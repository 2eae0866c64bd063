#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zentrova::docstore {

// Runs f(k) for every k in [0, n): on the calling thread alone for a few rows, otherwise on it
// and up to three more threads, each taking the next run of rows in turn. Returns once every
// thread is done; the first failure is rethrown and stops the rest early.
template <typename F>
void forEachRowInParallel(std::size_t n, F&& f) {
  constexpr std::size_t kParallelFrom = 4096, kRun = 512;
  if (n < kParallelFrom) {
    for (std::size_t k = 0; k < n; ++k) f(k);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex mutex;
  auto work = [&] {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        const std::size_t start = next.fetch_add(kRun, std::memory_order_relaxed);
        if (start >= n) return;
        for (std::size_t k = start, end = std::min(n, start + kRun); k < end; ++k) f(k);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> helpers;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = std::min<std::size_t>(3, cores - 1);
  helpers.reserve(wanted);
  try {
    for (std::size_t i = 0; i < wanted; ++i) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones started and this one do the rows.
  }
  work();
  for (auto& t : helpers) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace zentrova::docstore
