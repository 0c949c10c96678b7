#pragma once

#include <sqlite3.h>

#include <atomic>

namespace server::test {

// A disk that fills up on demand, for SQLite: while alive it is the default VFS of this process,
// passing everything to the real one except that, once armed, it lets a given number of writes
// through and then answers every write with SQLITE_FULL, as a full disk would. Disarmed, the disk
// has room again. Only for tests; one at a time.
class FullDisk {
 public:
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // The next `writes` writes go through, the ones after fail.
  void FillAfter(int writes) {
    refused_ = 0;
    writesLeft_ = writes;
  }
  void Free() { writesLeft_ = -1; }
  // Writes refused since the last FillAfter.
  int Refused() const { return refused_; }

  // For the VFS's file methods: whether this write may go ahead.
  static bool MayWrite();

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  static std::atomic<int> writesLeft_;
  static std::atomic<int> refused_;
};

}  // namespace server::test
