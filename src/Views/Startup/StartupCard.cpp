/*
 * Draws one startup entry as a card and passes switch presses on to the store. Construction and
 * setEntry() both end in display(), the one place that maps an entry to the widgets, so a new card
 * and an updated one look the same. A press travels from the switch to the store with a copy of
 * the entry; the result comes back only when the owner calls setEntry() with the changed entry.
 * The busy state is not part of the entry and is set separately.
 */
#include "Views/Startup/StartupCard.h"

#include "Stores/StartupStore.h"
#include "Design/ClampedText.h"
#include "Design/ContinuousShape.h"
#include "Design/SorvelSwitch.h"
#include "Design/StatusChip.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal gearRadius = 11;
constexpr qreal gearSymbolSize = 20;

// The file's own icon at 48 pt, else the gear on its soft violet tile.
class EntryPicture final : public QWidget {
public:
    explicit EntryPicture(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(StartupCard::iconSide, StartupCard::iconSide);
    }

    void setIcon(const QIcon& icon)
    {
        m_icon = icon;
        update();
    }
    [[nodiscard]] bool hasIcon() const { return !m_icon.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF frame(rect());
        // A null icon has nothing to paint, so the tile and gear are drawn instead. hasIcon()
        // tests the same condition, so it reports which of the two branches paints.
        if (!m_icon.isNull()) {
            m_icon.paint(&painter, rect());
            return;
        }
        painter.fillPath(ContinuousShape::roundedRect(frame, gearRadius), Theme::violetSoft);
        const QString symbol = QStringLiteral("gearshape.2");
        Symbols::paint(painter, frame, symbol, gearSymbolSize, Theme::violetInk);
    }

private:
    QIcon m_icon;
};

} // namespace

StartupCard::StartupCard(const StartupEntry& entry, const QIcon& icon, StartupStore& store, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_store(store)
    , m_entry(entry)
    , m_picture(new EntryPicture)
    , m_switch(new SorvelSwitch(switchLabel(entry.name), entry.enabled))
    , m_name(new ClampedText(entry.name, Theme::sans(19), Theme::ink, 2))
    , m_note(TextLabel::make(entry.note, Theme::sans(14), Theme::inkSecondary))
    , m_chip(new StatusChip(chipText(entry), chipTone(entry), false, 12.5))
    , m_suggested(TextLabel::make(QStringLiteral("Suggéré : désactiver"), Theme::sans(13.5), Theme::warnInk))
    , m_dim(new QGraphicsOpacityEffect(this))
{
    setMinimumHeight(minimumCardHeight);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(20, 18, 18, 20);
    body->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_picture, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(m_switch, 0, Qt::AlignVCenter);
    body->addLayout(top);
    body->addSpacing(18);
    body->addWidget(m_name);
    body->addSpacing(2);
    m_note->setWordWrap(true);
    body->addWidget(m_note);
    body->addSpacing(12);
    auto* marks = new QVBoxLayout;
    marks->setContentsMargins(0, 0, 0, 0);
    marks->setSpacing(6);
    marks->addWidget(m_chip, 0, Qt::AlignLeft);
    marks->addWidget(m_suggested, 0, Qt::AlignLeft);
    body->addLayout(marks);
    body->addStretch(1);
    // The widget takes ownership of the effect, and there is one effect for the whole card, so
    // picture, texts and switch fade together.
    setGraphicsEffect(m_dim);

    // The tap only asks: the switch goes back to the stored state until the store changes it.
    connect(m_switch, &SorvelSwitch::clicked, this, [this](bool on) {
        // The copy keeps the request stable: if the store answers during the call and setEntry()
        // replaces m_entry, the argument passed to the store is unaffected.
        const StartupEntry asked = m_entry;
        // The switch is put back before the store is asked. In the opposite order, a change
        // delivered during setEnabled() could be overwritten by this reset.
        m_switch->setOn(m_entry.enabled);
        m_store.setEnabled(asked, on);
    });
    // The initialisers set texts and switch only; this call adds the icon, the tooltip, the
    // suggestion's visibility and the dimming.
    display(entry, icon);
}

QString StartupCard::chipText(const StartupEntry& entry)
{
    // A missing program takes precedence over the impact, here and in chipTone(), so text and tone
    // describe the same thing. An orphan with low impact reads "App supprimée" in the warning
    // tone, not "Impact faible" in the ok tone.
    if (entry.orphan)
        return QStringLiteral("App supprimée");
    switch (entry.impact) {
    case StartupEntry::Impact::low: return QStringLiteral("Impact faible");
    case StartupEntry::Impact::medium: return QStringLiteral("Impact moyen");
    case StartupEntry::Impact::high: return QStringLiteral("Impact fort");
    }
    // Reached only if impact holds a value outside the three enumerators; the chip then has no
    // text and chipTone() falls back to neutral.
    return {};
}

Tone StartupCard::chipTone(const StartupEntry& entry)
{
    if (entry.orphan)
        return Tone::warn;
    switch (entry.impact) {
    case StartupEntry::Impact::low: return Tone::ok;
    case StartupEntry::Impact::medium: return Tone::neutral;
    case StartupEntry::Impact::high: return Tone::warn;
    }
    return Tone::neutral;
}

QString StartupCard::switchLabel(const QString& name)
{
    return QStringLiteral("Ouvrir ") + name + QStringLiteral(" au démarrage");
}

void StartupCard::setEntry(const StartupEntry& entry, const QIcon& icon)
{
    // The stored entry is what the switch falls back to after a press and what the owner compares
    // with to detect changes, so it has to move together with what is displayed.
    m_entry = entry;
    display(entry, icon);
}

void StartupCard::setBusy(bool busy)
{
    m_switch->setEnabled(!busy);
}

void StartupCard::display(const StartupEntry& entry, const QIcon& icon)
{
    // The member is a plain QWidget pointer because EntryPicture is local to this source file. The
    // cast holds as long as the constructor creates that type.
    static_cast<EntryPicture*>(m_picture)->setIcon(icon);
    m_switch->setAccessibleName(switchLabel(entry.name));
    m_switch->setOn(entry.enabled);
    m_name->setText(entry.name);
    m_note->setText(entry.note);
    m_chip->setText(chipText(entry));
    m_chip->setTone(chipTone(entry));
    m_chip->setToolTip(entry.orphan ? QStringLiteral("Le programme que cet élément lance n'existe plus : il échoue à chaque démarrage.")
                                    : QString());
    m_suggested->setVisible(entry.isSuggested());
    // An enabled entry gets opacity 1.0 with the effect off, so the card is painted directly; a
    // disabled one gets 0.75 with the effect on.
    m_dim->setOpacity(entry.enabled ? 1.0 : offOpacity);
    m_dim->setEnabled(!entry.enabled);
}

qreal StartupCard::opacity() const
{
    return m_dim->isEnabled() ? m_dim->opacity() : 1.0;
}

bool StartupCard::showsFileIcon() const
{
    return static_cast<EntryPicture*>(m_picture)->hasIcon();
}
