// The requests to end the program that come from outside it: the signals
// SIGTERM, SIGINT, SIGHUP and SIGQUIT (Ctrl+C in a terminal, a logout, a
// shutdown) and the end of the desktop session. Each reaches the GUI thread
// through the event loop as requested(), so that the window closes the way the
// user closes it and releases what it holds in the one place it does.
#pragma once

#include <QObject>

class ExitRequests : public QObject
{
    Q_OBJECT
public:
    // The one instance for the process, made on first use; from then on the
    // signals no longer end the process by themselves. Call it on the GUI thread.
    static ExitRequests *instance();

signals:
    void requested();

private:
    ExitRequests();
};
