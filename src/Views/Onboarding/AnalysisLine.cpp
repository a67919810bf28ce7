/*
 * Paints one phase of the analysis as a capsule with a status disc, a name and a status text.
 * setState() is the single way to change the phase: it shows or hides the spinner, renames the
 * widget for assistive tools and asks for a repaint, and paintEvent() then draws from m_state. The
 * spinner is a child widget lying over the disc, so painting leaves the disc bare while the phase
 * runs. The shadow needs a parent, which may come after construction.
 */
#include "Views/Onboarding/AnalysisLine.h"

#include "Design/ContinuousShape.h"
#include "Design/FittedText.h"
#include "Design/OnboardingPalette.h"
#include "Design/SoftShadow.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Lighten/Spinner.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr double leading = 9;
constexpr double trailing = 14;
constexpr double disc = 32;
constexpr double spinnerSize = 16 * 0.8;

} // namespace

AnalysisLine::Look AnalysisLine::look(OnboardingModel::StepState state)
{
    switch (state) {
    case OnboardingModel::StepState::pending: return {Theme::control, QStringLiteral("En attente")};
    case OnboardingModel::StepState::running: return {Theme::violetSoft, QStringLiteral("En cours…")};
    // Done leaves the switch for the return below it, so the function still returns a look for a
    // value outside the three cases.
    case OnboardingModel::StepState::done: break;
    }
    return {Theme::okSoft, QStringLiteral("Analysé")};
}

AnalysisLine::AnalysisLine(int index, OnboardingModel::StepState state, QWidget* parent)
    : QWidget(parent)
    , m_index(index)
    , m_state(state)
    , m_spinner(new Spinner(Theme::inkSecondary, spinnerSize, this))
{
    setFixedSize(width, height);
    // Does nothing for a line built without a parent; event() tries again once it has one.
    placeShadow();
    const QRectF d = discRect();
    // The disc's centre is (25, 26), so the 12.8 wide spinner starts at (18.6, 19.6). Widget
    // geometry is in whole pixels, and toAlignedRect() rounds outwards to 14 by 14 at (18, 19), so
    // nothing is cut.
    m_spinner->setGeometry(QRectF(d.center() - QPointF(spinnerSize / 2, spinnerSize / 2), QSizeF(spinnerSize, spinnerSize)).toAlignedRect());
    // m_state already holds this value; the call is for the spinner's visibility and the
    // accessible name.
    setState(state);
}

bool AnalysisLine::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        placeShadow();
    return QWidget::event(event);
}

// Creates the shadow at the first call that finds a parent. Once m_shadow is set, later parent
// changes return at once, so a line never gets a second one.
void AnalysisLine::placeShadow()
{
    // The shadow lives beside the line in its parent, so it can spread past the line's bounds.
    if (m_shadow || !parentWidget())
        return;
    m_shadow = new SoftShadow(this, OnboardingPieces::shadow(0.14, -1));
}

QRectF AnalysisLine::discRect()
{
    return {leading, (height - disc) / 2, disc, disc};
}

void AnalysisLine::setState(OnboardingModel::StepState state)
{
    m_state = state;
    m_spinner->setVisible(state == OnboardingModel::StepState::running);
    // value() gives an empty string when the index has no label, so a wrong index shows a nameless
    // line instead of failing.
    setAccessibleName(OnboardingModel::analysisLabels().value(m_index) + QStringLiteral(", ") + look(state).status);
    update();
}

void AnalysisLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::capsule(rect()), OnboardingPalette::panelFill);
    const QRectF d = discRect();
    const Look l = look(m_state);
    painter.setPen(Qt::NoPen);
    painter.setBrush(l.disc);
    painter.drawEllipse(d);
    if (m_state == OnboardingModel::StepState::pending) {
        painter.setBrush(OnboardingPalette::pendingDot);
        painter.drawEllipse(QRectF(d.center() - QPointF(3.5, 3.5), QSizeF(7, 7)));
    } else if (m_state == OnboardingModel::StepState::done) {
        Symbols::paint(painter, d, QStringLiteral("checkmark"), 12, Theme::okInk, QFont::Bold);
    }
    // The text starts at 9 + 32 + 10 = 51 and stops 14 short of the right edge, which leaves it
    // 171 of the 236.
    const double left = d.right() + 10;
    const QRectF text(left, 0, width - trailing - left, height);
    const double labelHeight = 19;
    const double statusHeight = 16;
    // Centres the two text rows as one block: (52 - 19 - 16) / 2 = 8.5, so the name spans 8.5 to
    // 27.5 and the status follows directly down to 43.5.
    const double top = (height - labelHeight - statusHeight) / 2;
    FittedText::draw(painter, QRectF(left, top, text.width(), labelHeight), OnboardingModel::analysisLabels().value(m_index),
                     Theme::sans(14, QFont::DemiBold), 0.85, Qt::AlignLeft, Theme::ink);
    painter.setFont(Theme::sans(12));
    painter.setPen(Theme::inkSecondary);
    painter.drawText(QRectF(left, top + labelHeight, text.width(), statusHeight), Qt::AlignLeft | Qt::AlignVCenter, l.status);
}
