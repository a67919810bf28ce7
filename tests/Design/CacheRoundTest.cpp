/*
 * Checks that a cache round keeps the pictures painted since it began and drops the others, for
 * still layers and shadows alike. A Look counts how often its layer really had to be drawn, while
 * kept bytes and pixmap keys tell the same of the shadows. The caches are reached through static
 * functions and are shared between tests, so each look has a name of its own. The second test gets
 * the same result through PageHost when a page is taken away.
 */
#include "Design/CacheRound.h"
#include "Design/PageHost.h"
#include "Design/ShadowCache.h"
#include "Design/SoftShadow.h"
#include "Design/StillLayer.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const SoftShadow::Style cardShadow{QColor(0, 0, 0, 60), 18, QPointF(0, 18), 22};

// How many times a look was drawn anew (rather than copied from the kept picture) over the paints.
struct Look {
    QString name;
    // Raised inside the drawing function, which runs only when there is no kept picture to copy.
    int draws = 0;

    void paint()
    {
        QImage target(120, 80, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::white);
        QPainter painter(&target);
        StillLayer::paint(painter, QRectF(0, 0, 120, 80), name, [this](QPainter& layer, const QRectF& area) {
            ++draws;
            layer.fillRect(area, Qt::blue);
        });
    }
};

// A page that paints one still look and casts one card shadow, as the screens do.
class LookPage final : public QWidget {
public:
    explicit LookPage(Look& look) : m_look(look) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The look paints into an image of its own, not into this widget; what matters here is
        // that the page's paint uses the cache.
        m_look.paint();
        QPainter painter(this);
        ShadowCache::paint(painter, QRectF(20, 20, 100, 60), cardShadow);
    }

private:
    // Only borrowed: the look must outlive the page.
    Look& m_look;
};

TEST(CacheRound, KeepsWhatWasPaintedSinceTheRoundBeganAndLetsTheRestGo)
{
    Look kept{QStringLiteral("round test: painted again")};
    Look left{QStringLiteral("round test: painted before only")};
    kept.paint();
    left.paint();
    // Holding this pixmap keeps its pixels for the comparison at the end, even after the cache has
    // let go of it.
    const QPixmap shadow = ShadowCache::pixmap(QSize(90, 50), SoftShadow::reach(cardShadow), cardShadow, 1);
    const qint64 shadowBytes = ShadowCache::keptBytes();
    ASSERT_GT(shadowBytes, 0);

    // Both looks and the shadow were painted before this point; only what is painted from here to
    // the drop is kept.
    CacheRound::begin();
    kept.paint();
    CacheRound::dropUnused();

    kept.paint();
    left.paint();
    // Three paints and a single drawing, against a second drawing for the look that was left out.
    EXPECT_EQ(kept.draws, 1) << "painted in the round: still copied";
    EXPECT_EQ(left.draws, 2) << "not painted in the round: drawn anew, the same way";
    EXPECT_LT(ShadowCache::keptBytes(), shadowBytes) << "the shadow nobody painted in the round went";
    const QPixmap again = ShadowCache::pixmap(QSize(90, 50), SoftShadow::reach(cardShadow), cardShadow, 1);
    // A pixmap's key identifies its contents in memory, so a new key shows that the shadow was
    // built again rather than found.
    EXPECT_NE(again.cacheKey(), shadow.cacheKey()) << "made again";
    EXPECT_EQ(again.toImage(), shadow.toImage()) << "to the pixel";
}

TEST(CacheRound, AHostLetsGoThePicturesOfThePagesItNoLongerShows)
{
    // Declared before the host, so it is destroyed after the page that refers to it.
    Look look{QStringLiteral("round test: a page's look")};
    PageHost host;
    host.resize(300, 200);
    host.setPage(new LookPage(look), PageDirection::forward);
    QImage shown(host.size(), QImage::Format_ARGB32_Premultiplied);
    // Rendering makes the page paint, which fills both caches.
    host.render(&shown);
    ASSERT_GT(StillLayer::keptBytes(), 0);
    ASSERT_GT(ShadowCache::keptBytes(), 0);

    // With no page left nothing is in use, so both caches must come down to exactly zero,
    // including whatever earlier tests left in them.
    host.setPage(nullptr, PageDirection::forward);
    EXPECT_EQ(StillLayer::keptBytes(), 0);
    EXPECT_EQ(ShadowCache::keptBytes(), 0);
}

} // namespace
