/*
 * Builds the body of a page as a column of hero, options, advice and bottom row, and brings it up
 * to date through set(). The constructor makes the frame, then calls set() as a later update
 * would; the cards for options, advice and the curve are made the first time there is something to
 * show in them. A section with nothing to show is hidden. Button presses are passed up through
 * actionRequested, while the curve's switch writes to the preferences directly.
 */
#include "Views/Detail/DetailBody.h"

#include "Stores/Preferences.h"
#include "Design/ClampedText.h"
#include "Design/ContinuousShape.h"
#include "Design/Entrance.h"
#include "Design/NumberBadge.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/Symbols.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Detail/BottomRow.h"
#include "Views/Detail/ColumnsCard.h"
#include "Views/Detail/CurveCard.h"
#include "Views/Detail/CurveSwitch.h"
#include "Views/Detail/DetailHero.h"
#include "Views/Detail/FiguresCard.h"
#include "Views/Detail/OtherSolutionsCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const PillButtonStyle linkStyle{PillButtonStyle::Kind::text, 30, 13.5, false, std::nullopt};
constexpr int noticeMaxWidth = 620;

// The hands-off note under a system item's hero, on a pale rounded plate.
class NoticePlate final : public QWidget {
public:
    explicit NoticePlate(QLabel* text)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 9, 16, 9);
        row->setSpacing(10);
        // An empty widget that only keeps room for the symbol: paintEvent() reads its geometry and
        // draws the hand there. It is one point taller than the symbol, and the painting takes
        // that point off the top, which sets the hand slightly lower beside the text.
        auto* mark = new QWidget;
        mark->setFixedSize(int(Symbols::box(13)), int(Symbols::box(13)) + 1);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        m_mark = mark;
        setMaximumWidth(noticeMaxWidth);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 18), Theme::surfaceMuted);
        ContinuousShape::strokeInside(painter, QRectF(rect()), 18, Theme::white(), 1);
        const QRectF mark = QRectF(m_mark->geometry()).adjusted(0, 1, 0, 0);
        Symbols::paint(painter, mark, QStringLiteral("hand.raised"), 13, Theme::inkTertiary, QFont::DemiBold);
    }

private:
    QWidget* m_mark;
};

QWidget* adviceColumn(int index, const DetailContent::Advice& advice)
{
    auto* column = new QWidget;
    auto* row = new QHBoxLayout(column);
    row->setContentsMargins(18, 14, 16, 14);
    row->setSpacing(12);
    // The index counts from 0, the badge from 1.
    row->addWidget(new NumberBadge(index + 1), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new ClampedText(advice.title, Theme::sans(15, QFont::DemiBold), Theme::ink, 6));
    texts->addWidget(new ClampedText(advice.detail, Theme::sans(13), Theme::inkSecondary, 6));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    column->setAccessibleName(advice.title + QStringLiteral(" : ") + advice.detail);
    return column;
}

} // namespace

DetailBody::DetailBody(Router& router, Preferences& preferences, const DetailContent& content, Screen origin,
                       DetailLayout layout, bool entrance, QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_preferences(preferences)
    , m_content(content)
    , m_origin(origin)
    , m_layout(layout)
    , m_column(new QVBoxLayout(this))
    , m_optionsSection(new QWidget)
    , m_adviceSection(new QWidget)
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);

    QWidget* below = nullptr;
    if (content.notice) {
        m_noticeText = TextLabel::make(*content.notice, Theme::sans(13.5, QFont::Medium), Theme::inkSoft);
        m_noticeText->setWordWrap(true);
        auto* plate = new NoticePlate(m_noticeText);
        below = new QWidget;
        auto* box = new QHBoxLayout(below);
        box->setContentsMargins(12, 18, 12, 0);
        box->setSpacing(0);
        // Centred by the margins, not by an alignment: an aligned plate would be as wide as its hint
        // and as tall as its text is at another width, cutting the lines off.
        box->addStretch(1);
        // With this stretch the plate takes nearly all the width until it reaches its own limit of
        // 620. In a width of 1000 it stops there, and the two side stretches share the other 380,
        // 190 each.
        box->addWidget(plate, 1000);
        box->addStretch(1);
        m_notice = plate;
    }
    m_hero = new DetailHero(router, origin, below);
    connect(m_hero, &DetailHero::actionRequested, this, &DetailBody::actionRequested);
    m_column->addWidget(m_hero);

    auto* options = new QVBoxLayout(m_optionsSection);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(6);
    m_column->addWidget(m_optionsSection);

    auto* advice = new QVBoxLayout(m_adviceSection);
    advice->setContentsMargins(0, 0, 0, 0);
    advice->setSpacing(10);
    advice->addWidget(new SectionTitle(QStringLiteral("Ce que vous pouvez"), QStringLiteral("faire"), 20), 0,
                      Qt::AlignHCenter);
    m_column->addWidget(m_adviceSection);
    // The cards keep their own heights in a taller page; the room left stays below them.
    m_column->addStretch(1);

    set(content, origin, layout);
    // Comes after set(), which is what creates the bottom row; that row doesn't exist when the
    // content has no curve.
    if (entrance) {
        Entrance::appear(m_hero, 0);
        Entrance::appear(m_optionsSection, 1);
        if (m_bottom)
            Entrance::appear(m_bottom, 2);
    }
}

// Reads the stored value, so the switch starts from the preference itself and is brought back to
// it.
bool DetailBody::preference(CurveContent::Preference which) const
{
    return which == CurveContent::Preference::alerts ? m_preferences.alertsEnabled()
                                                     : m_preferences.autoPauseBackgroundTasks();
}

void DetailBody::set(const DetailContent& content, Screen origin, DetailLayout layout)
{
    // Stored before the show methods run, as they take no arguments and read these members.
    m_content = content;
    m_origin = origin;
    m_layout = layout;
    m_hero->set(content, origin, layout);
    if (m_noticeText && content.notice)
        m_noticeText->setText(*content.notice);
    showOptions();
    showAdvice();
    showBottom();
}

void DetailBody::showOptions()
{
    const bool shown = !m_content.options.empty();
    // The link is in this section too, so without options it is hidden as well, even when the
    // content has one.
    m_optionsSection->setVisible(shown);
    if (!shown)
        return;
    auto* section = static_cast<QVBoxLayout*>(m_optionsSection->layout());
    // The card and the link are made together at the first options to show, then kept and updated
    // in place, so their connections are made once.
    if (!m_options) {
        m_options = new OtherSolutionsCard(m_content.options, m_layout);
        connect(m_options, &OtherSolutionsCard::actionRequested, this, &DetailBody::actionRequested);
        section->addWidget(m_options);
        m_link = new PillButton(linkStyle, QString());
        // The link asks for protection whatever its label says.
        connect(m_link, &QAbstractButton::clicked, this, [this] { Q_EMIT actionRequested(DetailAction::protect); });
        section->addWidget(m_link, 0, Qt::AlignHCenter);
    } else {
        m_options->set(m_content.options, m_layout);
    }
    m_link->setVisible(m_content.link.has_value());
    if (m_content.link && m_link->text() != m_content.link->label) {
        m_link->setText(m_content.link->label);
        m_link->setAccessibleName(m_content.link->label);
        m_link->setToolTip(m_content.link->help);
        // The new label may have another width, and the layout must ask for it again to keep the
        // link centred.
        m_link->updateGeometry();
    }
}

void DetailBody::showAdvice()
{
    const bool shown = !m_content.advice.empty();
    m_adviceSection->setVisible(shown);
    if (!shown)
        return;
    // ColumnsCard has no way to take new texts or turn its columns into rows, so a change means a
    // new card. A width that changes without crossing between wide and narrow keeps the present
    // one.
    if (m_advice && m_adviceShown == m_content.advice && m_adviceWide == m_layout.wide())
        return;
    if (m_advice) {
        m_advice->hide();
        // Leaving its parent takes the old card out of the section's layout now; with
        // deleteLater() alone it would stay there until the event loop runs.
        m_advice->setParent(nullptr);
        m_advice->deleteLater();
    }
    m_adviceShown = m_content.advice;
    m_adviceWide = m_layout.wide();
    const std::vector<DetailContent::Advice> advice = m_content.advice;
    // On a narrow page the advice is stacked in rows. The lambda may refer to the local list
    // because the card calls it only while being built.
    m_advice = new ColumnsCard(int(advice.size()), !m_layout.wide(),
                               [&advice](int i) { return adviceColumn(i, advice[size_t(i)]); });
    m_adviceSection->layout()->addWidget(m_advice);
}

void DetailBody::showBottom()
{
    if (!m_content.curve) {
        // Hidden rather than deleted, so that when a curve comes back the row is still there with
        // its cards and the switch's connections.
        if (m_bottom)
            m_bottom->hide();
        return;
    }
    const CurveContent& curve = *m_content.curve;
    if (!m_bottom) {
        if (curve.footer) {
            // Copied out because `curve` refers to m_content, which the next set() overwrites,
            // while the lambdas below live on after this call.
            const CurveContent::Preference which = curve.footer->preference;
            m_switch = new CurveSwitch(curve.footer->title, curve.footer->subtitle, preference(which));
            connect(m_switch, &CurveSwitch::toggled, this, [this, which](bool on) {
                if (which == CurveContent::Preference::alerts)
                    m_preferences.setAlertsEnabled(on);
                else
                    m_preferences.setAutoPauseBackgroundTasks(on);
            });
            // The way back: a preference changed elsewhere moves the switch. A click on the switch
            // can also come round through here, and setOn() then finds nothing to change. With
            // m_switch as the receiver, the connection ends when the switch is destroyed.
            const auto follow = [this, which] { m_switch->setOn(preference(which)); };
            connect(&m_preferences,
                    which == CurveContent::Preference::alerts ? &Preferences::alertsEnabledChanged
                                                               : &Preferences::autoPauseBackgroundTasksChanged,
                    m_switch, follow);
        }
        m_curve = new CurveCard(curve, m_switch);
        m_figures = new FiguresCard(m_content.figures);
        m_bottom = new BottomRow(m_curve, m_figures, m_layout);
        // The last item is the stretch, and the row goes just before it: with hero, options,
        // advice and stretch the count is 4, so the row lands at index 3.
        m_column->insertWidget(m_column->count() - 1, m_bottom);
    } else {
        m_curve->set(curve);
        m_figures->set(m_content.figures);
        m_bottom->setLayoutWidth(m_layout);
    }
    // Brings the row back after content without a curve has hidden it.
    m_bottom->show();
}
