#include "ExitRequests.h"

#include "res.h"

#include <QCoreApplication>
#include <QSocketNotifier>

ExitRequests *ExitRequests::instance()
{
    static ExitRequests *requests = new ExitRequests;
    return requests;
}

ExitRequests::ExitRequests()
    : QObject(QCoreApplication::instance())
{
    const int descriptor = exitSignalDescriptor();
    if (descriptor < 0)
        return;
    auto *notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] {
        clearExitSignals(descriptor);
        emit requested();
    });
}
