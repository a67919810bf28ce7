#pragma once

#include "ClientSteps.h"
#include "ScreenPictures.h"
#include "ShadowChecks.h"

#include <QApplication>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <functional>

// What the clients that look at the real app's surfaces write, one line per check, for the test that
// starts them to read:
//   SURFACE <name> ok | SURFACE <name> FAULT <why>     what the picture of a surface shows
//   TEXT <name> <fault>                                texts that overlap or leave their frame
//   CUT <name> <fault>                                 a card squeezed, or a part cut at its edges
//   SHADOW <name> <fault>                              a shadow cut into a hard edge by a container
// Each picture is saved under its name in the folder given.
class SurfaceReport {
public:
    explicit SurfaceReport(QString folder)
        : m_folder(std::move(folder))
        , m_out(stdout)
    {
    }

    QTextStream& out() { return m_out; }

    // Looks at `region` of a window's picture, saves the picture, and says what it found.
    void check(const QString& name, const QImage& picture, QRect region)
    {
        picture.save(m_folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        const QString fault = ScreenPictures::contentFault(picture, region);
        m_out << "SURFACE " << name << (fault.isEmpty() ? QStringLiteral(" ok") : QStringLiteral(" FAULT ") + fault)
              << Qt::endl;
    }

    void checkTexts(const QString& name, const QWidget& root, QRect frame)
    {
        for (const QString& fault : ScreenPictures::textFaults(root, frame))
            m_out << "TEXT " << name << ' ' << fault << Qt::endl;
    }

    void checkCut(const QString& name, const QWidget& card)
    {
        for (const QString& fault : ScreenPictures::cutFaults(card))
            m_out << "CUT " << name << ' ' << fault << Qt::endl;
    }

    void checkShadows(const QString& name, const QWidget& root)
    {
        for (const QString& fault : ShadowChecks::cutShadows(root))
            m_out << "SHADOW " << name << ' ' << fault << Qt::endl;
    }

    // A dialog over the window: its picture from the server, its texts, its edges and its shadows.
    void checkDialog(const QString& name, QWidget& window, const QWidget& dialog)
    {
        const QRect frame = ScreenPictures::inWindow(dialog);
        check(name, ScreenPictures::ofWindow(window), frame);
        checkTexts(name, dialog, QRect(dialog.mapTo(dialog.window(), QPoint(0, 0)), dialog.size()));
        checkCut(name, dialog);
        // The card's own shadow lies in the layer that holds it.
        checkShadows(name, dialog.parentWidget() ? *dialog.parentWidget() : dialog);
    }

private:
    QString m_folder;
    QTextStream m_out;
};

// Until the pixels of what was just shown have reached the server.
inline void settle(int ms = 600)
{
    waitFor([] { return false; }, ms);
}

inline QWidget* shownTopLevel(const std::function<bool(QWidget*)>& fits)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && fits(widget))
            return widget;
    return nullptr;
}
