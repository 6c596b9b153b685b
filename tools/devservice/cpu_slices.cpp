#include "cpu_slices.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The kernel's sched_attr; glibc before 2.41 does not declare it.
struct SchedulingAttributes {
    std::uint32_t size = sizeof(SchedulingAttributes);
    std::uint32_t policy = SCHED_OTHER;
    std::uint64_t flags = 0;
    std::int32_t nice = 0;
    std::uint32_t priority = 0;
    std::uint64_t runtime = 0; // for SCHED_OTHER: the slice in ns; 0 is the kernel's default
    std::uint64_t deadline = 0;
    std::uint64_t period = 0;
};

// The shortest slice the kernel accepts.
constexpr std::uint64_t shortSliceNs = 100'000;

void setTurns(std::uint64_t slice, int nice, std::uint32_t policy = SCHED_OTHER) {
#ifdef SYS_sched_setattr
    SchedulingAttributes attributes;
    attributes.policy = policy;
    attributes.nice = nice;
    attributes.runtime = slice;
    syscall(SYS_sched_setattr, 0, &attributes, 0);
#else
    (void)slice;
    (void)nice;
    (void)policy;
#endif
}

} // namespace

namespace cpu_slices {

void preferShortSlices() {
    setTurns(shortSliceNs, getpriority(PRIO_PROCESS, 0));
}

void preferBackgroundTurns() {
    setTurns(0, getpriority(PRIO_PROCESS, 0), SCHED_IDLE);
}

} // namespace cpu_slices
