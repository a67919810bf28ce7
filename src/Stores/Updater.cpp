/*
 * Keeps copies of the update service's state for the interface to read, and hands requests over to
 * it. The constructor takes the first values, then queued slots compare the service with the
 * copies and emit when they differ. What a check found arrives by signal and becomes the status.
 * With no service the copies start from their defaults and checkNow has no effect.
 */
#include "Stores/Updater.h"

#include "Platform/UpdateFramework.h"

Updater::Updater(const QStringList& arguments, const std::function<std::unique_ptr<UpdateFramework>()>& start,
                 QObject* parent)
    : QObject(parent)
{
    if (arguments.contains(QStringLiteral("--snapshot")) || !start)
        return;
    m_framework = start();
    if (!m_framework)
        return;
    UpdateFramework* framework = m_framework.get();
    m_automaticChecks = framework->automaticChecks();
    m_lastCheck = framework->lastCheck();
    // The service's changes arrive one turn later, after it has recorded them.
    auto followCanCheck = [this, framework] {
        if (framework->canCheck() == m_canCheck)
            return;
        m_canCheck = framework->canCheck();
        Q_EMIT canCheckChanged();
    };
    auto followLastCheck = [this, framework] {
        if (framework->lastCheck() == m_lastCheck)
            return;
        m_lastCheck = framework->lastCheck();
        Q_EMIT lastCheckChanged();
    };
    connect(framework, &UpdateFramework::canCheckChanged, this, followCanCheck, Qt::QueuedConnection);
    connect(framework, &UpdateFramework::lastCheckChanged, this, followLastCheck, Qt::QueuedConnection);
    // canCheck is not copied above, so this first look, one turn later, announces it to whoever
    // has connected by then.
    QMetaObject::invokeMethod(this, followCanCheck, Qt::QueuedConnection);
    connect(framework, &UpdateFramework::foundUpdate, this,
            [this](const QString& version) { setStatus({Status::Kind::available, version}); });
    connect(framework, &UpdateFramework::foundNoUpdate, this, [this] { setStatus({Status::Kind::upToDate, {}}); });
}

Updater::~Updater() = default;

void Updater::setAutomaticChecks(bool on)
{
    // Passed on even when the copy already agrees: the copy is read from the service once, at
    // construction, and may lag behind it.
    if (m_framework)
        m_framework->setAutomaticChecks(on);
    if (on == m_automaticChecks)
        return;
    m_automaticChecks = on;
    Q_EMIT automaticChecksChanged();
}

void Updater::checkNow()
{
    if (m_framework)
        m_framework->checkNow();
}

void Updater::setStatus(Status status)
{
    m_status = std::move(status);
    Q_EMIT statusChanged();
}
