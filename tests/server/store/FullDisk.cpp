/*
 * Puts a thin layer between SQLite and the real file system that can act like a full disk. The
 * constructor registers it as the default VFS, so databases opened by default afterwards get files
 * whose calls are forwarded to the real ones. Only Write consults the budget in MayWrite(), and
 * the counters are static, so all open files draw on the same one.
 */
#include "FullDisk.hpp"

#include <stdexcept>

namespace server::test {
namespace {

// Each open file: our header, then the real VFS's file right after it.
struct ShimFile {
  // Must stay the first member: SQLite holds a pointer to this header, and Real() casts that
  // pointer back to ShimFile.
  sqlite3_file base;
  sqlite3_file* real;
};

// Set while a FullDisk exists. Open needs it to reach the real VFS, and the constructor uses it to
// refuse a second instance.
sqlite3_vfs* gReal = nullptr;

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // Refused before the real file is touched, so no part of the buffer is written.
  if (!FullDisk::MayWrite()) return SQLITE_FULL;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
// Truncating, syncing and locking cost nothing from the budget and still work when the disk is
// full.
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// Version 2: the shared memory of WAL, but no memory-mapped reads (every read goes through xRead).
const sqlite3_io_methods kMethods = {2,         Close,      Read,        Write,     Truncate, Sync,
                                     FileSize,  Lock,       Unlock,      CheckReservedLock, FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier,
                                     ShmUnmap,  nullptr,    nullptr};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // The real file's space begins just past the shim, in the extra bytes the constructor asks for
  // through szOsFile.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  const int rc = gReal->xOpen(gReal, name, shim->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. Copying the real
  // file's null keeps it from closing a file that was never set up.
  shim->base.pMethods = shim->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

// Negative means no limit, zero means full, and a positive value is the number of writes still
// allowed.
std::atomic<int> FullDisk::writesLeft_{-1};
std::atomic<int> FullDisk::refused_{0};

FullDisk::FullDisk() {
  real_ = sqlite3_vfs_find(nullptr);
  if (!real_ || gReal) throw std::logic_error("FullDisk: no default VFS, or one FullDisk already");
  gReal = real_;
  vfs_ = *real_;
  // SQLite allocates this many bytes for each file, so it must cover the header and the real file
  // together.
  vfs_.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
  vfs_.pNext = nullptr;
  vfs_.zName = "full-disk";
  vfs_.xOpen = Open;
  Free();
  sqlite3_vfs_register(&vfs_, 1);
}

// Connections opened through this VFS must be closed first, since they still point to vfs_ and
// gReal.
FullDisk::~FullDisk() {
  sqlite3_vfs_unregister(&vfs_);
  sqlite3_vfs_register(real_, 1);
  gReal = nullptr;
  Free();
}

bool FullDisk::MayWrite() {
  int left = writesLeft_.load();
  if (left < 0) return true;
  while (left > 0) {
    // A failed exchange reloads left, so the loop retries with the current count and two threads
    // cannot both take the last write. With 2 left, two writes pass and the third is refused and
    // counted.
    if (writesLeft_.compare_exchange_weak(left, left - 1)) return true;
  }
  ++refused_;
  return false;
}

}  // namespace server::test
