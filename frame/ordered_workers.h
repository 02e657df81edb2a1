// A ring of jobs worked on by a pool of threads. The caller fills jobs in
// order, the workers run them in any order, and the caller takes them back
// in the order it filled them, so the result never depends on the number of
// threads. The ring's length bounds the memory in use. The threads start
// with the first job; with none, the caller runs each job as it submits it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zeltra::frame {

// Starts a thread with every signal blocked, so that signals meant for the
// process reach the thread that handles them.
std::thread start_quiet_thread(std::function<void()> body);

template <class Job>
class OrderedWorkers {
public:
    OrderedWorkers(unsigned threads, std::size_t ring_length, std::function<void(Job&)> work)
        : jobs_(ring_length), done_(ring_length, false), errors_(ring_length), work_(std::move(work)),
          thread_count_(threads) {}

    ~OrderedWorkers() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    OrderedWorkers(const OrderedWorkers&) = delete;
    OrderedWorkers& operator=(const OrderedWorkers&) = delete;

    bool full() const { return in_flight_ == jobs_.size(); }
    bool empty() const { return in_flight_ == 0; }

    // The job to fill next; only while not full().
    Job& next_free() { return jobs_[(oldest_ + in_flight_) % jobs_.size()]; }

    std::size_t in_flight() const { return in_flight_; }

    // Calls f on every job that is not in flight.
    template <class F>
    void for_each_free(F f) {
        for (std::size_t i = in_flight_; i < jobs_.size(); ++i) f(jobs_[(oldest_ + i) % jobs_.size()]);
    }

    // Hands next_free() to the workers.
    void submit() {
        const std::size_t slot = (oldest_ + in_flight_) % jobs_.size();
        if (thread_count_ == 0) {
            submit_here();
            return;
        }
        while (threads_.size() < thread_count_) threads_.push_back(start_quiet_thread([this] { serve(); }));
        ++in_flight_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_[slot] = false;
            errors_[slot] = nullptr;
            queue_.push_back(slot);
        }
        work_ready_.notify_one();
    }

    // Hands next_free() over and runs it on the calling thread at once: for
    // a job that the caller would only wait for.
    void submit_here() {
        const std::size_t slot = (oldest_ + in_flight_) % jobs_.size();
        ++in_flight_;
        run(slot);
    }

    // Waits for every job in flight, calls f on each in order, whatever its
    // work threw, and frees their slots.
    template <class F>
    void drain(F f) {
        while (!empty()) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                job_done_.wait(lock, [this] { return done_[oldest_]; });
            }
            f(jobs_[oldest_]);
            release_oldest();
        }
    }
    void drain() {
        drain([](Job&) {});
    }

    // Whether the oldest submitted job is done; only while not empty().
    bool oldest_done() {
        std::lock_guard<std::mutex> lock(mutex_);
        return done_[oldest_];
    }

    // Waits for the oldest submitted job and returns it; rethrows what its
    // work threw. Only while not empty().
    Job& wait_oldest() {
        std::unique_lock<std::mutex> lock(mutex_);
        job_done_.wait(lock, [this] { return done_[oldest_]; });
        if (errors_[oldest_]) std::rethrow_exception(errors_[oldest_]);
        return jobs_[oldest_];
    }

    // Frees the oldest job's slot for next_free().
    void release_oldest() {
        oldest_ = (oldest_ + 1) % jobs_.size();
        --in_flight_;
    }

private:
    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            const std::size_t slot = queue_.front();
            queue_.pop_front();
            lock.unlock();
            run(slot);
            lock.lock();
        }
    }

    void run(std::size_t slot) {
        std::exception_ptr error;
        try {
            work_(jobs_[slot]);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            errors_[slot] = error;
            done_[slot] = true;
        }
        job_done_.notify_all();
    }

    std::vector<Job> jobs_;
    std::vector<bool> done_;                   // guarded by mutex_
    std::vector<std::exception_ptr> errors_;  // guarded by mutex_
    std::deque<std::size_t> queue_;           // guarded by mutex_
    bool stopping_ = false;                   // guarded by mutex_
    std::size_t oldest_ = 0;                  // the caller's alone
    std::size_t in_flight_ = 0;               // the caller's alone
    std::function<void(Job&)> work_;
    unsigned thread_count_;
    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::condition_variable job_done_;
    std::vector<std::thread> threads_;
};

// How many threads and ring slots to use for threads (0: one per usable
// CPU, 1: none besides the caller) when each slot needs about
// bytes_per_slot: two slots per thread, fewer when they would take more than
// budget bytes (at least one slot), and no more threads than there are
// blocks when their number is known. Where one thread would do, the caller
// does the work in a ring of one slot.
struct WorkerPlan {
    unsigned threads;
    std::size_t ring_length;
};
WorkerPlan plan_workers(unsigned threads, std::uint64_t bytes_per_slot, std::optional<std::uint64_t> blocks,
                        std::uint64_t budget);

// A quarter of the machine's memory: the encoder's budget.
std::uint64_t quarter_of_memory();

}  // namespace zeltra::frame
