#pragma once

#include <cstddef>

namespace vxn::test {

/// Watches the allocations made with operator new on the calling thread for as long as it lives and
/// keeps the size of the largest one: it shows what a piece of code asks for, which a test cannot see
/// from the outside when the memory is freed again before the code returns. The test program that
/// links it gets a replaced global operator new (malloc underneath), so one probe a thread at a time.
class AllocationProbe {
  public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    /// Bytes of the largest single request so far (0: none).
    std::size_t largest() const;
};

} // namespace vxn::test
