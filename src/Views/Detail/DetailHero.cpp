/*
 * Builds one column of stage, headline, explanation, action button and note, with the back pill
 * floating over it outside the layout. The constructor leaves the texts empty, and set() fills the
 * same widgets from each new DetailContent. set() also keeps the primary action in m_action, which
 * the button's click handler reads when it fires. The stage's glow is painted from here because it
 * reaches past the stage, where a child widget cannot draw.
 */
#include "Views/Detail/DetailHero.h"

#include "Stores/Router.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Design/BackPill.h"
#include "Views/Detail/DetailBackPill.h"
#include "Design/CentredText.h"
#include "Views/Detail/DetailStage.h"
#include "Views/Detail/DetailText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const PillButtonStyle primaryStyle{PillButtonStyle::Kind::primary, 52, 16, false, std::nullopt};

// The box has no parent until it is added to a column, and it takes ownership of `content`. Its
// bottom margin is 0, so the gap between two rows comes from the lower row's `top` alone.
QWidget* padded(QWidget* content, int side, int top)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(side, top, side, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    return box;
}

StyledText plain(const QString& text, qreal size)
{
    return StyledText({{text, Theme::sans(size)}});
}

} // namespace

DetailHero::DetailHero(Router& router, Screen origin, QWidget* below, QWidget* parent)
    : QWidget(parent)
    , m_origin(origin)
    , m_stage(new DetailStage)
    , m_headline(new CentredText({}, Theme::ink, 0, 100000, nullptr, 2, 0.7))
    , m_explanation(new CentredText({}, Theme::inkSecondary, 5, 560))
    , m_primary(new PillButton(primaryStyle, QString()))
    , m_note(new CentredText({}, Theme::inkSecondary, 0, 100000))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_stage);
    column->addWidget(padded(m_headline, 20, 10));
    column->addWidget(padded(m_explanation, 12, 8));

    m_primaryRow = new QWidget;
    auto* primaryLine = new QHBoxLayout(m_primaryRow);
    primaryLine->setContentsMargins(0, 18, 0, 0);
    m_primary->setFixedWidth(int(primaryLabelWidth + 2 * primaryStyle.padding()));
    primaryLine->addWidget(m_primary, 0, Qt::AlignHCenter);
    column->addWidget(m_primaryRow);
    m_noteRow = padded(m_note, 12, 8);
    column->addWidget(m_noteRow);
    if (below)
        column->addWidget(below);

    // Connected once: the action is looked up at click time, so set() can swap it without
    // reconnecting.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        if (m_action)
            Q_EMIT actionRequested(m_action->action);
    });

    m_back = new BackPill(detailBackPill, screenTitle(origin), this);
    // Reads m_origin, not the constructor's `origin`, so the pill follows a later set(). The
    // router is held by reference and must outlive this connection.
    connect(m_back, &QAbstractButton::clicked, this, [this, &router] { router.setScreen(m_origin); });
    m_back->move(0, 0);
    m_back->raise();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DetailHero::set(const DetailContent& content, Screen origin, DetailLayout)
{
    // A sample changes a figure or two: the pill, the button and their tooltips keep what they show.
    if (origin != m_origin) {
        m_origin = origin;
        m_back->setLabel(screenTitle(origin));
    }
    m_stage->set(content.glow, content.chips, content.icon);
    const auto [plainPart, accent] = DetailText::titleParts(content.title);
    m_headline->setText(Theme::title(plainPart, accent, QString(), headlineSize));
    m_explanation->setText(plain(content.explanation, 16));
    m_action = content.primary;
    // The whole rows are hidden, not just the button and note, so their top margins of 18 and 8
    // leave the column too.
    m_primaryRow->setVisible(content.primary.has_value());
    m_noteRow->setVisible(content.primary.has_value());
    if (content.primary) {
        if (m_primary->text() != content.primary->label) {
            m_primary->setText(content.primary->label);
            m_primary->setAccessibleName(content.primary->label);
        }
        m_primary->setEnabled(!content.primary->disabled);
        const QString help = content.primary->help.value_or(QString());
        if (m_primary->toolTip() != help)
            m_primary->setToolTip(help);
        m_note->setText(plain(content.primary->note, 13.5));
    }
}

void DetailHero::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_back->raise();
}

void DetailHero::paintEvent(QPaintEvent*)
{
    // A parent paints before its children, so the glow ends up under the icon and chips.
    QPainter painter(this);
    m_stage->paintGlow(painter, this);
}
