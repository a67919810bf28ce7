/*
 * Shows one app of the live lists as a painted glass row with child widgets for the two figures
 * and the action. A reading enters through setApp, which compares it with the state on show,
 * stores it, then refreshes only the parts that differ; setPending merely parks a reading until
 * applyPending passes it to setApp. Geometry comes from LiveRowLayout for the current size and
 * compact flag, so placing, painting and partial repaints agree on the same slots. The name, badge
 * and note are laid out once per text width and kept in m_texts, which both painting and badge
 * placement rely on.
 */
#include "Views/Live/AppRow.h"

#include "Design/CapsuleChip.h"
#include "Design/ContinuousShape.h"
#include "Design/GlassPanel.h"
#include "Design/FittedText.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Views/Shared/AppPicture.h"
#include "Views/Live/LiveRowLayout.h"
#include "Views/Live/UsageColumn.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace {

using AppRowModel::Action;
using AppRowModel::Badge;

// The name band and the note band are stacked and centred together on the text column: 20 + 17 =
// 37 in height, so the stack starts 18.5 above the column's centre. badgeRect and paintEvent both
// derive their top from this sum and must stay in step.
constexpr qreal nameHeight = 20;
constexpr qreal noteHeight = 17;
constexpr qreal badgeGap = 7;
constexpr qreal iconSide = 48;

// Splits the actions between the two kinds of control: true gives a clickable PillButton, false a
// passive CapsuleChip, except for none, which applyAction handles apart.
bool isButton(Action action)
{
    return action == Action::pause || action == Action::resume || action == Action::restore
        || action == Action::solutions || action == Action::quit;
}

PillButtonStyle buttonStyle(Action action)
{
    const auto kind = action == Action::solutions ? PillButtonStyle::Kind::primary : PillButtonStyle::Kind::secondary;
    return {kind, 36, 13.5, false, action == Action::pause ? 16.0 : 18.0};
}

CapsuleChip::Style chipStyle(Action action)
{
    if (action == Action::closedChip)
        return CapsuleChip::rowChip(Theme::okSoft, Theme::okInk);
    return CapsuleChip::rowChip(Theme::control, Theme::inkTertiary);
}

// Any badge other than throttle is worded as unused, so callers check for Badge::none first.
QString badgeText(const AppUsage& app, Badge badge)
{
    if (badge == Badge::throttle)
        return QStringLiteral("Au ralenti");
    return QStringLiteral("Inutilisée · ") + Format::duration(app.idleFor.value_or(0));
}

} // namespace

AppRow::AppRow(const AppUsage& app, const AppRowModel::Facts& facts, bool compact, QWidget* parent)
    : Pressable(parent)
    , m_compact(compact)
    , m_cpu(new UsageColumn({}, this))
    , m_memory(new UsageColumn({}, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    // The closed flag is read at the time of the click, since the same row can turn closed after
    // this connection is made.
    connect(this, &Pressable::clicked, this, [this] {
        if (!m_facts.closed)
            Q_EMIT detailRequested(m_app);
    });
    m_facts.closed = !facts.closed; // so the first setApp applies the closed look either way
    setApp(app, facts);
}

void AppRow::setPending(AppUsage app, const AppRowModel::Facts& facts)
{
    m_pending = Pending{std::move(app), facts};
}

void AppRow::applyPending()
{
    if (!m_pending)
        return;
    // The reading is moved out first because setApp clears m_pending; references into the optional
    // would be left dangling halfway through.
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    setApp(pending.app, pending.facts);
}

// Works out every difference before overwriting the members, as each comparison needs the old
// state. The order after that matters too: applyAction and applyClosed read m_app and m_facts, so
// they run once these are stored.
void AppRow::setApp(const AppUsage& app, const AppRowModel::Facts& facts)
{
    // A reading given directly replaces a parked one, which would otherwise be applied later over
    // newer data.
    m_pending.reset();
    const Action action = AppRowModel::action(app, facts);
    const Badge badge = AppRowModel::badge(app, facts);
    const QString note = AppRowModel::note(app, facts);
    // An unused badge can stay the same badge while its duration moves on, so its wording is
    // compared as well. That last test is reached only when both badges are equal, which keeps
    // badgeText away from Badge::none.
    const bool textChanged = app.name != m_app.name || note != m_note || badge != m_badge
        || (badge == Badge::unused && badgeText(app, badge) != badgeText(m_app, m_badge));
    // The cache key stands for the icon's contents, which spares a comparison of pixels on each
    // reading.
    const bool iconChanged = app.icon.cacheKey() != m_app.icon.cacheKey() || app.kind != m_app.kind;
    const bool closedChanged = facts.closed != m_facts.closed;
    // The name counts here because some action tooltips quote it, and quitting because it changes
    // the button's text and enabled state.
    const bool actionChanged = action != m_action || facts.quitting != m_facts.quitting || app.name != m_app.name;

    m_app = app;
    m_facts = facts;
    m_note = note;
    m_badge = badge;
    m_cpu->setFigure(AppRowModel::processor(app.cpu, facts.closed));
    m_memory->setFigure(AppRowModel::memory(app.memory, facts.closed));
    if (actionChanged) {
        m_action = action;
        applyAction();
    }
    if (closedChanged)
        applyClosed();
    const LiveRowLayout layout = LiveRowLayout::at(size(), m_compact);
    if (textChanged) {
        // The text width is probably unchanged, so the cache is marked stale by hand. placeBadge
        // lays the texts out again if there is a badge; otherwise the next paint does.
        m_texts.width = -1;
        update(textRect().toAlignedRect());
        placeBadge();
    }
    // The margins take in the shadow painted around the icon, with more room below than on the
    // other sides.
    if (iconChanged)
        update(layout.icon.adjusted(-10, -10, 10, 18).toAlignedRect());
}

void AppRow::applyClosed()
{
    setToolTip(AppRowModel::rowHelp(m_app, m_facts.closed));
    setCursor(m_facts.closed ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Greyed: the row and its children at 0.6. Closed rows are few and never change again.
    if (m_facts.closed) {
        // The widget takes ownership of the effect, and setting another one or null deletes it, so
        // no pointer is kept.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(Theme::closedRowOpacity);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

// Leaves at most one control in the action slot. A control of the right kind is restyled in place,
// and the other kind is deleted; the QPointers turn null by themselves, so the tests on m_button
// and m_chip hold afterwards.
void AppRow::applyAction()
{
    const QString text = AppRowModel::actionText(m_action, m_facts.quitting);
    const QString help = AppRowModel::actionHelp(m_action, m_app.name);
    if (isButton(m_action)) {
        delete m_chip;
        if (!m_button) {
            m_button = new PillButton(buttonStyle(m_action), text, this);
            // The action and app are read when the click comes, so a button reused for another
            // action, say pause then resume, emits the current one.
            connect(m_button, &PillButton::clicked, this, [this] { Q_EMIT actionRequested(m_action, m_app); });
            m_button->show();
        } else {
            m_button->setStyle(buttonStyle(m_action));
            m_button->setText(text);
        }
        m_button->setToolTip(help);
        m_button->setAccessibleName(text);
        // While a quit is under way the button stays to show its progress text, but can't ask for
        // a second quit.
        m_button->setEnabled(!(m_action == Action::quit && m_facts.quitting));
    } else if (m_action != Action::none) {
        delete m_button;
        if (!m_chip) {
            m_chip = new CapsuleChip(chipStyle(m_action), text, this);
            m_chip->show();
        } else {
            m_chip->setStyle(chipStyle(m_action));
            m_chip->setText(text);
        }
        m_chip->setToolTip(help);
    } else {
        delete m_button;
        delete m_chip;
    }
    // A new text can change the control's width, and the control is aligned on its right edge, so
    // it has to be placed again.
    place();
}

void AppRow::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The compact layout can give the text column another width, so names are fitted again.
    m_texts.width = -1;
    place();
    update();
}

QSize AppRow::sizeHint() const
{
    return {700, int(LiveRowLayout::height)};
}

QPainterPath AppRow::hitShape() const
{
    return ContinuousShape::roundedRect(QRectF(rect()), LiveRowLayout::radius);
}

void AppRow::resizeEvent(QResizeEvent*)
{
    // A row that was only moved may still be told its size again (a window not yet shown is).
    if (size() != m_placedSize)
        place();
}

void AppRow::place()
{
    m_placedSize = size();
    const LiveRowLayout layout = LiveRowLayout::at(size(), m_compact);
    const int columnHeight = m_cpu->sizeHint().height();
    // Centres a child vertically in its slot, at the left edge or, when trailing, against the
    // right. QRectF::right() is left plus width, unlike QRect's, so a slot from 500 to 600 puts an
    // 80 wide control at 520.
    auto centred = [](const QRectF& slot, QSize size, bool trailing) {
        const qreal left = trailing ? slot.right() - size.width() : slot.left();
        return QRect(int(std::round(left)), int(std::round(slot.center().y() - size.height() / 2.0)), size.width(),
                     size.height());
    };
    m_cpu->setGeometry(centred(layout.cpu, QSize(int(layout.cpu.width()), columnHeight), false));
    m_memory->setGeometry(centred(layout.memory, QSize(int(layout.memory.width()), columnHeight), false));
    if (m_button)
        m_button->setGeometry(centred(layout.action, m_button->sizeHint(), true));
    if (m_chip)
        m_chip->setGeometry(centred(layout.action, m_chip->sizeHint(), true));
    placeBadge();
}

// The badge is painted with the name; a bare child over it gives it a help text and a name of its
// own, while presses and the pointer's look pass on to the row.
void AppRow::placeBadge()
{
    if (m_badge == Badge::none) {
        delete m_badgeSpot;
        return;
    }
    // badgeRect uses the name's advance and the badge's size from m_texts, so these must be
    // current before the spot is placed.
    if (m_texts.width != int(textRect().width()))
        layOutTexts();
    if (!m_badgeSpot) {
        m_badgeSpot = new QWidget(this);
        m_badgeSpot->show();
    }
    m_badgeSpot->setGeometry(badgeRect().toAlignedRect());
    m_badgeSpot->setToolTip(AppRowModel::badgeHelp(m_app, m_badge));
    m_badgeSpot->setAccessibleName(AppRowModel::badgeLabel(m_app, m_badge));
}

// Puts the badge just after the drawn name, centred in the name band. With the text centre at 36
// the band starts at 17.5, and a badge 16 high lands at 19.5. Valid only once layOutTexts has run
// for the current width.
QRectF AppRow::badgeRect() const
{
    const QRectF text = textRect();
    const qreal top = text.center().y() - (nameHeight + noteHeight) / 2;
    const qreal left = text.left() + m_texts.nameAdvance + badgeGap;
    return {QPointF(left, top + (nameHeight - m_texts.badgeSize.height()) / 2), m_texts.badgeSize};
}

QRectF AppRow::textRect() const
{
    return LiveRowLayout::at(size(), m_compact).text;
}

void AppRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shape(rect());
    GlassPanel::paintSurface(painter, shape, LiveRowLayout::radius, Theme::glass);

    const LiveRowLayout layout = LiveRowLayout::at(size(), m_compact);
    QRectF icon(0, 0, iconSide, iconSide);
    icon.moveCenter(layout.icon.center());
    // The shadow goes first so that the picture covers its inner part.
    AppPicture::paintShadow(painter, icon, m_app, IconShadow::row, IconShadow::row.offset);
    AppPicture::paint(painter, icon, m_app);

    // Reached with a stale cache mainly by rows without a badge, since placeBadge has already laid
    // out the others.
    if (m_texts.width != int(textRect().width()))
        layOutTexts();
    const QRectF text = textRect();
    const qreal top = text.center().y() - (nameHeight + noteHeight) / 2;
    // Each line sits in the middle of its band.
    auto lineTop = [](qreal bandTop, qreal band, const QFont& font) {
        return bandTop + (band - QFontMetricsF(font).height()) / 2;
    };
    painter.setFont(m_texts.nameFont);
    painter.setPen(Theme::ink);
    painter.drawStaticText(QPointF(text.left(), lineTop(top, nameHeight, m_texts.nameFont)), m_texts.name);
    if (m_badge != Badge::none) {
        // The badge keeps its width; the name gives way.
        const CapsuleChip::Style& style = m_badge == Badge::throttle ? CapsuleChip::throttleBadge() : CapsuleChip::unusedBadge();
        CapsuleChip::paint(painter, badgeRect(), style, m_texts.badge);
    }
    // Must match the note font in layOutTexts: the static text was prepared with it, and another
    // font would force a new layout at each paint.
    const QFont noteFont = Theme::sans(13);
    painter.setFont(noteFont);
    painter.setPen(Theme::inkSecondary);
    painter.drawStaticText(QPointF(text.left(), lineTop(top + nameHeight, noteHeight, noteFont)), m_texts.note);
}

void AppRow::layOutTexts()
{
    const QRectF text = textRect();
    Texts texts;
    texts.width = int(text.width());
    texts.nameFont = Theme::sans(15, QFont::DemiBold);
    qreal nameRoom = text.width();
    if (m_badge != Badge::none) {
        const CapsuleChip::Style& style = m_badge == Badge::throttle ? CapsuleChip::throttleBadge() : CapsuleChip::unusedBadge();
        texts.badge = badgeText(m_app, m_badge);
        texts.badgeSize = CapsuleChip::chipSize(style, texts.badge);
        // The badge and its gap are taken from the name's room: in a column 200 wide, a badge of
        // 80 leaves 200 - 80 - 7 = 113. A column narrower than the badge leaves zero, not a
        // negative width.
        nameRoom = std::max<qreal>(0, nameRoom - texts.badgeSize.width() - badgeGap);
    }
    const FittedText::Line name = FittedText::fit(m_app.name, texts.nameFont, nameRoom, 1);
    // Fitting may hand back another font than the one asked for, so the returned one is kept for
    // measuring, preparing and drawing.
    texts.nameFont = name.font;
    texts.nameAdvance = QFontMetricsF(name.font).horizontalAdvance(name.text);
    texts.name.setText(name.text);
    // Plain text is forced because QStaticText otherwise guesses the format, and a name containing
    // markup would be rendered as rich text.
    texts.name.setTextFormat(Qt::PlainText);
    texts.name.prepare(QTransform(), texts.nameFont);
    const QFont noteFont = Theme::sans(13);
    texts.note.setText(FittedText::fit(m_note, noteFont, text.width(), 1).text);
    texts.note.setTextFormat(Qt::PlainText);
    texts.note.prepare(QTransform(), noteFont);
    m_texts = std::move(texts);
}
