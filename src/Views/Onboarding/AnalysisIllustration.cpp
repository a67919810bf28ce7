/*
 * Builds the progress ring between two columns of two analysis lines and keeps them in step with
 * the model. The constructor fills every widget from the model's current values, then connects two
 * signals. Progress changes go through follow(), which refreshes the ring, both labels and the
 * accessible name; state changes reach the four lines only. The model is held by reference and
 * must outlive this widget.
 */
#include "Views/Onboarding/AnalysisIllustration.h"

#include "Stores/OnboardingModel.h"
#include "Core/Format.h"
#include "Design/Orb.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Onboarding/AnalysisLine.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

AnalysisIllustration::AnalysisIllustration(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(18);
    row->addStretch(1);
    const auto column = [this, &model](int first) {
        auto* stack = new QVBoxLayout;
        stack->setSpacing(10);
        stack->addStretch(1);
        for (int i = first; i < first + 2; ++i) {
            // Created without a parent: the line is adopted when its column joins the row, and
            // that parent change is what lets AnalysisLine place its shadow.
            m_lines[size_t(i)] = new AnalysisLine(i, model.analysisStates()[size_t(i)]);
            stack->addWidget(m_lines[size_t(i)]);
        }
        stack->addStretch(1);
        return stack;
    };
    row->addLayout(column(0));

    auto* center = new QWidget;
    auto* texts = new QVBoxLayout(center);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    QFont number = Theme::numberFont(36, QFont::DemiBold);
    number.setLetterSpacing(QFont::AbsoluteSpacing, -1.4);
    m_percent = TextLabel::make(percentText(model.progress()), number, Theme::ink);
    m_percent->setAlignment(Qt::AlignCenter);
    m_caption = TextLabel::make(progressLabel(model.progress()), Theme::sans(12.5), Theme::inkSecondary);
    m_caption->setAlignment(Qt::AlignCenter);
    texts->addWidget(m_percent);
    texts->addWidget(m_caption);
    m_orb = new Orb(model.progress(), false, std::nullopt, Orb::Glow::cool, orbSize, center);
    // The glow is cut where the lines begin, so the row keeps to the window's width; above and below
    // it spreads as far as the illustration may draw past its slot.
    m_orb->setFixedSize(196, OnboardingPieces::slotHeight + 2 * OnboardingPieces::overhang);
    // Wide enough for "100 %" from the start: the ring places its centre once.
    m_percent->setMinimumWidth(150);
    row->addWidget(m_orb, 0, Qt::AlignVCenter);
    row->addLayout(column(2));
    row->addStretch(1);

    connect(&model, &OnboardingModel::progressChanged, this, &AnalysisIllustration::follow);
    connect(&model, &OnboardingModel::analysisStatesChanged, this, [this] {
        for (int i = 0; i < 4; ++i) {
            // setState() rebuilds the accessible name and repaints, so lines whose state did not
            // change are passed over.
            if (m_lines[size_t(i)]->state() != m_model.analysisStates()[size_t(i)])
                m_lines[size_t(i)]->setState(m_model.analysisStates()[size_t(i)]);
        }
    });
    // The labels are already right at this point; this first call gives the ring its accessible
    // name, which only follow() sets.
    follow();
}

QString AnalysisIllustration::percentText(double progress)
{
    // The model counts from 0 to 1 and the formatter is given hundredths: 0.42 is passed as 42.
    return Format::percent(progress * 100);
}

QString AnalysisIllustration::progressLabel(double progress)
{
    // The caption turns only at a full 1; 0.99 still reads as running.
    return progress >= 1 ? QStringLiteral("terminé") : QStringLiteral("analysé");
}

void AnalysisIllustration::follow()
{
    const double progress = m_model.progress();
    m_orb->setProgress(progress);
    m_percent->setText(percentText(progress));
    m_caption->setText(progressLabel(progress));
    m_orb->setAccessibleName(percentText(progress) + QStringLiteral(" ") + progressLabel(progress));
}
