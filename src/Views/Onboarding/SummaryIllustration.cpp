/*
 * Builds a centred glass card of fixed width and fills it once, in the order of the findings
 * given. The rows and the divider count are kept as they are added, and later changes to the
 * findings are not followed.
 */
#include "Views/Onboarding/SummaryIllustration.h"

#include "Design/GlassPanel.h"
#include "Design/Hairline.h"
#include "Design/OnboardingPalette.h"
#include "Design/Theme.h"
#include "Views/Onboarding/FindingRow.h"
#include "Views/Onboarding/OnboardingPieces.h"

#include <QVBoxLayout>

SummaryIllustration::SummaryIllustration(const std::vector<OnboardingModel::Finding>& findings, QWidget* parent)
    : QWidget(parent)
    , m_card(OnboardingPieces::glass(24, OnboardingPalette::panelFill, 0.18))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card, 0, Qt::AlignCenter);
    m_card->setFixedWidth(cardWidth);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(0);
    for (const OnboardingModel::Finding& finding : findings) {
        // A rule goes in before every row but the first, so three findings give two rules and an
        // empty list gives a bare card.
        if (!m_rows.empty()) {
            column->addWidget(new Hairline(Theme::divider));
            ++m_dividers;
        }
        auto* row = new FindingRow(finding);
        m_rows.push_back(row);
        column->addWidget(row);
    }
}
