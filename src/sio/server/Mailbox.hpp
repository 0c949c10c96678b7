#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>

namespace sio::srv {

// Work for one executor from one other thread, handed over in batches: whatever is pushed while
// a batch is pending joins it, so a busy sender makes one post (one wake-up of the receiving
// thread) per batch instead of one per item. Items run in the order pushed.
class Mailbox : public std::enable_shared_from_this<Mailbox> {
 public:
  explicit Mailbox(boost::asio::any_io_executor target) : target_(std::move(target)) {}

  void Push(std::function<void()> item) {
    {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(item));
      if (posted_) return;
      posted_ = true;
    }
    Post();
  }
  // Adds without posting: a sender that hands over many items in one turn posts once, by Kick().
  void Stage(std::function<void()> item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  // Moves all of `items` in (leaving it empty, with its room), under one lock.
  void Stage(std::vector<std::function<void()>>& items) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
      items_.swap(items);
    } else {
      for (auto& item : items) items_.push_back(std::move(item));
      items.clear();
    }
  }
  // Posts the batch unless it is posted already (or empty).
  void Kick() {
    {
      std::lock_guard lock(mutex_);
      if (posted_ || items_.empty()) return;
      posted_ = true;
    }
    Post();
  }
  // Forgets what is waiting: it will never run (its executor is gone). The items may hold what
  // holds this mailbox; dropping them breaks that cycle.
  void Drop() {
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(items_);
    posted_ = false;
  }

 private:
  void Post() {
    boost::asio::post(target_, [ticket = Ticket(shared_from_this())]() mutable { ticket.Run(); });
  }

  void Run() {
    // The two buffers go back and forth between the threads instead of being freed by one and
    // allocated by the other for every batch.
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(items_);
      items_.swap(spare_);
      posted_ = false;
    }
    for (auto& item : batch) item();
    batch.clear();
    {
      std::lock_guard lock(mutex_);
      if (spare_.capacity() < batch.capacity()) spare_.swap(batch);
    }
  }

  // The posted batch: destroyed unrun (its io_context shut down or destroyed first), it drops the
  // items rather than leave them holding their owners.
  class Ticket {
   public:
    explicit Ticket(std::shared_ptr<Mailbox> box) : box_(std::move(box)) {}
    Ticket(Ticket&& other) noexcept : box_(std::move(other.box_)) {}
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
      if (box_) box_->Drop();
    }
    void Run() {
      auto box = std::move(box_);
      box->Run();
    }

   private:
    std::shared_ptr<Mailbox> box_;
  };

  boost::asio::any_io_executor target_;
  std::mutex mutex_;
  std::vector<std::function<void()>> items_;
  std::vector<std::function<void()>> spare_;  // empty, with room
  bool posted_ = false;
};

}  // namespace sio::srv
