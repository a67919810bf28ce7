#pragma once

#include "Design/NacreBackground.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

// A page of a given width over the app's pearly backdrop, standing in for the window frame until the
// pages join it.
class TestPageHost final : public QWidget {
public:
    TestPageHost(QWidget* page, QSize size)
        : m_background(new NacreBackground(this))
        , m_page(page)
    {
        page->setParent(this);
        resize(size);
        m_background->setGeometry(rect());
        page->setGeometry(rect());
    }

    // The host and its page as they would be on screen.
    QImage picture(qreal dpr = 2)
    {
        QImage image((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

private:
    NacreBackground* m_background;
    QWidget* m_page;
};
