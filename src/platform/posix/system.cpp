/*
 * Process-level helpers for POSIX: the executable's path, the environment list, the user
 * configuration directory, errno access, sleeping, a monotonic clock, running a function on a
 * thread with a large stack, and glibc allocator tuning. Apart from errno and the environment they
 * share no state.
 */
#include "platform/system.h"

#include <cerrno>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace kesta::platform {

std::string executable_path()
{
    char buffer[4096];
    // readlink adds no NUL, so the returned length builds the string; failure or an empty link
    // gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::vector<std::string> environment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::string user_config_dir()
{
    // XDG_CONFIG_HOME wins when set and non-empty, then HOME plus "/.config"; empty when neither
    // is usable.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    return {};
}

bool file_exists(const std::string& path)
{
    struct stat info;
    // Only regular files count, so a directory at the path gives false.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int last_error() { return errno; }

void set_last_error(int number) { errno = number; }

void sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    // Splits milliseconds into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns.
    timespec wanted { ms / 1000, static_cast<long>(ms % 1000) * 1000000L };
    timespec left {};
    while (nanosleep(&wanted, &left) != 0 && errno == EINTR)
        wanted = left; // a signal cut the sleep short: sleep the rest
}

std::uint64_t monotonic_ms()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

namespace {

// Carries the function and its result between the caller and the new thread; it lives on the
// caller's stack, which stays valid because the caller joins before returning.
struct ThreadCall {
    const std::function<int()>* body;
    int result = 0;
};

void* thread_entry(void* argument)
{
    auto* call = static_cast<ThreadCall*>(argument);
    call->result = (*call->body)();
    return nullptr;
}

} // namespace

int run_with_large_stack(const std::function<int()>& body)
{
    // Procedures nest 5000 deep and each level is several evaluator frames.
    constexpr size_t kStackSize = size_t(1) << 30;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackSize);
    ThreadCall call { &body };
    pthread_t thread;
    if (pthread_create(&thread, &attributes, thread_entry, &call) != 0) {
        pthread_attr_destroy(&attributes);
        return body(); // no thread to be had: run on this stack
    }
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    return call.result;
}

void tune_allocator()
{
#if defined(__GLIBC__)
    // Allocations of 32 MiB and more get their own mappings, and free memory at the top of the
    // heap is handed back only once it reaches 128 MiB.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

} // namespace kesta::platform
