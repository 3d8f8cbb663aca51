#include "support/base/refused_calls.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

bool refuse_system_calls(std::initializer_list<std::uint32_t> calls, int error)
{
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    // Each test of a call jumps over the tests after it and the allowance, to the refusal.
    for (std::size_t at = 0; at < calls.size(); ++at)
        filter.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls.begin()[at], static_cast<std::uint8_t>(calls.size() - at), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)));
    const sock_fprog program{.len = static_cast<unsigned short>(filter.size()), .filter = filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
