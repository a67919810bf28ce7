#pragma once

#include "Core/PageDirection.h"
#include "Design/PageTransition.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class AnimatedValue;

// Shows one page at a time and animates each change: the old page fades out in place, the new one
// fades in and slides from the side its direction gives. Snapshots move during the change; the live
// page is shown once it is in place. A page lives only while it is shown: the host owns it and
// deletes it when the next one comes.
class PageHost final : public QWidget {
    Q_OBJECT

public:
    explicit PageHost(QWidget* parent = nullptr);

    [[nodiscard]] QWidget* page() const { return m_page; }
    [[nodiscard]] bool isTransitioning() const;

    void setPage(QWidget* page, PageDirection direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void settle();
    void keepOnlyWhatShows();

    QPointer<QWidget> m_page;
    PageTransition m_transition;
    QPixmap m_outgoing;
    QPixmap m_incoming;
    AnimatedValue* m_fadeOut;
    AnimatedValue* m_entry;
    QTimer m_cacheDrop;
};
