#include "Views/Onboarding/OnboardingView.h"

#include "Design/FittedText.h"
#include "Design/MiniRing.h"
#include "Design/OnboardingBackground.h"
#include "Design/Theme.h"
#include "MotionSwitch.h"
#include "OnboardingRig.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "Design/Orb.h"
#include "Views/Onboarding/AnalysisIllustration.h"
#include "Views/Onboarding/AppsIllustration.h"
#include "Views/Onboarding/OnboardingPieces.h"
#include "Views/Onboarding/PermissionCard.h"
#include "Views/Onboarding/PermissionsIllustration.h"
#include "Views/Onboarding/PreviewCard.h"
#include "Views/Onboarding/WelcomeIllustration.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using Step = OnboardingModel::Step;

// The illustrations of the first-run window drawn whole in the window: what reaches past the
// 226 pt slot (the tilted card's corners, cards taller than the slot, their shadows) is drawn, not
// cut at the slot's edges, and the pieces inside the cards show as their looks say.
class OnboardingIllustrationsTest : public ::testing::Test {
protected:
    static constexpr qreal dpr = 2;

    MotionSwitch motion{false};
    OnboardingRig rig;
    std::unique_ptr<OnboardingModel> model = rig.make();
    std::unique_ptr<OnboardingView> view = std::make_unique<OnboardingView>(*model);
    // The window's backdrop alone, to tell what is drawn over it.
    QImage backdrop = OnboardingBackground::pixmap(QSize(760, 600), dpr).toImage();

    void SetUp() override
    {
        // 14 GiB of 16 in use: the ring's arc leaves its last eighth to the track.
        rig.rig.set([](SystemMonitor::Reading& r) {
            r.raw.memoryTotal = 16ull << 30;
            r.raw.memoryUsed = 14ull << 30;
        });
        ASSERT_TRUE(rig.rig.sample());
        view->show();
    }

    QImage picture(const QString& name)
    {
        QCoreApplication::processEvents(); // the illustration shows on the next turn
        const QImage image = WidgetPictures::render(*view, Theme::background, QSize(760, 600), dpr);
        ShellPictures::save(image, "onboarding", name);
        return image;
    }

    QRectF in(const QWidget* widget) const { return QRectF(widget->mapTo(view.get(), QPoint()), widget->size()); }

    // How much lighter (positive) or darker the picture is than the bare backdrop at a point.
    int lift(const QImage& image, QPointF point) const
    {
        return PixelProbe::colorAt(image, point).lightness() - PixelProbe::colorAt(backdrop, point).lightness();
    }

    // The welcome card's own coordinates to the view's.
    QTransform cardToView(const QWidget* illustration) const
    {
        const QPointF centre = in(illustration).topLeft() + QRectF(illustration->contentsRect()).center();
        const QSizeF card = PreviewCard::size();
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(WelcomeIllustration::cardTilt);
        t.scale(1, WelcomeIllustration::cardScaleY);
        t.translate(-card.width() / 2, -card.height() / 2);
        return t;
    }
};

TEST_F(OnboardingIllustrationsTest, TheWelcomeCardIsDrawnWholeWithRoundedCorners)
{
    const QImage image = picture("welcome-card-whole");
    QWidget* illustration = view->illustration();
    ASSERT_NE(qobject_cast<WelcomeIllustration*>(illustration), nullptr);
    EXPECT_EQ(in(view->illustrationSlot()), QRectF(28, 28, 704, 226));
    EXPECT_EQ(in(illustration).adjusted(0, OnboardingView::illustrationOverhang, 0, -OnboardingView::illustrationOverhang),
              in(view->illustrationSlot()))
        << "the slot is the illustration's contents rectangle";

    const QTransform toView = cardToView(illustration);
    const QSizeF card = PreviewCard::size();
    const QRectF bounds = toView.mapRect(QRectF(QPointF(), card));
    EXPECT_TRUE(in(illustration).contains(bounds.marginsAdded(QMarginsF(SoftShadow::reach(OnboardingPieces::shadow(0.3, 26))))))
        << "the tilted card and its shadow lie inside the illustration";
    EXPECT_GT(bounds.height(), 226) << "and reach past the slot";

    // Each corner: just inside its curve, the card's glass; at the square corner, the backdrop. The
    // top trailing corner lies under the floating chip.
    struct Corner {
        const char* name;
        QPointF point;
        QPointF inward;
    };
    const double r = 26;
    const Corner corners[] = {{"top leading", {0, 0}, {1, 1}},
                              {"bottom leading", {0, card.height()}, {1, -1}},
                              {"bottom trailing", {card.width(), card.height()}, {-1, -1}}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        const QPointF curve = c.point + c.inward * r - c.inward * ((r - 4) / std::sqrt(2.0));
        const QPointF square = c.point + c.inward * 2;
        EXPECT_GE(lift(image, toView.map(curve)), 5) << "the glass inside the curve";
        EXPECT_LE(lift(image, toView.map(square)), 2) << "no glass at the square corner";
    }
}

TEST_F(OnboardingIllustrationsTest, TheMiniRingShowsItsTrackAndItsFigureInside)
{
    const QImage image = picture("welcome-ring");
    const QTransform toView = cardToView(view->illustration());
    // The ring's centre in the card: 16 in, under the 14 + 16 + 12 pt of the title bar.
    const QPointF centre(16 + MiniRing::side / 2, 14 + 16 + 12 + MiniRing::side / 2);
    const double a = 340 * M_PI / 180; // clockwise from the top, past the arc's end at 315
    const QPointF onTrack = centre + QPointF(38 * std::sin(a), -38 * std::cos(a));
    const QColor track = PixelProbe::colorAt(image, toView.map(onTrack));
    EXPECT_LE(WidgetPictures::distance(track, Theme::trackSmall), 6) << track.name().toStdString();
    const QColor glass = PixelProbe::colorAt(image, toView.map(centre + QPointF(MiniRing::side / 2 + 8, -40)));
    EXPECT_GE(glass.lightness() - track.lightness(), 8)
        << "the track stands out of the card: " << glass.name().toStdString() << " " << track.name().toStdString();

    // "14,0 Go" in the Part's number font sized to its 60 pt frame, inside the ring's 66 pt hole,
    // on a screen of either density: no ink on the stroke's inner edge.
    const QString label = PreviewCard::memoryLabel(model->monitor().snapshot());
    EXPECT_EQ(label, QStringLiteral("14,0") + QChar(0x00A0) + QStringLiteral("Go"));
    QFont font = Theme::numberFont(19, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.38);
    const FittedText::Line fitted = FittedText::fit(label, font, 60, 0.6);
    EXPECT_LT(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text), 76 - 10);
    EXPECT_EQ(fitted.text, label) << "shrunk, not cut";
    for (const qreal density : {1.0, 2.0}) {
        SCOPED_TRACE(density);
        QImage ring(QSize(92, 92) * density, QImage::Format_ARGB32_Premultiplied);
        ring.setDevicePixelRatio(density);
        ring.fill(Qt::white);
        QPainter painter(&ring);
        MiniRing::paint(painter, QRectF(0, 0, 92, 92), 14.0 / 16, label, false);
        painter.end();
        ShellPictures::save(ring, "onboarding", QStringLiteral("mini-ring-%1x").arg(density));
        // The figure's darkest pixels all lie well inside the hole (radius 33).
        double reach = 0;
        for (int y = 0; y < ring.height(); ++y)
            for (int x = 0; x < ring.width(); ++x)
                if (ring.pixelColor(x, y).lightness() < 110)
                    reach = std::max(reach, std::hypot((x + 0.5) / density - 46, (y + 0.5) / density - 46));
        EXPECT_GT(reach, 20) << "the figure is drawn";
        EXPECT_LT(reach, 33 - 1);
    }
}

TEST_F(OnboardingIllustrationsTest, TheCardTextsKeepTheirLastLinesWhole)
{
    model->setStep(Step::permissions);
    const QImage image = picture("permissions-whole");
    auto* permissions = qobject_cast<PermissionsIllustration*>(view->illustration());
    ASSERT_NE(permissions, nullptr);
    for (PermissionCard* card : {permissions->diskCard(), permissions->notificationsCard()}) {
        SCOPED_TRACE(card->content().title.toStdString());
        QWidget* text = card->textBlock();
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "two lines, not squeezed";
        EXPECT_GE(text->height(), 2 * int(QFontMetricsF(Theme::sans(12.5)).lineSpacing()));
    }
    // "encombrent le disque." ends the disk card's text: the q hangs below the second line's baseline.
    QWidget* text = permissions->diskCard()->textBlock();
    const QFontMetricsF metrics(Theme::sans(12.5));
    const double row = metrics.lineSpacing();
    const double baseline = row + (row - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    const QRectF box = in(text);
    int darkest = 255;
    for (double y = baseline + 1; y < baseline + metrics.descent() - 0.5; y += 0.5)
        for (double x = box.left(); x < box.right(); x += 0.5)
            darkest = std::min(darkest, PixelProbe::colorAt(image, box.topLeft() + QPointF(x - box.left(), y)).lightness());
    EXPECT_LT(darkest, 170) << "the descenders are drawn";
}

TEST_F(OnboardingIllustrationsTest, ShadowsBelowTheSlotFallWhole)
{
    struct Case {
        const char* name;
        Step step;
        std::function<QRectF()> shape; // in the view
        SoftShadow::Style style;
    };
    const auto badge = [this] {
        auto* fan = qobject_cast<AppsIllustration*>(view->illustration());
        return QRectF(in(fan).topLeft() + fan->frameOrigin() + AppsIllustration::badgeOrigin,
                      QSizeF(AppsIllustration::badgeSide, AppsIllustration::badgeSide));
    };
    const auto notifications = [this] {
        auto* permissions = qobject_cast<PermissionsIllustration*>(view->illustration());
        return in(permissions->notificationsCard());
    };
    const Case cases[] = {
        {"badge", Step::how, badge, {OnboardingPieces::shadow(0.3, 30).color, 18, QPointF(0, 20), 30}},
        {"notifications card", Step::permissions, notifications, OnboardingPieces::shadow(0.16, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setStep(c.step);
        const QImage image = picture(QStringLiteral("shadow-") + QString::fromLatin1(c.name).replace(' ', '-'));
        const QRectF shape = c.shape();
        EXPECT_GT(shape.bottom() + c.style.offset.y(), in(view->illustrationSlot()).bottom()) << "it falls past the slot";
        EXPECT_TRUE(in(view->illustration()).contains(shape.marginsAdded(QMarginsF(SoftShadow::reach(c.style)))));
        // Under the shape's leading part, clear of the page pills in the middle.
        const QPointF under(shape.left() + 30, shape.bottom() + 12);
        EXPECT_LE(lift(image, under), -4) << "the shadow darkens the backdrop below the shape";
    }
}

TEST_F(OnboardingIllustrationsTest, TheAnalysisGlowFadesPastTheSlotInsteadOfStoppingAtIt)
{
    model->startAnalysis();
    const QImage image = picture("analysis-glow");
    auto* analysis = qobject_cast<AnalysisIllustration*>(view->illustration());
    ASSERT_NE(analysis, nullptr);
    const QRectF orb = in(analysis->orb());
    const QRectF slot = in(view->illustrationSlot());
    EXPECT_GT(orb.bottom(), slot.bottom());
    // Just inside and just past the slot's bottom, under the orb: tinted alike, no edge between.
    const QPointF inside(orb.center().x() - 40, slot.bottom() - 2);
    const QPointF past(orb.center().x() - 40, slot.bottom() + 2);
    EXPECT_LE(lift(image, past), -3) << "the glow reaches past the slot";
    EXPECT_LE(std::abs(lift(image, inside) - lift(image, past)), 6) << lift(image, inside) << " " << lift(image, past);
}

} // namespace
