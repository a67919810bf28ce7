// Review pictures: every design component in its states, written to test-output/design/*.png.
#include "Design/Card.h"
#include "Design/GlassPanel.h"
#include "Design/NacreBackground.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"

#include "WidgetPictures.h"

#include <QFileInfo>
#include <QLabel>

#include <gtest/gtest.h>

using Kind = PillButtonStyle::Kind;

namespace {

QLabel* caption(const QString& text, QWidget* parent, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::sans(12, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: #66666F"));
    label->move(at);
    label->adjustSize();
    return label;
}

void savedAt2x(QWidget& sheet, QSize size, const QString& name)
{
    sheet.resize(size);
    NacreBackground::behind(&sheet);
    sheet.show();
    const QImage image = WidgetPictures::render(sheet, Theme::background, size, 2);
    ASSERT_TRUE(WidgetPictures::save(image, name));
    EXPECT_TRUE(QFileInfo::exists(WidgetPictures::outputFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
}

TEST(DesignPictures, SurfacesAndPills)
{
    QWidget sheet;
    caption(QStringLiteral("glass, shadow on / off; card"), &sheet, {24, 12});
    auto* glass = new GlassPanel(24, Theme::glass, true, &sheet);
    glass->setGeometry(24, 40, 200, 110);
    auto* flat = new GlassPanel(24, Theme::glassStrong, false, &sheet);
    flat->setGeometry(250, 40, 200, 110);
    auto* card = new Card(QMargins(20, 18, 18, 22), 26, Theme::glass, &sheet);
    auto* text = new QLabel(QStringLiteral("Apps à ne jamais toucher"));
    text->setFont(Theme::sans(18));
    card->content()->addWidget(text);
    card->setGeometry(476, 40, 300, 110);

    const Kind kinds[] = {Kind::primary, Kind::secondary, Kind::muted, Kind::glass, Kind::onAccent, Kind::text};
    const char* names[] = {"primary", "secondary", "muted", "glass", "onAccent", "text"};
    const char* states[] = {"enabled", "disabled", "pressed"};
    for (int s = 0; s < 3; ++s)
        caption(QString::fromLatin1(states[s]), &sheet, {24 + 180 * s + 120, 186});
    for (int k = 0; k < 6; ++k) {
        caption(QString::fromLatin1(names[k]), &sheet, {24, 214 + 56 * k + 12});
        for (int s = 0; s < 3; ++s) {
            auto* pill = new PillButton({kinds[k], 40, 15, false, std::nullopt}, QStringLiteral("Quitter"), &sheet);
            if (k == 0 && s == 0)
                pill->setSymbol({QStringLiteral("plus"), 13, QFont::DemiBold, 8});
            pill->setEnabled(s != 1);
            pill->setDown(s == 2);
            pill->move(24 + 180 * s + 110, 214 + 56 * k);
            pill->resize(pill->sizeHint());
        }
    }
    auto* full = new PillButton({Kind::primary, 52, 16, true, std::nullopt}, QStringLiteral("Forcer à quitter"), &sheet);
    full->setGeometry(24, 560, 440, 52);
    savedAt2x(sheet, QSize(800, 640), QStringLiteral("surfaces-and-pills"));
}

} // namespace
