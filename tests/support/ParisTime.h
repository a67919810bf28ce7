#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// While it lives, the local calendar is Paris': the days, midnights and hours the French screens
// show are the same on every machine that runs the tests.
class ParisTime {
public:
    ParisTime()
        : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
    }
    ~ParisTime()
    {
        if (m_previous.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }
    ParisTime(const ParisTime&) = delete;
    ParisTime& operator=(const ParisTime&) = delete;

private:
    QByteArray m_previous;
};
