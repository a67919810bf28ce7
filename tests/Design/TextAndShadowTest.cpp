#include "Design/AppIconView.h"
#include "Design/ClampedText.h"
#include "Design/FittedText.h"
#include "Design/GradientBar.h"
#include "Design/IconShadow.h"
#include "Design/SoftShadow.h"
#include "Design/Motion.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"

#include "PixelProbe.h"
#include "QtPrinting.h"
#include "WidgetPictures.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>

#include <gtest/gtest.h>

TEST(FittedText, ShrinksToItsFloorThenCuts)
{
    const QFont font = Theme::numberFont(21, QFont::DemiBold);
    const QString text = QStringLiteral("12,3 / 16\u00A0Go");
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    struct Row {
        const char* trace;
        qreal width;
        qreal scale;
        bool cut;
    };
    const Row rows[] = {
        {"fits", natural + 1, 1, false},
        {"shrinks", natural * 0.9, 0.9, false},
        {"near the floor", natural * 0.84, 0.84, false},
        {"past the floor: cut", natural * 0.6, 0.8, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trace);
        const FittedText::Line line = FittedText::fit(text, font, row.width, 0.8);
        EXPECT_LE(line.scale, row.scale + 1e-9);
        EXPECT_GE(line.scale, std::max(0.8, row.scale - 0.04));
        EXPECT_EQ(line.text.endsWith(QStringLiteral("…")), row.cut);
        EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), row.width + 0.5);
    }
}

TEST(WrappedText, WrapsCentredAndKeepsToItsLineCapByShrinking)
{
    WrappedText headline(Theme::title(QStringLiteral("Ce qui utilise votre"), QStringLiteral("Mac"), QString(), 46), 0, 2, 0.8);
    headline.layout(900);
    EXPECT_EQ(headline.lineCount(), 1);
    EXPECT_EQ(headline.scale(), 1);
    headline.layout(330);
    EXPECT_EQ(headline.lineCount(), 2);
    headline.layout(120);
    EXPECT_LE(headline.lineCount(), 2);
    EXPECT_GE(headline.scale(), 0.8 - 1e-9);

    // A paragraph with 4 pt between its lines grows by them.
    const StyledText body({{QStringLiteral("Rien ne le ralentit en ce moment. Sorvel continue de veiller et vous préviendra si besoin."),
                            Theme::sans(16)}});
    WrappedText tight(body, 0);
    WrappedText spaced(body, 4);
    const qreal a = tight.layout(300);
    const qreal b = spaced.layout(300);
    ASSERT_GE(tight.lineCount(), 2);
    EXPECT_NEAR(b - a, 4 * (tight.lineCount() - 1), 1);
}

TEST(GradientBar, CanBeEmptyInsteadOfADot)
{
    EXPECT_EQ(GradientBar::fillWidth(100, 0, 5), 5);
    EXPECT_EQ(GradientBar::fillWidth(100, 0, 5, true), 0);
    EXPECT_EQ(GradientBar::fillWidth(100, -1, 5, true), 0);
    EXPECT_EQ(GradientBar::fillWidth(100, 0.5, 5, true), 50);
    EXPECT_EQ(GradientBar::fillWidth(100, 1.7, 5, true), 100);
}

TEST(IconShadow, FollowsTheIconOutlineAndIsMadeOnce)
{
    const QImage first = IconShadow::image(QIcon(), AppIconView::Placeholder::app, 48, IconShadow::row, 2);
    const QImage again = IconShadow::image(QIcon(), AppIconView::Placeholder::app, 48, IconShadow::row, 2);
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    const int margin = IconShadow::reach(IconShadow::row);
    EXPECT_EQ(first.width(), int(std::ceil((48 + 2 * margin) * 2.0)));
    // Dark under the tile's centre, clear at the square's corner (the tile is inset by 0.14).
    const QColor centre = PixelProbe::colorAt(first, {margin + 24.0, margin + 24.0});
    const QColor corner = PixelProbe::colorAt(first, {margin + 1.0, margin + 1.0});
    EXPECT_GT(centre.alpha(), 40);
    EXPECT_LT(corner.alpha(), centre.alpha() / 2);
    EXPECT_NE(IconShadow::image(QIcon(), AppIconView::Placeholder::app, 54, IconShadow::card, 2).cacheKey(), first.cacheKey());
}

// The blur is three box passes each way whose every pixel is the mean of its window, the pixels past
// the picture's edges counted as clear. Checked against that, written plainly, on noisy premultiplied
// pixels at the radii the app's shadows use and at the picture's edges.
TEST(SoftShadow, BlursExactlyAsThreeBoxMeansEachWay)
{
    const auto plainPass = [](const QImage& in, int radius, bool horizontal) {
        QImage out = in.copy();
        const int window = 2 * radius + 1;
        for (int y = 0; y < in.height(); ++y)
            for (int x = 0; x < in.width(); ++x) {
                int sum[4] = {0, 0, 0, 0};
                for (int d = -radius; d <= radius; ++d) {
                    const int px = horizontal ? x + d : x, py = horizontal ? y : y + d;
                    if (px < 0 || py < 0 || px >= in.width() || py >= in.height())
                        continue;
                    const QRgb p = in.pixel(px, py);
                    sum[0] += qAlpha(p), sum[1] += qRed(p), sum[2] += qGreen(p), sum[3] += qBlue(p);
                }
                out.setPixel(x, y, qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window));
            }
        return out;
    };
    QImage noise(53, 37, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525 + 1013904223;
            const int alpha = int(seed >> 24);
            noise.setPixel(x, y, qRgba(alpha * int((seed >> 16) & 255) / 255, alpha * int((seed >> 8) & 255) / 255,
                                       alpha * int(seed & 255) / 255, alpha));
        }
    // blur (points), density → the box radius in pixels: (sqrt(4σ² + 1) − 1) / 2 rounded, σ = blur / 2 × density.
    const struct { qreal blur, dpr; int radius; } cases[] = {{2, 1, 1}, {9, 1, 4}, {22, 1, 11}, {22, 2, 22}, {60, 1, 30}};
    for (const auto& c : cases) {
        QImage expected = noise.copy();
        for (int pass = 0; pass < 3; ++pass) {
            expected = plainPass(expected, c.radius, true);
            expected = plainPass(expected, c.radius, false);
        }
        QImage blurred = noise.copy();
        SoftShadow::blur(blurred, c.blur, c.dpr);
        EXPECT_EQ(blurred, expected) << "blur " << c.blur << " at " << c.dpr;
    }
}

// A long card's shadow is drawn from a short one: it must look like the shadow rendered whole.
TEST(SoftShadow, ALongShapeLooksAsIfRenderedWhole)
{
    const SoftShadow::Style styles[] = {{QColor(0, 0, 0, 40), 18, QPointF(0, 8), 26},
                                        {QColor(20, 30, 60, 90), 9, QPointF(3, -2), -1}};
    const QSize sizes[] = {{300, 2400}, {1800, 60}, {120, 120}};
    for (const SoftShadow::Style& style : styles)
        for (const QSize size : sizes) {
            QWidget parent;
            parent.resize(size + QSize(200, 200));
            QWidget card(&parent);
            card.setGeometry(QRect(QPoint(100, 100), size));
            SoftShadow shadow(&card, style);
            const QImage whole = SoftShadow::render(size, SoftShadow::reach(style), style, 1);
            QImage drawn(shadow.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.fill(Qt::transparent);
            static_cast<QWidget&>(shadow).render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
            ASSERT_EQ(drawn.size(), whole.size());
            int worst = 0;
            for (int y = 0; y < whole.height(); y += 7)
                for (int x = 0; x < whole.width(); x += 5)
                    worst = std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
            EXPECT_LE(worst, 2) << size.width() << "x" << size.height();
            // However long the shape, the rendered one stays short.
            EXPECT_LE(SoftShadow::compactSize(size, style).height(), 400);
            EXPECT_LE(SoftShadow::compactSize(size, style).width(), 400);
        }
}

// The whole shadow is kept per size: a card that changes size casts the shadow of its new size, and
// a repaint of part of the shadow draws that part as the whole one would.
TEST(SoftShadow, FollowsItsCardsSizeAndRepaintsAPartAsTheWhole)
{
    const SoftShadow::Style style{QColor(20, 30, 60, 90), 22, QPointF(0, 18), 26};
    QWidget parent;
    parent.resize(1400, 900);
    QWidget card(&parent);
    card.setGeometry(100, 100, 700, 300);
    SoftShadow shadow(&card, style);
    // Shown, so that the card's new sizes reach its shadow as they are set.
    parent.show();
    const auto draw = [&shadow](const QRect& part) {
        QImage drawn(shadow.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        static_cast<QWidget&>(shadow).render(&drawn, part.topLeft(), QRegion(part), QWidget::DrawChildren);
        return drawn;
    };
    // The last one is too large to keep whole and is stretched at each paint.
    for (const QSize size : {QSize(700, 300), QSize(1000, 500), QSize(300, 120), QSize(1200, 2000)}) {
        SCOPED_TRACE(size.width());
        card.resize(size);
        const QImage whole = draw(shadow.rect());
        QWidget otherParent;
        otherParent.resize(parent.size());
        QWidget other(&otherParent);
        other.setGeometry(card.geometry());
        SoftShadow fresh(&other, style);
        otherParent.show();
        ASSERT_EQ(fresh.size(), shadow.size());
        QImage expected(fresh.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        static_cast<QWidget&>(fresh).render(&expected, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(whole, expected);

        const QRect corner(shadow.width() - 90, shadow.height() - 70, 90, 70);
        const QImage part = draw(corner);
        EXPECT_EQ(part.copy(corner), whole.copy(corner));
    }
}

TEST(SoftShadow, FallsPastTheContainersAroundItsCardAndGoesWithAHiddenCard)
{
    const SoftShadow::Style style{QColor(20, 30, 60, 90), 22, QPointF(0, 18), 26};
    QWidget page;
    page.resize(800, 600);
    auto* column = new QWidget(&page);
    column->setGeometry(20, 20, 700, 500);
    for (bool says : {false, true}) {
        SCOPED_TRACE(says);
        // A row as tall as its cards: a shadow kept inside it would be cut along its bottom. A row of
        // its own class lets the shadow through only when it says it draws nothing.
        QWidget* row = says ? new QFrame(column) : new QWidget(column);
        if (says)
            row->setProperty(Overhang::passThrough, true);
        row->setGeometry(0, 100, 700, 200);
        auto* card = new QWidget(row);
        card->setGeometry(10, 0, 300, 200);
        auto* shadow = new SoftShadow(card, style);
        page.show();
        row->show();
        EXPECT_EQ(shadow->parentWidget(), column);
        EXPECT_EQ(shadow->geometry(), QRect(10, 100, 300, 200).marginsAdded(SoftShadow::reach(style)));
        row->move(0, 150);
        EXPECT_EQ(shadow->geometry().top(), 150 - SoftShadow::reach(style).top()) << "it follows the row";
        delete row;
    }
    // Rows are often filled before they are put in their column: the shadow climbs once they are.
    auto* filled = new QWidget;
    auto* inner = new QWidget;
    auto* early = new QWidget(inner);
    early->setGeometry(0, 0, 300, 200);
    auto* earlyShadow = new SoftShadow(early, style);
    inner->setParent(filled);
    filled->setParent(column);
    EXPECT_EQ(earlyShadow->parentWidget(), column);
    delete filled;

    auto* other = new QFrame(column);
    other->setGeometry(0, 0, 700, 200);
    auto* card = new QWidget(other);
    EXPECT_EQ((new SoftShadow(card, style))->parentWidget(), other) << "a container that may draw keeps it";

    // A card hidden before its page is shown casts no shadow, however it was sized.
    QWidget later;
    later.resize(800, 600);
    auto* hidden = new QWidget(&later);
    auto* laterShadow = new SoftShadow(hidden, style);
    hidden->hide();
    later.show();
    EXPECT_FALSE(laterShadow->isVisible());
}

// A clamped paragraph keeps its lines shaped between paints: it must draw them as QPainter::drawText
// draws each line in its row, and follow a new text or width at once.
TEST(ClampedText, DrawsItsKeptLinesAsDrawnInPlace)
{
    struct InPlace final : QWidget {
        const ClampedText* text = nullptr;
        QFont font;
        QColor color;
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(color);
            const qreal step = QFontMetricsF(font).lineSpacing();
            qreal y = 0;
            for (const QString& line : text->lines(width())) {
                painter.drawText(QRectF(0, y, width(), step), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 line);
                y += step;
            }
        }
    };
    const QString texts[] = {
        QStringLiteral("Élément d’arrière-plan · 3 % du processeur, gardé ouvert depuis hier soir à 21 h 30"),
        QStringLiteral("Fermer les onglets en arrière-plan"),
        QStringLiteral("Quitter"),
    };
    const QFont fonts[] = {Theme::sans(15, QFont::DemiBold), Theme::sans(12.5)};
    for (const QFont& font : fonts) {
        ClampedText clamped(texts[0], font, Theme::inkSecondary, 2);
        InPlace reference;
        reference.text = &clamped;
        reference.font = font;
        reference.color = Theme::inkSecondary;
        for (const QString& text : texts)
            for (const int width : {320, 140, 600})
                for (const qreal dpr : {1.0, 2.0}) {
                    SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width) + " x" + std::to_string(dpr));
                    clamped.setText(text);
                    const QSize size(width, clamped.heightForWidth(width));
                    EXPECT_EQ(WidgetPictures::render(clamped, Theme::background, size, dpr),
                              WidgetPictures::render(reference, Theme::background, size, dpr));
                }
    }
}

TEST(Motion, TheNamedEaseOuts)
{
    EXPECT_DOUBLE_EQ(Motion::listChange().duration(), 0.3);
    EXPECT_DOUBLE_EQ(Motion::quickChange().duration(), 0.25);
    EXPECT_GT(Motion::quickChange().progressAt(0.05), 0.2); // eased out: fast first
}
