#pragma once
// Counts copies of page objects. A page object is built once and moved from
// the interpreter to its page; a copy on that road costs a record and its
// shared members' counts for every object of a large document. A test
// reads the count around a load to hold that. A copy adds one to a relaxed
// atomic; a move and a relocation by a container add nothing; as a
// [[no_unique_address]] member the counter takes no room in its object.

#include <atomic>
#include <cstdint>

class ShapeCopyCount {
public:
    ShapeCopyCount() = default;
    ShapeCopyCount(const ShapeCopyCount&) noexcept { s_copies.fetch_add(1, std::memory_order_relaxed); }
    ShapeCopyCount(ShapeCopyCount&&) noexcept = default;
    ShapeCopyCount& operator=(const ShapeCopyCount&) noexcept
    {
        s_copies.fetch_add(1, std::memory_order_relaxed);
        return *this;
    }
    ShapeCopyCount& operator=(ShapeCopyCount&&) noexcept = default;

    // Copies made so far, on every thread.
    static std::int64_t copies() { return s_copies.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::int64_t> s_copies{0};
};
