#include "ExitRequests.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdlib>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

ExitRequests *theInstance = nullptr;
bool requestReceived = false;

extern "C" void announceExit()
{
    if (theInstance)
        emit theInstance->exiting();
}

#ifdef _WIN32

// A Windows program is asked to end through its windows, which Qt turns into
// close events.
int signalDescriptor()
{
    return -1;
}

void clearSignals(int)
{
}

#else

int signalPipe[2] = {-1, -1};

extern "C" void writeSignal(int signal)
{
    const int savedErrno = errno;
    const char byte = char(signal);
    // A full pipe already holds a request; this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

bool openSignalPipe()
{
    if (::pipe(signalPipe) != 0)
        return false;
    for (const int fd : signalPipe) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

// From here on each of the signals makes the returned descriptor readable
// instead of ending the process; one that the process was started ignoring
// stays ignored. -1 when the descriptor cannot be made.
int signalDescriptor()
{
    if (!openSignalPipe())
        return -1;
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        // nohup and background jobs start a program with some of these ignored.
        struct sigaction current;
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
    return signalPipe[0];
}

// Reads away what the signals left on the descriptor.
void clearSignals(int descriptor)
{
    char bytes[64];
    while (::read(descriptor, bytes, sizeof bytes) > 0) {
    }
}

#endif

} // namespace

ExitRequests *ExitRequests::instance()
{
    if (!theInstance)
        theInstance = new ExitRequests;
    return theInstance;
}

bool ExitRequests::received()
{
    return requestReceived;
}

ExitRequests::ExitRequests()
    : QObject(QCoreApplication::instance())
{
    // Once for the process, whichever instance comes first.
    [[maybe_unused]] static const int atExit = std::atexit(announceExit);
    const int descriptor = signalDescriptor();
    if (descriptor < 0)
        return;
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] {
        clearSignals(descriptor);
        requestReceived = true;
        emit requested();
        // A box waiting for an answer runs an event loop of its own: this ends
        // it too, and any loop started after it ends at once.
        QCoreApplication::exit(0);
    });
}

ExitRequests::~ExitRequests()
{
    theInstance = nullptr;
}
