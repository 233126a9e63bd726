/*
 * Changes settings of the whole process; with the hard core limit also zero, an unprivileged
 * process cannot raise it again.
 */
#include "ProcessGuards.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

void ProcessGuards::Install() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}
