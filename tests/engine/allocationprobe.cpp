#include "tests/engine/allocationprobe.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_watching = false;
thread_local std::size_t t_largest = 0;

} // namespace

// The replaceable global forms; the array and nothrow forms of the library call these.
void* operator new(std::size_t size) {
    if (t_watching && size > t_largest)
        t_largest = size;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vxn::test {

AllocationProbe::AllocationProbe() {
    t_largest = 0;
    t_watching = true;
}

AllocationProbe::~AllocationProbe() {
    t_watching = false;
}

std::size_t AllocationProbe::largest() const {
    return t_largest;
}

} // namespace vxn::test
