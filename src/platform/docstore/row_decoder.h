#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <QString>

#include "platform/docstore/doc_ids.h"
#include "platform/docstore/snapshot.h"

namespace zentrova::docstore {

// Decodes the rows of a large load on up to three more threads while the loading thread is
// still reading them: rows are copied into reused 1 MB blocks and handed over a batch at a
// time.
template <typename Target>
class RowDecoder {
 public:
  // Makes a row's document from its id and stored bytes.
  using Decode = std::function<StoredDocumentPtr(const Target&, QString, const char*, std::size_t)>;
  explicit RowDecoder(Decode decode) : decode_(std::move(decode)) { current_ = fresh(0); }
  ~RowDecoder() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    work_.notify_all();
    for (auto& t : helpers_) t.join();
  }
  RowDecoder(const RowDecoder&) = delete;
  RowDecoder& operator=(const RowDecoder&) = delete;

  // The id is found in (or added to) the table of ids by the decoding thread too.
  void add(Target target, std::string_view id, const char* bytes, std::size_t size) {
    const std::size_t need = id.size() + size;
    if (current_->rows.size() >= kBatchRows || need > current_->capacity - current_->used) {
      submit();
      current_ = fresh(need);
    }
    char* at = current_->block.get() + current_->used;
    if (!id.empty()) std::memcpy(at, id.data(), id.size());
    if (size > 0) std::memcpy(at + id.size(), bytes, size);
    current_->rows.push_back({std::move(target), at, id.size(), size});
    current_->used += need;
  }

  // Waits for every row, helping with what is left; rethrows the first failure.
  void finish() {
    submit();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!queue_.empty()) {
      Batch* b = queue_.front();
      queue_.pop_front();
      lock.unlock();
      run(*b);
      lock.lock();
    }
    done_.wait(lock, [&] { return pending_ == 0; });
    if (failure_) std::rethrow_exception(failure_);
  }

  // After finish(): every row with its document, in the order added.
  template <typename F>
  void forEach(F&& f) {
    for (auto& b : batches_)
      for (std::size_t k = 0; k < b->rows.size(); ++k) f(b->rows[k].target, std::move(b->docs[k]));
  }

 private:
  // Below this many rows waiting, a load decodes on the calling thread alone.
  static constexpr std::size_t kParallelFrom = 4096;
  static constexpr std::size_t kBatchRows = 2048;
  static constexpr std::size_t kMostWaiting = 4;
  static constexpr std::size_t kBlock = std::size_t(1) << 20;

  struct Row {
    Target target;
    const char* at;  // the id, then the stored bytes
    std::size_t idSize, size;
  };
  struct Batch {
    std::unique_ptr<char[]> block;  // left uninitialised: every byte is written before use
    std::size_t capacity = 0, used = 0;
    std::vector<Row> rows;
    std::vector<StoredDocumentPtr> docs;
  };

  Batch* fresh(std::size_t atLeast) {
    auto b = std::make_unique<Batch>();
    b->rows.reserve(kBatchRows);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (atLeast <= kBlock && !spare_.empty()) {
        b->block = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    b->capacity = std::max(kBlock, atLeast);
    if (!b->block) b->block.reset(new char[b->capacity]);
    batches_.push_back(std::move(b));
    return batches_.back().get();
  }

  void submit() {
    if (current_->rows.empty()) return;
    bool start = false;
    Batch* mine = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(current_);
      ++pending_;
      waitingRows_ += current_->rows.size();
      start = !triedHelpers_ && waitingRows_ >= kParallelFrom;
      // Helpers that fall behind (a busy machine), or none to be had, get a hand, so the wait
      // at the end stays short and the blocks waiting stay few.
      if (triedHelpers_ && (helpers_.empty() || queue_.size() > kMostWaiting)) {
        mine = queue_.front();
        queue_.pop_front();
      }
    }
    if (start) {
      triedHelpers_ = true;
      const std::size_t n = std::min<std::size_t>(3, std::max(1u, std::thread::hardware_concurrency()));
      try {
        for (std::size_t i = 0; i < n; ++i) helpers_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        // No more threads to be had: the ones started and this one decode the rows.
      }
    }
    work_.notify_one();
    if (mine) run(*mine);
  }

  void help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      Batch* b = queue_.front();
      queue_.pop_front();
      lock.unlock();
      run(*b);
      lock.lock();
    }
  }

  void run(Batch& b) {
    std::exception_ptr failed;
    if (!failed_.load(std::memory_order_relaxed)) {
      try {
        b.docs.resize(b.rows.size());
        for (std::size_t k = 0; k < b.rows.size(); ++k) {
          const Row& r = b.rows[k];
          b.docs[k] = decode_(r.target, doc_ids::internUtf8({r.at, r.idSize}), r.at + r.idSize, r.size);
        }
      } catch (...) {
        failed = std::current_exception();
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failed && !failure_) {
        failure_ = failed;
        failed_.store(true, std::memory_order_relaxed);
      }
      if (b.capacity == kBlock) spare_.push_back(std::move(b.block));
      b.block.reset();
      --pending_;
    }
    done_.notify_all();
  }

  Decode decode_;
  std::vector<std::unique_ptr<Batch>> batches_;
  Batch* current_ = nullptr;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Batch*> queue_;
  std::vector<std::unique_ptr<char[]>> spare_;
  std::size_t pending_ = 0, waitingRows_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  std::vector<std::thread> helpers_;  // changed only by the loading thread
  bool triedHelpers_ = false;
};


}  // namespace zentrova::docstore
