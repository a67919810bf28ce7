#include "Views/Onboarding/GuideIllustration.h"

#include "Actions/OnboardingModel.h"
#include "Design/AnimatedValue.h"
#include "Design/Animation.h"
#include "Design/Motion.h"
#include "Views/Onboarding/GuideLine.h"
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
    m_previewSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_previewSlot, 0, Qt::AlignVCenter);
    auto* lines = new QWidget;
    lines->setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new GuideLine(1, QStringLiteral("Ouvrez Réglages Système"),
                                    QStringLiteral("Le bouton ci-dessous l'ouvre directement au bon endroit.")));
    column->addWidget(new GuideLine(2, QStringLiteral("Activez Sorvel"),
                                    QStringLiteral("Cliquez sur l'interrupteur à côté de Sorvel. Votre mot de passe peut être demandé.")));
    column->addWidget(new GuideLine(3, QStringLiteral("Revenez ici"), QStringLiteral("Sorvel détecte l'autorisation tout seul.")));
    row->addWidget(lines, 0, Qt::AlignVCenter);
    row->addStretch(1);

    const auto follow = [this] {
        if (m_model.guidePhase() == OnboardingModel::GuidePhase::waiting && Motion::isEnabled()) {
            if (!m_turn->isAnimating())
                m_turn->repeat(0, -360, Animation::linear(1));
        } else {
            m_turn->setValue(0);
        }
        update();
    };
    connect(&model, &OnboardingModel::guidePhaseChanged, this, follow);
    connect(&model, &OnboardingModel::diskAccessChanged, this, qOverload<>(&QWidget::update));
    connect(m_turn, &AnimatedValue::valueChanged, this, [this] { update(previewRect().adjusted(-40, -40, 40, 40).toRect()); });
    follow();
}

QRectF GuideIllustration::previewRect() const
{
    return QRectF(m_previewSlot->geometry());
}

void GuideIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model.checkDiskAccess();
}

void GuideIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = previewRect();
    painter.translate(rect.center());
    painter.rotate(tilt);
    painter.translate(-rect.width() / 2, -rect.height() / 2);
    SettingsPreview::paint(painter, m_model.diskAccess(), m_model.guidePhase(), m_turn->value());
}
