// The desktop's stop signals for the headless runner (engine/headless/StopSignals.h), on POSIX
// sigaction.
#include "engine/headless/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace tl::stopSignals {

namespace {

// Set from the handler; read between frames and lines.
volatile std::sig_atomic_t gSignal = 0;
volatile std::sig_atomic_t gReading = 0;

extern "C" void onStopSignal(int sig) {
    gSignal = sig;
    if (gReading) {
        constexpr char msg[] = "tapalong: interrupted\n";
        [[maybe_unused]] const ssize_t n = ::write(2, msg, sizeof msg - 1);
        ::_exit(128 + sig);
    }
}

}  // namespace

void install() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a blocked read returns
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int received() {
    return gSignal;
}

void reading(bool blocked) {
    gReading = blocked ? 1 : 0;
}

}  // namespace tl::stopSignals
