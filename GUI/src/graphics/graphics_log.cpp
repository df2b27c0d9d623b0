/*
 * Routes diagnostic lines through one process-wide atomic function pointer and keeps a separate
 * per-thread tally of cuts.
 */
#include "graphics_log.h"

#include <atomic>
#include <cstdio>

namespace {
// Set by the application while loader threads may be logging.
std::atomic<graphics_log_fn> g_log{nullptr};
}

void graphics_log(const char* message)
{
    // One load serves both the test and the call, so a concurrent reset to null cannot slip in
    // between.
    if (const graphics_log_fn fn = g_log.load()) {
        fn(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message);
}

void graphics_set_log(graphics_log_fn fn)
{
    g_log.store(fn);
}

void graphics_set_default_log(graphics_log_fn fn)
{
    graphics_log_fn none = nullptr;
    g_log.compare_exchange_strong(none, fn);
}

namespace {
// Never reset, so only differences between two readings on the same thread mean anything.
thread_local long long t_cuts = 0;
}

void graphics_note_cut()
{
    ++t_cuts;
}

long long graphics_cut_count()
{
    return t_cuts;
}
