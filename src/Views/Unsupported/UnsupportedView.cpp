/*
 * Lays out a column with the window lights, a warning, an explanation, an advice card and two
 * buttons, then waits for a choice. The constructor fills the texts from the running and minimum
 * versions through the static helpers, and keeps the running major version and the openers for
 * later. A click on the open button, Return or Enter ends in openSoftwareUpdate, which tries a
 * settings address chosen by version and falls back to a pane file. The other button calls the
 * quit function handed in by the caller.
 */
#include "Views/Unsupported/UnsupportedView.h"

#include "Design/GlassPanel.h"
#include "Design/IconCircle.h"
#include "Design/NacreBackground.h"
#include "Design/PillButton.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"
#include "Platform/OperatingSystemVersion.h"
#include "System/SystemSupport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal titleSize = 32;
constexpr qreal messageSize = 16.5;

QLabel* label(const QString& text, const QFont& font, const QColor& color)
{
    QLabel* l = TextLabel::make(text, font, color);
    l->setWordWrap(true);
    return l;
}

// The headline's runs as rich text, so that it wraps onto as many lines as it needs.
QString richHeadline(const StyledText& text)
{
    QString html;
    for (const StyledText::Run& run : text.runs()) {
        // The text goes in last: each arg() call fills the lowest marker left, so a "%1" inside
        // the text stays as written. Escaping keeps characters such as < and & from being read as
        // markup.
        html += QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt; font-weight:%3; font-style:%4\">%5</span>")
                    .arg(run.font.family())
                    .arg(run.font.pointSizeF())
                    .arg(run.font.weight())
                    .arg(run.font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
                    .arg(run.text.toHtmlEscaped());
    }
    return html;
}

// The laptop in its circle with the warning badge over its lower right.
class WarningIcon final : public QWidget {
public:
    WarningIcon() { setFixedSize(82, 82); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(0, 0, 72, 72);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::surface);
        painter.drawEllipse(circle);
        Symbols::paint(painter, circle, QStringLiteral("laptopcomputer"), 30, Theme::ink, QFont::Light);
        // The ring's left and top come to 72 - 30 - 4 + 10 - 4 = 44, and 44 + 38 = 82 is exactly
        // the widget's edge. A larger overhang would be clipped unless the fixed size grew with
        // it.
        const QRectF ring(circle.right() - 30 - 4 + 10 - 4, circle.bottom() - 30 - 4 + 10 - 4, 38, 38);
        painter.setBrush(Theme::background);
        painter.drawEllipse(ring);
        // The ring has the background's colour and is painted first, so it cuts a 4-pixel gap
        // between the circle and the badge, which spans 48 to 78.
        const QRectF badge = ring.adjusted(4, 4, -4, -4);
        painter.setBrush(Theme::warn);
        painter.drawEllipse(badge);
        Symbols::paint(painter, badge, QStringLiteral("exclamationmark"), 13, Theme::white(), QFont::Bold);
    }
};

} // namespace

// Most widgets are made without a parent: the layouts hand them to this view, or to the card,
// which then deletes them.
UnsupportedView::UnsupportedView(const OperatingSystemVersion& current, const OperatingSystemVersion& minimum,
                                 Openers openers, std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , m_currentMajor(current.major)
    , m_openers(std::move(openers))
{
    setMinimumSize(windowWidth, windowHeight);
    // Lets the view itself hold the keyboard focus, so that keyPressEvent can receive Return
    // without a button being focused first.
    setFocusPolicy(Qt::StrongFocus);
    NacreBackground::behind(this);
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(20, 16, 20, 20);
    whole->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(4, 0, 4, 0);
    m_lights = new TrafficLights;
    top->addWidget(m_lights);
    top->addStretch();
    whole->addLayout(top);

    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(56, 0, 56, 0);
    middle->setSpacing(0);
    // This stretch and the equal one after the card share the spare height, which keeps the block
    // centred between the lights and the buttons.
    middle->addStretch(1);
    middle->addWidget(new WarningIcon);
    middle->addSpacing(22);
    QLabel* title = label(richHeadline(Theme::title(QStringLiteral("Votre version du système n'est pas"),
                                                    QStringLiteral("prise en charge"), QString(), titleSize)),
                          Theme::sans(titleSize, QFont::DemiBold), Theme::ink);
    title->setTextFormat(Qt::RichText);
    middle->addWidget(title);
    middle->addSpacing(10);
    m_message = label(message(current, minimum), Theme::numberFont(messageSize), Theme::inkSecondary);
    middle->addWidget(m_message);
    middle->addSpacing(26);
    QLabel* heading = label(QStringLiteral("Ce que vous pouvez faire"), Theme::sans(18), Theme::ink);
    heading->setContentsMargins(4, 0, 0, 0);
    middle->addWidget(heading);
    middle->addSpacing(10);

    auto* card = new GlassPanel(26, Theme::glass, true);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(14, 14, 16, 14);
    cardRow->setSpacing(14);
    cardRow->addWidget(new IconCircle(QStringLiteral("arrow.clockwise"), 44, 18, Theme::blueSoft, Theme::blueInk,
                                      QFont::Normal));
    auto* cardTexts = new QVBoxLayout;
    cardTexts->setSpacing(2);
    cardTexts->addWidget(label(QStringLiteral("Mettre à jour le système, si votre ordinateur le permet"), Theme::sans(17),
                               Theme::ink));
    m_path = label(settingsPath(current), Theme::sans(14), Theme::inkSecondary);
    cardTexts->addWidget(m_path);
    cardRow->addLayout(cardTexts, 1);
    middle->addWidget(card);
    middle->addStretch(1);
    whole->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 0, 4, 0);
    bottom->setSpacing(10);
    bottom->addStretch();
    m_quit = new PillButton({PillButtonStyle::Kind::secondary, 52, 16, false, 24.0}, QStringLiteral("Quitter Sorvel"));
    m_open = new PillButton({PillButtonStyle::Kind::primary, 52, 16, false, 26.0},
                            QStringLiteral("Ouvrir Mise à jour de logiciels"));
    bottom->addWidget(m_quit);
    bottom->addWidget(m_open);
    whole->addLayout(bottom);

    // The function may be empty, and calling an empty std::function would throw, so the click then
    // does nothing. The lambda owns it because the parameter ends with the constructor.
    connect(m_quit, &QAbstractButton::clicked, this, [quit = std::move(quit)] {
        if (quit)
            quit();
    });
    connect(m_open, &QAbstractButton::clicked, this, &UnsupportedView::openSoftwareUpdate);
}

QString UnsupportedView::message(const OperatingSystemVersion& current, const OperatingSystemVersion& minimum)
{
    return QStringLiteral("Sorvel fonctionne avec ") + SystemSupport::describe(minimum, true)
        + QStringLiteral(" et plus récent. ") + QStringLiteral("Votre ordinateur utilise ")
        + SystemSupport::describe(current, false) + QStringLiteral(".");
}

QString UnsupportedView::settingsPath(const OperatingSystemVersion& current)
{
    // The path changes at major version 13, the same limit as in settingsAddress; the two must
    // change together, or the card would name one page and the button open another. For example
    // 12.6 gets the path without Général, 13.0 the one with it.
    return current.major >= 13 ? QStringLiteral("Paramètres › Général › Mise à jour de logiciels")
                               : QStringLiteral("Paramètres › Mise à jour de logiciels");
}

QString UnsupportedView::settingsAddress(const OperatingSystemVersion& current)
{
    return current.major >= 13
        ? QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension")
        : QStringLiteral("x-apple.systempreferences:com.apple.preferences.softwareupdate");
}

void UnsupportedView::openSoftwareUpdate()
{
    // Only the major version matters to settingsAddress, so zeros fill the rest. An absent opener
    // counts as a failure: with no openAddress, or one that answers false, the pane file is tried
    // next.
    if (m_openers.openAddress && m_openers.openAddress(settingsAddress({m_currentMajor, 0, 0})))
        return;
    if (m_openers.openFile)
        (void)m_openers.openFile(paneFile);
}

void UnsupportedView::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the keypad's. click() emits the button's clicked
    // signal, so keyboard and mouse share one route; other keys keep QWidget's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_open->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
