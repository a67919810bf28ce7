#pragma once

#include <QObject>

// Requests from outside the program to end it: the session closing, an interrupt typed in a terminal.
// The object lives on the main thread and the request arrives there as a signal, outside any signal
// handler, so the receiver may do anything an ordinary slot does.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void terminationRequested();
};
