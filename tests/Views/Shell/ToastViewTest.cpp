/*
 * Checks the toast's layout, its painted pixels, its button action and its countdown. Static tests
 * build a view with an empty action and either measure it or render it to an image whose pixels
 * are compared by brightness. The countdown test moves time by hand through an animation driver,
 * so each remaining fraction can be worked out from the toast's duration.
 */
#include "Views/Shell/ToastView.h"

#include "AnimationDriver.h"
#include "Design/PillButton.h"
#include "QtPrinting.h"
#include "WidgetPictures.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Without a label the toast gets no button; the duration is in seconds, while the driver below is
// advanced in milliseconds.
Toast toast(const QString& text, std::optional<QString> label = std::nullopt, double duration = 4)
{
    Toast t;
    t.text = text;
    t.actionLabel = std::move(label);
    t.duration = duration;
    return t;
}

// Integer mean of the three channels, 0 to 255; alpha is ignored.
int brightness(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

TEST(ToastViewTest, AToastWithoutButtonHasNoBarAndTheWiderPadding)
{
    ToastView plain(toast("Mail a été quitté"), {});
    ToastView undo(toast("Mail a été quitté", QString("Rouvrir")), {});
    EXPECT_EQ(plain.button(), nullptr);
    ASSERT_NE(undo.button(), nullptr);
    EXPECT_EQ(plain.sizeHint(), QSize(420, 60)) << "never narrower than 420";

    const QImage bare = WidgetPictures::render(plain, Qt::white, QSize(500, 60));
    const QImage barred = WidgetPictures::render(undo, Qt::white, QSize(500, 60));
    WidgetPictures::save(bare, "toast-plain");
    WidgetPictures::save(barred, "toast-with-button");
    // The countdown bar lies along the bottom edge, lighter than the dark capsule above it.
    EXPECT_GT(brightness(barred.pixel(250, 58)), brightness(bare.pixel(250, 58)) + 20);
    // QRect::right() is x + width - 1, so a margin of 8 in a width of 500 gives 491.
    EXPECT_EQ(undo.button()->geometry().right(), 500 - 8 - 1);
    EXPECT_EQ(undo.button()->height(), 44);
}

TEST(ToastViewTest, TheCheckMarkSitsOnItsCircle)
{
    ToastView view(toast("Fait"), {});
    const QImage image = WidgetPictures::render(view, Qt::white, QSize(420, 60));
    EXPECT_EQ(QColor(image.pixel(12, 30)).rgb(), QColor(43, 43, 50).rgb()) << "left edge of the 40 pt circle";
}

TEST(ToastViewTest, ALongTextIsCutToOneLine)
{
    const QString text = QString("Très long message ").repeated(20);
    ToastView view(toast(text, QString("Annuler")), {});
    view.resize(420, 60);
    // The view is resized first because the cut depends on the width left beside the button.
    EXPECT_LT(view.shownText().size(), text.size());
    EXPECT_TRUE(view.shownText().endsWith(QChar(0x2026)));
}

TEST(ToastViewTest, TheButtonRunsTheActionAndTheCountdownRunsForTheToastsDuration)
{
    AnimationDriver driver;
    int runs = 0;
    ToastView view(toast("Onglets fermés", QString("Restaurer"), 6), [&] { ++runs; });
    view.resize(500, 60);
    EXPECT_DOUBLE_EQ(view.remaining(), 1.0);
    driver.advance(1000);
    EXPECT_DOUBLE_EQ(view.remaining(), 1.0) << "the countdown starts when the toast is first shown";
    view.show();
    view.button()->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(view.isVisible()) << "the press does not dismiss the toast";

    // Linear over the six seconds: half of the bar is left after three.
    driver.advance(3000);
    EXPECT_NEAR(view.remaining(), 0.5, 1e-9);
    // The view is 500 wide, so half a bar ends at x = 250: 240 must be lit and 260 must match the
    // capsule.
    const QImage half = WidgetPictures::render(view, Qt::white, view.size());
    // The bar is the 3 pt along the bottom edge, lighter than the capsule just above it.
    EXPECT_GT(brightness(half.pixel(240, 58)), brightness(half.pixel(240, 54)) + 20);
    EXPECT_LE(std::abs(brightness(half.pixel(260, 58)) - brightness(half.pixel(260, 54))), 6) << "it ends mid-width";
    // 4500 of 6000 ms have now run, which leaves a quarter.
    driver.advance(1500);
    EXPECT_NEAR(view.remaining(), 0.25, 1e-9);
    driver.advance(1500);
    EXPECT_EQ(view.remaining(), 0);
    const QImage spent = WidgetPictures::render(view, Qt::white, view.size());
    EXPECT_LE(std::abs(brightness(spent.pixel(60, 58)) - brightness(spent.pixel(60, 54))), 6) << "no bar left";

    // A hide and show pair must not restart the countdown, or a spent toast would report time left
    // again.
    view.hide();
    view.show();
    driver.advance(1000);
    EXPECT_EQ(view.remaining(), 0) << "shown again, the countdown does not replay";
}

TEST(ToastViewTest, ReadsAsOneElement)
{
    ToastView view(toast("Mail a été quitté", QString("Rouvrir")), {});
    EXPECT_EQ(view.accessibleName(), "Mail a été quitté Rouvrir");
}

} // namespace
