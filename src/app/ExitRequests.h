// The signals that ask the program to end from outside: SIGTERM, SIGINT, SIGHUP
// and SIGQUIT (Ctrl+C in a terminal, a logout, a shutdown). Each reaches the GUI
// thread through the event loop as requested(), so that the window closes the way
// the user closes it and releases what it holds in the one place it does. (When
// the desktop session ends, Qt itself closes the windows through the event loop.)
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
