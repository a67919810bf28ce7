/*
 * Lays out a card from one snapshot of a stuck app: icon and badge, title, message, a notice when
 * a re-check is pending, then the buttons. The reason of the snapshot picks the texts, the badge
 * and the set of buttons, and the clock is read once, so the time in the message stands still
 * while the card is up. Each button passes its click straight to the centre, and Escape goes
 * through the cancel button's own click. The small widgets at the top are private to this code,
 * which is why the dialog keeps its paragraphs as plain widgets and casts them back to read their
 * text.
 */
#include "Views/Shell/StuckAppDialog.h"

#include "Stores/StuckAppCenter.h"
#include "Design/ContinuousShape.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/SoftShadow.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Design/WrappedText.h"
#include "Platform/Clock.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr QColor hourglassYellow = Theme::srgb(0xF3E46B);
constexpr QColor noticeInk = Theme::srgb(0x4A4A55);
constexpr int iconFrame = 72;
constexpr int iconDrawn = 89;
constexpr int badgeRing = 40;
constexpr int badgeShift = 12;
// The drawn image passes its frame by 8.5 pt above, the badge by 12 pt below: the block takes that
// room out of the padding above and the spacing below, so the card lays out around the 72-pt frame.
constexpr int aboveFrame = 9;

const PillButtonStyle primaryStyle{PillButtonStyle::Kind::primary, 52, 16, true, std::nullopt};
const PillButtonStyle mutedStyle{PillButtonStyle::Kind::muted, 52, 16, true, std::nullopt};

// Centred lines wrapped to the card's width, never cut.
class Paragraph final : public QWidget {
public:
    Paragraph(const QString& text, const QFont& font, qreal lineSpacing, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_plain(text)
        , m_text(StyledText(QList<StyledText::Run>{{text, font}}), lineSpacing)
        , m_color(color)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height depends on how the text wraps, so the layout has to ask heightForWidth
        // instead of trusting the size hint alone.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(text);
    }

    [[nodiscard]] const QString& text() const { return m_plain; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        // Rounded up so that the last line keeps its full height: a text 57.2 high takes 58.
        return int(std::ceil(m_text.layout(width)));
    }
    [[nodiscard]] QSize sizeHint() const override
    {
        // The 52 is the card's two side margins of 26, which leaves 440 - 52 = 388 for the text.
        // It must follow the margins set in the dialog's column.
        const int width = StuckAppDialog::cardWidth - 52;
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The layout may last have been asked about another width while it was measuring, so the
        // lines are broken again for the real one before drawing.
        m_text.layout(width());
        m_text.draw(painter, QRectF(rect()), m_color);
    }

private:
    QString m_plain;
    // Mutable because the const height query lays the text out in it.
    mutable WrappedText m_text;
    QColor m_color;
};

// The app's icon, or a dashed outline without one, and the badge that says why it is shown, moved
// past the frame's bottom-right corner.
class IconBlock final : public QWidget {
public:
    IconBlock(const StuckApp& stuck, QWidget* parent)
        : QWidget(parent)
        , m_icon(stuck.icon)
        , m_reason(stuck.reason)
    {
        // The width is 72 + 2 * 20 = 112 and the height 9 + 72 + 12 = 93. Painting is clipped to
        // the widget, so this size must hold both the larger icon and the shifted badge.
        setFixedSize(iconFrame + 2 * (badgeShift + 8), aboveFrame + iconFrame + badgeShift);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The nominal icon square, at x 20 and y 9. The icon and the badge are both placed from
        // it, not from the widget's edges.
        const QRectF frame((width() - iconFrame) / 2.0, aboveFrame, iconFrame, iconFrame);
        const qreal dpr = devicePixelRatioF();
        if (!m_icon.isNull()) {
            // The 89-pt image shares the centre of the frame, so it runs from 11.5 to 100.5 across
            // and from 0.5 to 89.5 down, inside the widget.
            const QRectF drawn(frame.center().x() - iconDrawn / 2.0, frame.center().y() - iconDrawn / 2.0,
                               iconDrawn, iconDrawn);
            const QPixmap image = m_icon.pixmap(QSize(iconDrawn, iconDrawn), dpr);
            // The source is the pixmap's whole rectangle in device pixels, 178 wide for a full
            // image at a ratio of 2. An icon with no image that large returns a smaller one, which
            // is scaled up to the same place.
            painter.drawPixmap(drawn, image, QRectF(image.rect()));
        } else {
            const qreal box = Symbols::box(40);
            const QPixmap symbol = Symbols::pixmap(QStringLiteral("app.dashed"), 40, Theme::inkSecondary, QFont::Normal, dpr);
            painter.drawPixmap(QRectF(frame.center().x() - box / 2, frame.center().y() - box / 2, box, box), symbol,
                               QRectF(symbol.rect()));
        }
        // With the frame's right edge at 92 and its bottom at 81, the centre falls on (84, 73).
        // The ring of radius 20 then ends at 104 across and exactly at the widget's bottom, 93, so
        // a larger shift needs a larger widget.
        const QPointF centre(frame.right() - badgeRing / 2.0 + badgeShift, frame.bottom() - badgeRing / 2.0 + badgeShift);
        painter.setPen(Qt::NoPen);
        // A white disc of radius 20 lies under a coloured one of radius 16, which leaves a ring 4
        // wide between the badge and the icon.
        painter.setBrush(Theme::white());
        painter.drawEllipse(centre, badgeRing / 2.0, badgeRing / 2.0);
        // An app that hangs gets a dark hourglass on yellow; the other case, unsaved work, gets a
        // white exclamation mark on the warning colour.
        const bool hang = m_reason == StuckApp::Reason::notResponding;
        painter.setBrush(hang ? hourglassYellow : Theme::warn);
        painter.drawEllipse(centre, badgeRing / 2.0 - 4, badgeRing / 2.0 - 4);
        const qreal size = hang ? 14 : 13;
        const qreal box = Symbols::box(size);
        const QPixmap mark = Symbols::pixmap(hang ? QStringLiteral("hourglass") : QStringLiteral("exclamationmark"), size,
                                             hang ? Theme::ink : Theme::white(), QFont::Bold, dpr);
        painter.drawPixmap(QRectF(centre.x() - box / 2, centre.y() - box / 2, box, box), mark, QRectF(mark.rect()));
    }

private:
    QIcon m_icon;
    StuckApp::Reason m_reason;
};

// The plain text button: its label alone, the whole capsule answering clicks.
class TextButton final : public Pressable {
public:
    TextButton(const QString& label, QWidget* parent)
        : Pressable(parent)
    {
        setText(label);
        setAccessibleName(label);
        setFont(Theme::sans(15));
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The label is centred, so the extra 24 leaves 12 on either side of it.
    [[nodiscard]] QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 24, 44}; }

protected:
    [[nodiscard]] QPainterPath hitShape() const override { return ContinuousShape::capsule(QRectF(rect())); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no background to change, the fading of the label is what shows the press.
        painter.setOpacity(isPressed() ? 0.6 : 1);
        painter.setFont(font());
        painter.setPen(Theme::warnInk);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

StuckAppDialog::StuckAppDialog(const StuckApp& stuck, StuckAppCenter& center, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_stuck(stuck)
{
    setFixedWidth(cardWidth);
    // The card itself must be able to hold the focus, as its key handler deals with Escape and its
    // buttons refuse focus.
    setFocusPolicy(Qt::StrongFocus);
    // The shadow lies beside the card in its host, so only a card with a host casts one.
    if (parent)
        new SoftShadow(this, SoftShadow::dialogCard());

    auto* column = new QVBoxLayout(this);
    // The top margin is 30 - 9 = 21, and the icon block adds its own 9 above the frame, so the
    // frame starts 30 below the card's edge.
    column->setContentsMargins(26, 30 - aboveFrame, 26, 24);
    column->setSpacing(0);
    column->addWidget(new IconBlock(stuck, this), 0, Qt::AlignHCenter);
    // The block already reaches 12 below the frame, so 10 more puts the title 22 under it.
    column->addSpacing(22 - badgeShift);
    QFont titleFont = Theme::sans(24, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    auto* title = new Paragraph(StuckAppDialog::title(stuck), titleFont, 0, Theme::ink, this);
    column->addWidget(title);
    column->addSpacing(8);
    auto* message = new Paragraph(StuckAppDialog::message(stuck, clock.now()), Theme::numberFont(15.5), 3,
                                  Theme::inkSecondary, this);
    column->addWidget(message);
    // shownTitle and shownMessage cast these back to Paragraph without a check, so nothing else
    // may be stored here.
    m_titleWidget = title;
    m_messageWidget = message;

    // A pending re-check shows in two places: this notice, and the waiting button disabled further
    // down.
    if (stuck.recheckAt) {
        column->addSpacing(14);
        class Notice final : public QLabel {
        public:
            using QLabel::QLabel;

        protected:
            void paintEvent(QPaintEvent* event) override
            {
                QPainter painter(this);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.fillPath(ContinuousShape::capsule(QRectF(rect())), Theme::control);
                // QLabel opens its own painter on the same widget, and two cannot be active there
                // at once, so this one has to end before the text is drawn over the capsule.
                painter.end();
                QLabel::paintEvent(event);
            }
        };
        m_notice = new Notice(recheckNotice, this);
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setFont(Theme::sans(14.5));
        QPalette palette = m_notice->palette();
        palette.setColor(QPalette::WindowText, noticeInk);
        m_notice->setPalette(palette);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setContentsMargins(14, 0, 14, 0);
        m_notice->setFixedHeight(36);
        column->addWidget(m_notice, 0, Qt::AlignHCenter);
    }

    column->addSpacing(22);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    column->addLayout(buttons);
    // The clicks capture this pointer, so the centre must outlive the card. The connections have
    // the card as context and end with it.
    StuckAppCenter* target = &center;
    if (stuck.reason == StuckApp::Reason::notResponding) {
        m_primary = new PillButton(primaryStyle, QStringLiteral("Forcer à quitter"), this);
        connect(m_primary, &QAbstractButton::clicked, this, [target] { target->forceQuit(); });
        m_cancel = new PillButton(mutedStyle, QStringLiteral("Attendre encore"), this);
        // The user has already chosen to wait while a re-check is pending. Forcing the app to quit
        // stays possible.
        m_cancel->setEnabled(!stuck.recheckAt);
        connect(m_cancel, &QAbstractButton::clicked, this, [target] { target->waitMore(); });
    } else {
        m_primary = new PillButton(primaryStyle, QStringLiteral("Enregistrer puis quitter"), this);
        connect(m_primary, &QAbstractButton::clicked, this, [target] { target->saveThenQuit(); });
        m_cancel = new PillButton(mutedStyle, QStringLiteral("Garder ") + stuck.name + QStringLiteral(" ouvert"), this);
        connect(m_cancel, &QAbstractButton::clicked, this, [target] { target->keepOpen(); });
        m_quitWithoutSaving = new TextButton(QStringLiteral("Quitter sans enregistrer"), this);
        // The same call as the main button of an app that hangs: both end the app without saving.
        connect(m_quitWithoutSaving, &QAbstractButton::clicked, this, [target] { target->forceQuit(); });
    }
    // No button answers Return: none takes the focus, the card keeps it for Escape.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_primary), static_cast<QAbstractButton*>(m_cancel),
                                    m_quitWithoutSaving}) {
        // The third button is null for an app that does not respond. The others appear from top to
        // bottom in the order of the list.
        if (!button)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
}

QString StuckAppDialog::title(const StuckApp& stuck)
{
    if (stuck.reason == StuckApp::Reason::unsavedWork)
        return stuck.name + QStringLiteral(" a peut-être un document non enregistré");
    return stuck.name + QStringLiteral(" ne répond plus");
}

QString StuckAppDialog::message(const StuckApp& stuck, const QDateTime& now)
{
    if (stuck.reason == StuckApp::Reason::unsavedWork)
        return stuck.name + QStringLiteral(" n'a pas encore quitté : il demande sans doute quoi faire de modifications ")
            + QStringLiteral("non enregistrées. Que voulez-vous faire ?");
    // Whole seconds. Below 60, or negative if the clock was set back, the duration is left out: 59
    // gives the short opening, 60 the one with the time.
    const qint64 elapsed = stuck.since.secsTo(now);
    const QString opening = elapsed >= 60
        ? QStringLiteral("Il est bloqué depuis ") + StuckAppCenter::duration(stuck.since, now) + QStringLiteral(". ")
        : QStringLiteral("Il est bloqué. ");
    return opening + QStringLiteral("Vous pouvez attendre encore un peu, ou le forcer à quitter. ")
        + QStringLiteral("Ce qui n'est pas enregistré dans ") + stuck.name + QStringLiteral(" sera perdu.");
}

QString StuckAppDialog::shownTitle() const
{
    return static_cast<const Paragraph*>(m_titleWidget)->text();
}

QString StuckAppDialog::shownMessage() const
{
    return static_cast<const Paragraph*>(m_messageWidget)->text();
}

void StuckAppDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The muted button is the cancel action; disabled, Escape does nothing either.
        if (m_cancel->isEnabled())
            m_cancel->click();
        // Returning without ignoring the event consumes it: Escape does not reach the parent, even
        // when the button is disabled.
        return;
    }
    // Swallowed here rather than passed on, so that Return, or Enter on the keypad, cannot trigger
    // something in a parent behind the card.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // The base class ignores keys it does not handle, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void StuckAppDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The corners outside the rounded shape stay unpainted, so what lies behind the card shows
    // there.
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 32), Theme::surface);
}
