/* Loaded into the real program (LD_PRELOAD) by the tests that stop or kill
   it in the middle of a batch: every rename and every positioned write
   waits a little first, so that a batch of a few thousand files lasts long
   enough to be caught in the middle. The milliseconds come from
   CORVANE_TEST_PAUSE_MS (2 when unset). */
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <sys/types.h>

namespace {

void Pause() {
    static long Ms = -1;
    if (Ms < 0) {
        const char* Text = getenv("CORVANE_TEST_PAUSE_MS");
        Ms = Text ? atol(Text) : 2;
    }
    const timespec Wait = {Ms / 1000, (Ms % 1000) * 1000000L};
    nanosleep(&Wait, nullptr);
}

template <class F> F* Real(const char* Name) {
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, Name));
}

} // namespace

extern "C" {

int renameat2(int FromDir, const char* From, int ToDir, const char* To, unsigned Flags) {
    static auto* Next = Real<int(int, const char*, int, const char*, unsigned)>("renameat2");
    Pause();
    return Next(FromDir, From, ToDir, To, Flags);
}

ssize_t pwrite64(int Fd, const void* Buffer, size_t Count, off_t Offset) {
    static auto* Next = Real<ssize_t(int, const void*, size_t, off_t)>("pwrite64");
    Pause();
    return Next(Fd, Buffer, Count, Offset);
}

ssize_t pwrite(int Fd, const void* Buffer, size_t Count, off_t Offset) {
    return pwrite64(Fd, Buffer, Count, Offset);
}
}
