// A preload library for bench/run-window-cpu: it counts the frames a window presents and notes when
// the first one went out, in a small file the benchmark reads while the game runs. It wraps
// SDL_RenderPresent and changes nothing else, so the same figures come from any build of the game.
//   SOS_PRESENT_FILE=counts.bin LD_PRELOAD=libpresent-counter.so sos ...
// The file holds two unsigned 64-bit numbers: the wall-clock time of the first present in
// nanoseconds since the epoch (CLOCK_REALTIME), and the number of presents so far.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

struct SDL_Renderer;

namespace {

struct Counts {
  std::uint64_t firstNanos;
  std::uint64_t presents;
};

Counts* OpenCounts() {
  const char* file = std::getenv("SOS_PRESENT_FILE");
  if (!file || !*file) return nullptr;
  const int fd = open(file, O_RDWR | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return nullptr;
  if (ftruncate(fd, sizeof(Counts)) != 0) {
    close(fd);
    return nullptr;
  }
  void* memory = mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return memory == MAP_FAILED ? nullptr : static_cast<Counts*>(memory);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static Counts* const counts = OpenCounts();
  if (counts) {
    if (counts->presents == 0) {
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      counts->firstNanos = static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
    }
    ++counts->presents;
  }
  if (real) real(renderer);
}
