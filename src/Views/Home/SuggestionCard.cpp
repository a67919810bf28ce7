/*
 * Shows one suggestion as a painted glass surface with a single child button, and turns clicks
 * into requests for the app's details or its quit. HomeRules::cardAction decides the button's role
 * in two places: applyAction dresses the button from it, and the click handler asks it again to
 * choose the signal. The setters compare before they store, then redress the button, schedule a
 * repaint, or both. Only the button is a widget; paintEvent draws the rest and takes its right
 * limit from the button's x, so place() has to run after each change of size or of button text.
 */
#include "Views/Home/SuggestionCard.h"

#include "Design/ContinuousShape.h"
#include "Design/FittedText.h"
#include "Design/GlassPanel.h"
#include "Design/SoftShadow.h"
#include "Design/Theme.h"
#include "Views/Shared/AppPicture.h"
#include "Views/Home/HomeRules.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal padding = 16;
constexpr qreal iconFrame = 46;
// Larger than iconFrame on purpose: centred on the 46 frame, the picture overhangs it by 4 on each
// side, while the layout counts only the 46. The text starts at 16 + 46 + 10 = 72, which leaves 6
// clear of the picture's edge at 66.
constexpr qreal iconSide = 54;
constexpr qreal identityGap = 10;
constexpr qreal nameHeight = 21;
constexpr qreal noteHeight = 17;
constexpr qreal tileGap = 14;
constexpr qreal buttonHeight = 38;

PillButtonStyle styleFor(HomeRules::CardAction action)
{
    const auto kind = action == HomeRules::CardAction::solutionsPrimary ? PillButtonStyle::Kind::primary
                                                                        : PillButtonStyle::Kind::secondary;
    return {kind, buttonHeight, 14, false, 18.0};
}

} // namespace

SuggestionCard::SuggestionCard(const AppUsage& app, bool primary, bool tile, QWidget* parent)
    : Pressable(parent)
    , m_app(app)
    , m_primary(primary)
    , m_tile(tile)
    , m_button(new PillButton(styleFor(HomeRules::cardAction(app, primary)), QString(), this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    if (parent)
        new SoftShadow(this, GlassPanel::shadowStyle(radius));
    connect(this, &Pressable::clicked, this, [this] { Q_EMIT detailRequested(m_app); });
    // The action is worked out at the time of the click from the current m_app and m_primary, so
    // setApp can change the button's role without connecting it again.
    connect(m_button, &PillButton::clicked, this, [this] {
        if (HomeRules::cardAction(m_app, m_primary) == HomeRules::CardAction::quit)
            Q_EMIT quitRequested(m_app);
        else
            Q_EMIT detailRequested(m_app);
    });
    applyAction();
}

// Both comparisons need the old values, so they come before the assignments. They are kept apart
// because they lead to different work: a new figure, note, name or picture repaints the card,
// while a new action or rank redresses the button. Pictures are compared by cache key, without
// looking at their pixels.
void SuggestionCard::setApp(const AppUsage& app, bool primary)
{
    const bool changed = HomeRules::amount(app) != HomeRules::amount(m_app) || app.statusNote() != m_app.statusNote()
        || app.name != m_app.name || app.icon.cacheKey() != m_app.icon.cacheKey();
    const bool actionChanged = primary != m_primary || HomeRules::cardAction(app, primary) != HomeRules::cardAction(m_app, m_primary);
    m_app = app;
    m_primary = primary;
    if (actionChanged)
        applyAction();
    if (changed)
        update();
}

void SuggestionCard::setTabNote(const std::optional<QString>& note)
{
    if (note == m_tabNote)
        return;
    m_tabNote = note;
    update();
}

// The flag shows only while the action is quit. If the card turns to "Solutions" meanwhile,
// applyAction leaves the button enabled and the flag keeps its value.
void SuggestionCard::setQuitting(bool quitting)
{
    if (quitting == m_quitting)
        return;
    m_quitting = quitting;
    applyAction();
}

// Only an absent tab note falls back to the status note; one that is present but empty still
// replaces it.
QString SuggestionCard::note() const
{
    return m_tabNote.value_or(m_app.statusNote());
}

// Sets every property of the button in both branches, so nothing of the former role remains, such
// as the disabled state of a quit under way. place() comes last because the button's width hint
// follows its text, and its right edge must stay put when "Quitter" becomes "Fermeture…".
void SuggestionCard::applyAction()
{
    const HomeRules::CardAction action = HomeRules::cardAction(m_app, m_primary);
    m_button->setStyle(styleFor(action));
    if (action == HomeRules::CardAction::quit) {
        m_button->setText(m_quitting ? QStringLiteral("Fermeture…") : QStringLiteral("Quitter"));
        m_button->setEnabled(!m_quitting);
        m_button->setToolTip(QStringLiteral("Quitte ") + m_app.name
                             + QStringLiteral(" normalement : l'app vous demandera d'enregistrer vos documents si besoin."));
    } else {
        m_button->setText(QStringLiteral("Solutions"));
        m_button->setEnabled(true);
        m_button->setToolTip(QStringLiteral("Voir les solutions pour ") + m_app.name);
    }
    m_button->setAccessibleName(m_button->text());
    place();
}

// The identity block is max(46, 21 + 17) = 46 high. A tile stacks the button under it: 46 + 14 +
// 38 + 32 of padding = 130. A row sets them side by side: max(46, 38) + 32 = 78.
QSize SuggestionCard::sizeHint() const
{
    const qreal identity = std::max(iconFrame, nameHeight + noteHeight);
    const qreal height = m_tile ? identity + tileGap + buttonHeight : std::max(identity, buttonHeight);
    return {m_tile ? 220 : 600, int(std::ceil(height + 2 * padding))};
}

QPainterPath SuggestionCard::hitShape() const
{
    return ContinuousShape::roundedRect(QRectF(rect()), radius);
}

void SuggestionCard::resizeEvent(QResizeEvent*)
{
    place();
}

void SuggestionCard::place()
{
    const QSize hint = m_button->sizeHint();
    const int x = int(width() - padding - hint.width());
    // A tile keeps the button on the bottom padding; a row centres it, so a 38-high button in a
    // 78-high card sits at y = 20.
    const int y = m_tile ? int(height() - padding - hint.height()) : (height() - hint.height()) / 2;
    m_button->setGeometry(x, y, hint.width(), hint.height());
}

void SuggestionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    GlassPanel::paintSurface(painter, QRectF(rect()), radius, Theme::glass);

    const qreal identityTop = m_tile ? padding : (height() - iconFrame) / 2;
    QRectF icon(0, 0, iconSide, iconSide);
    icon.moveCenter(QPointF(padding + iconFrame / 2, identityTop + iconFrame / 2));
    AppPicture::paintShadow(painter, icon, m_app, IconShadow::card, IconShadow::card.offset);
    AppPicture::paint(painter, icon, m_app);

    // The amount: the figure and its unit word on one baseline, shrinking together to 0.8.
    const HomeRules::Amount amount = HomeRules::amount(m_app);
    QFont figureFont = Theme::numberFont(22, QFont::DemiBold);
    figureFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    const QFont unitFont = Theme::sans(12.5);
    // Measured at full size, with a gap of 4 between figure and unit; the scale below is the room
    // divided by this width.
    const qreal amountWidth = QFontMetricsF(figureFont).horizontalAdvance(amount.figure) + 4
        + QFontMetricsF(unitFont).horizontalAdvance(amount.unit);
    const qreal textLeft = padding + iconFrame + identityGap;
    qreal textRight = width() - padding;
    QRectF amountRect;
    if (m_tile) {
        // In a tile the amount shares the bottom line with the button, and the name above keeps
        // the full width. With the button at x = 114, the room is 114 - 4 - 16 = 94.
        const qreal room = m_button->x() - 4 - padding;
        amountRect = QRectF(padding, height() - padding - buttonHeight, std::min(room, amountWidth), buttonHeight);
    } else {
        const qreal right = m_button->x() - 14;
        // In a row the amount is served first, against the button, and the name gets what is left
        // of it. The floor at 0 keeps the width from turning negative on a narrow card.
        const qreal w = std::min(amountWidth, std::max<qreal>(0, right - textLeft - 8));
        amountRect = QRectF(right - w, 0, w, height());
        textRight = amountRect.left() - 8;
    }
    // An amount 100 wide with room for 90 is drawn at 0.9; with room for 50 it stops at 0.8.
    const qreal scale = amountWidth > amountRect.width() && amountWidth > 0 ? std::max(0.8, amountRect.width() / amountWidth) : 1;
    QFont figure = figureFont;
    QFont unit = unitFont;
    figure.setPointSizeF(figure.pointSizeF() * scale);
    unit.setPointSizeF(unit.pointSizeF() * scale);
    const qreal baseline = amountRect.center().y() + QFontMetricsF(figure).ascent() / 2 - 2;
    painter.setFont(figure);
    painter.setPen(Theme::ink);
    painter.drawText(QPointF(amountRect.left(), baseline), amount.figure);
    painter.setFont(unit);
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QPointF(amountRect.left() + QFontMetricsF(figure).horizontalAdvance(amount.figure) + 4 * scale, baseline),
                     amount.unit);

    // The name and note make a block of 38, centred in the 46 frame, so it starts 4 below the
    // frame's top.
    const qreal top = identityTop + (iconFrame - nameHeight - noteHeight) / 2;
    const qreal w = std::max<qreal>(0, textRight - textLeft);
    FittedText::draw(painter, QRectF(textLeft, top, w, nameHeight), m_app.name, Theme::sans(16, QFont::DemiBold), 1,
                     Qt::AlignLeft, Theme::ink);
    FittedText::draw(painter, QRectF(textLeft, top + nameHeight, w, noteHeight), note(), Theme::sans(13), 1, Qt::AlignLeft,
                     Theme::inkSecondary);
}
