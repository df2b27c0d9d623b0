#include "graphics_log.h"

#include <cstdio>

namespace {
graphics_log_fn g_log = nullptr;
}

void graphics_log(const char* message)
{
    if (g_log) {
        g_log(message);
        return;
    }
    std::fprintf(stderr, "%s\n", message);
}

void graphics_set_log(graphics_log_fn fn)
{
    g_log = fn;
}
