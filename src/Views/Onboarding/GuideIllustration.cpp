/*
 * Shows a tilted settings mock beside three numbered instructions. An empty widget holds the
 * mock's place in the layout, and paintEvent() draws over that place: first a cached still
 * picture, then the spinner at its current angle. The model's guide phase starts and stops the
 * turning, and its disk access picks which still is shown. Each tick of m_turn repaints the
 * preview's area only.
 */
#include "Views/Onboarding/GuideIllustration.h"

#include "Stores/OnboardingModel.h"
#include "Design/AnimatedValue.h"
#include "Design/Animation.h"
#include "Design/Motion.h"
#include "Views/Onboarding/GuideLine.h"
#include "Views/Onboarding/OnboardingPieces.h"
#include "Views/Onboarding/SettingsPreview.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

GuideIllustration::GuideIllustration(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_previewSlot(new QWidget)
    , m_turn(new AnimatedValue(0, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(26);
    row->addStretch(1);
    // The slot only keeps the preview's place; the preview is painted tilted over it.
    m_previewSlot->setFixedSize(SettingsPreview::size().toSize());
    // The mock is only a picture, so clicks on its place pass through to this widget.
    m_previewSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_previewSlot, 0, Qt::AlignVCenter);
    auto* lines = new QWidget;
    lines->setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new GuideLine(1, QStringLiteral("Ouvrez Paramètres"),
                                    QStringLiteral("Le bouton ci-dessous l'ouvre directement au bon endroit.")));
    column->addWidget(new GuideLine(2, QStringLiteral("Activez Sorvel"),
                                    QStringLiteral("Cliquez sur l'interrupteur à côté de Sorvel. Votre mot de passe peut être demandé.")));
    column->addWidget(new GuideLine(3, QStringLiteral("Revenez ici"), QStringLiteral("Sorvel détecte l'autorisation tout seul.")));
    row->addWidget(lines, 0, Qt::AlignVCenter);
    row->addStretch(1);

    // Runs at each phase change and once at the end of the constructor, which covers a model that
    // is already waiting when the view is built.
    const auto follow = [this] {
        if (m_model.guidePhase() == OnboardingModel::GuidePhase::waiting && Motion::isEnabled()) {
            // Repeating an animation already under way would throw the spinner back to its first
            // angle.
            if (!m_turn->isAnimating())
                m_turn->repeat(0, -360, Animation::linear(1));
        } else {
            // Also taken while waiting when motion is disabled: the spinner then stays still at
            // angle 0.
            m_turn->setValue(0);
        }
        update();
    };
    connect(&model, &OnboardingModel::guidePhaseChanged, this, follow);
    connect(&model, &OnboardingModel::diskAccessChanged, this, qOverload<>(&QWidget::update));
    // The 40 around the untilted rectangle takes in the corners that the tilt pushes out, while
    // the instructions are spared a repaint on every tick.
    connect(m_turn, &AnimatedValue::valueChanged, this, [this] { update(previewRect().adjusted(-40, -40, 40, 40).toRect()); });
    follow();
}

// Read from the layout at each call, so it follows resizes; before the first layout pass it does
// not give the final place.
QRectF GuideIllustration::previewRect() const
{
    return QRectF(m_previewSlot->geometry());
}

void GuideIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, such as a window being restored, and do not
    // ask for the access again.
    if (!event->spontaneous())
        m_model.checkDiskAccess();
}

void GuideIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = previewRect();
    const bool granted = m_model.diskAccess();
    const OnboardingModel::GuidePhase phase = m_model.guidePhase();
    // Room for the tilt and the shadow around the card; the turning spinner is painted over the picture.
    const double margin = 60;
    const QSizeF canvas = rect.size() + QSizeF(2 * margin, 2 * margin);
    // The key must name everything the still depends on, or a stale picture would be reused:
    // granted with phase 0 gives "guide:on:0". The canvas size and pixel ratio are added by
    // tilted().
    const QString key = QStringLiteral("guide:") + (granted ? QStringLiteral("on:") : QStringLiteral("off:"))
        + QString::number(int(phase));
    const QPixmap still = OnboardingPieces::tilted(key, rect.size(), canvas, tilt, 1, devicePixelRatioF(),
                                                   [granted, phase](QPainter& p) { SettingsPreview::paintStill(p, granted, phase); });
    // The canvas exceeds the preview by the margin on each side, so it is drawn that much further
    // up and left for the two centres to meet.
    painter.drawPixmap(rect.topLeft() - QPointF(margin, margin), still);
    // Repeats the transform tilted() used for the still: rotate around the centre, then return to
    // the top left corner. The spinner is thus placed in the mock's own coordinates, and a
    // different angle here would shift it off the picture.
    painter.translate(rect.center());
    painter.rotate(tilt);
    painter.translate(-rect.width() / 2, -rect.height() / 2);
    SettingsPreview::paintSpinner(painter, phase, m_turn->value());
}
