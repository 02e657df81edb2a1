// The CPU count behind every "0 threads": the affinity mask, and a cgroup
// quota as cpu.max writes it.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "frame/ordered_workers.h"
#include "frame/usable_cpus.h"

namespace zeltra::frame {
namespace {

TEST(UsableCpus, FollowTheAffinityMask) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 3) GTEST_SKIP() << "needs 3 CPUs";
    // The first two CPUs of the mask, as taskset -c would leave.
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two), ++taken;
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned usable = usable_cpus();
    const WorkerPlan plan = plan_workers(0, 1 << 20, std::nullopt, 1ull << 30);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_LE(usable, 2u);
    EXPECT_GE(usable, 1u);
    EXPECT_LE(plan.threads, 2u);
}

TEST(UsableCpus, CgroupQuotaRoundsUpAndMaxMeansNone) {
    const std::string path = ::testing::TempDir() + "cpu.max";
    const struct {
        const char* text;
        unsigned cpus;
    } cases[] = {{"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000\n", 2},
                 {"50000 100000\n", 1}, {"", 0}, {"100000 0\n", 0}};
    for (const auto& c : cases) {
        FILE* const file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(c.text, file);
        std::fclose(file);
        EXPECT_EQ(cpu_max_quota(path), c.cpus) << c.text;
    }
    std::remove(path.c_str());
    EXPECT_EQ(cpu_max_quota(path), 0u);
}

}  // namespace
}  // namespace zeltra::frame
