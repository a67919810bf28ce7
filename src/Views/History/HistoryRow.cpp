/*
 * Builds one journal line as a widget and keeps it in step with its entry. The constructor lays
 * out the time, icon and texts once; the trailing side is left to showTrailing, which replaces it
 * as the entry changes. New copies of the entry come in through setEntry, which compares them with
 * the old one and touches the trailing side only when a field it depends on differs. A click hands
 * the entry to the store and changes nothing here: the outcome comes back through setEntry, and
 * the store's undoingChanged signal drives the button's enabled state.
 */
#include "Views/History/HistoryRow.h"

#include "Stores/HistoryStore.h"
#include "Design/CapsuleChip.h"
#include "Design/ClampedText.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr int timeWidth = 48;
constexpr qreal timeSize = 14;
constexpr qreal titleSize = 16.5;
constexpr qreal detailSize = 14;
constexpr qreal undoneSize = 14.5;
constexpr qreal tagSize = 13;
constexpr int maxLines = 2;

QLabel* label(const QString& text, const QFont& font, const QColor& color)
{
    return TextLabel::make(text, font, color);
}

const PillButtonStyle& undoStyle()
{
    static const PillButtonStyle style{PillButtonStyle::Kind::muted, 38, 14.5, false, 18.0};
    return style;
}

CapsuleChip::Style tagStyle()
{
    CapsuleChip::Style style;
    style.fill = Theme::control;
    style.ink = Theme::tagInk;
    style.font = Theme::sans(tagSize);
    // The font height is fractional, so it is rounded up before the 6 is added: 15.6 gives 16 + 6
    // = 22.
    style.height = std::ceil(QFontMetricsF(style.font).height()) + 6;
    style.leadingPadding = 11;
    style.trailingPadding = 11;
    return style;
}

// Merges several lambdas into one callable with an overload for each, which lets std::visit choose
// by the type the variant holds.
template <class... Ts>
struct Cases : Ts... {
    using Ts::operator()...;
};

} // namespace

// The switch has no default, so a compiler can warn about a kind without a look. The return after
// it covers a value outside the enum, with an empty symbol and invalid colours.
HistoryRow::Style HistoryRow::style(HistoryEntry::Kind kind)
{
    switch (kind) {
    case HistoryEntry::Kind::lighten: return {QStringLiteral("bolt"), Theme::violetSoft, Theme::violetInk};
    case HistoryEntry::Kind::cleaning: return {QStringLiteral("trash"), Theme::warnSoft, Theme::warnInk};
    case HistoryEntry::Kind::startup: return {QStringLiteral("power"), Theme::yellowSoft, Theme::ink};
    case HistoryEntry::Kind::alert: return {QStringLiteral("bell"), Theme::control, Theme::ink};
    case HistoryEntry::Kind::battery: return {QStringLiteral("battery.100"), Theme::okSoft, Theme::okInk};
    }
    return {};
}

QString HistoryRow::time(const QDateTime& date)
{
    return QLocale(QLocale::French, QLocale::France).toString(date.toLocalTime(), QStringLiteral("HH:mm"));
}

// There is no catch-all case: an alternative added to the variant does not compile until it gets a
// label here.
QString HistoryRow::undoLabel(const HistoryEntry::Undo& undo)
{
    using Undo = HistoryEntry::Undo;
    return std::visit(Cases{
                          [](const Undo::ReopenApp&) { return QStringLiteral("Rouvrir"); },
                          [](const Undo::RestoreFiles&) { return QStringLiteral("Restaurer"); },
                          [](const Undo::ReenableStartup&) { return QStringLiteral("Rétablir"); },
                          [](const Undo::ResumeTask&) { return QStringLiteral("Reprendre"); },
                          [](const Undo::RestoreBrightness&) { return QStringLiteral("Rétablir"); },
                          [](const Undo::ReopenTabs&) { return QStringLiteral("Rouvrir"); },
                          [](const Undo::RestoreSpeed&) { return QStringLiteral("Rétablir"); },
                          [](const Undo::DisableLowPowerMode&) { return QStringLiteral("Désactiver"); },
                      },
                      undo.value);
}

// The order of the tests is the precedence. An entry that is undone but still carries its undo
// shows "Annulé" and no button, and a tag appears only when there is no undo. showTrailing
// dereferences undo and tag on the strength of these tests.
HistoryRow::Trailing HistoryRow::trailing(const HistoryEntry& entry)
{
    if (entry.undone)
        return Trailing::undone;
    if (entry.undo)
        return Trailing::undo;
    if (entry.tag)
        return Trailing::tag;
    return Trailing::none;
}

// Copies the entry but keeps references to the store and the toast center, so both must outlive
// the row.
HistoryRow::HistoryRow(const HistoryEntry& entry, HistoryStore& history, ToastCenter& toasts, QWidget* parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_history(history)
    , m_toasts(toasts)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 8, 0, 8);
    m_row->setSpacing(14);

    m_time = label(time(entry.date), Theme::numberFont(timeSize), Theme::inkSecondary);
    // A fixed width lines up the icons and titles of all rows, whatever the digits.
    m_time->setFixedWidth(timeWidth);
    m_row->addWidget(m_time);

    const Style look = style(entry.kind);
    m_icon = new IconCircle(look.symbol, 40, 16, look.background, look.foreground, QFont::Normal);
    m_row->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new ClampedText(entry.title, Theme::sans(titleSize), Theme::ink, maxLines);
    m_detail = new ClampedText(entry.detail, Theme::numberFont(detailSize), Theme::inkSecondary, maxLines);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    m_row->addLayout(texts, 1);
    // Added once: showTrailing appends after this space, so it stays when the trailing widget is
    // replaced.
    m_row->addSpacing(8);

    // The signal reaches every row, so each one picks out its own id.
    connect(&m_history, &HistoryStore::undoingChanged, this, [this](const QUuid& id) {
        if (id == m_entry.id)
            showUndoing();
    });
    showTrailing();
}

qreal HistoryRow::opacity() const
{
    return m_dim ? m_dim->opacity() : 1.0;
}

void HistoryRow::setEntry(const HistoryEntry& entry)
{
    if (entry == m_entry)
        return;
    // m_entry takes the new value first, because showTrailing reads the member and not the
    // parameter.
    const HistoryEntry before = std::exchange(m_entry, entry);
    if (entry.date != before.date)
        m_time->setText(time(entry.date));
    if (entry.kind != before.kind) {
        const Style look = style(entry.kind);
        m_icon->setSystemName(look.symbol);
        m_icon->setColors(look.background, look.foreground);
    }
    m_title->setText(entry.title);
    m_detail->setText(entry.detail);
    // These are the three fields trailing() reads; undone also decides the dimming done in
    // showTrailing.
    if (entry.undone != before.undone || entry.undo != before.undo || entry.tag != before.tag)
        showTrailing();
}

void HistoryRow::showTrailing()
{
    const Trailing now = trailing(m_entry);
    // The button stays put while its label is the same: focus and hover survive a narrowed undo.
    if (now == Trailing::undo && m_shown == Trailing::undo && m_undo) {
        m_undo->setText(undoLabel(*m_entry.undo));
        m_undo->setAccessibleName(m_undo->text());
        showUndoing();
        return;
    }
    // Deletion waits for the event loop, so the old widget is hidden now to free its place in the
    // layout.
    if (m_trailing) {
        m_trailing->hide();
        m_trailing->deleteLater(); // a press may be under way inside it
    }
    // All are cleared so that the accessors give null for what is not shown; the switch then sets
    // at most one beside m_trailing.
    m_trailing = nullptr;
    m_undo = nullptr;
    m_undone = nullptr;
    m_tag = nullptr;
    m_shown = now;
    switch (now) {
    case Trailing::undone:
        m_trailing = m_undone = label(QStringLiteral("Annulé"), Theme::sans(undoneSize), Theme::inkSecondary);
        break;
    case Trailing::undo: {
        const QString text = undoLabel(*m_entry.undo);
        m_trailing = m_undo = new PillButton(undoStyle(), text);
        m_undo->setAccessibleName(text);
        // The lambda reads m_entry at the time of the click, so a button kept through setEntry
        // undoes the current entry and not the one it was made for.
        connect(m_undo, &QAbstractButton::clicked, this, [this] { m_history.undo(m_entry, &m_toasts); });
        // The store may already be reversing this entry when the button is made, and no further
        // signal would tell it so.
        showUndoing();
        break;
    }
    case Trailing::tag: m_trailing = m_tag = new CapsuleChip(tagStyle(), *m_entry.tag); break;
    case Trailing::none: break;
    }
    if (m_trailing)
        m_row->addWidget(m_trailing, 0, Qt::AlignVCenter);

    // The effect exists exactly while the entry is undone; testing m_dim as well makes repeated
    // calls harmless. The widget owns the effect once it is set.
    if (m_entry.undone && !m_dim) {
        m_dim = new QGraphicsOpacityEffect(this);
        m_dim->setOpacity(Theme::undoneRowOpacity);
        setGraphicsEffect(m_dim);
    } else if (!m_entry.undone && m_dim) {
        setGraphicsEffect(nullptr); // deletes the effect
        m_dim = nullptr;
    }
}

// The signal can arrive while the row shows a tag or nothing, hence the null test.
void HistoryRow::showUndoing()
{
    if (m_undo)
        m_undo->setEnabled(!m_history.isUndoing(m_entry.id));
}
