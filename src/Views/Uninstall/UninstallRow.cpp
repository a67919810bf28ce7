/*
 * Shows one app as a row and reports a click on its button as a signal that carries the candidate.
 * The constructor builds the widgets with empty texts and lets setCandidate fill them, the same
 * method that later updates a row in place. Until a size is known, a placeholder takes its spot in
 * a stacked layout.
 */
#include "Views/Uninstall/UninstallRow.h"

#include "Design/AppIconView.h"
#include "Core/Format.h"
#include "Design/PillButton.h"
#include "Design/Skeleton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int sizeMinimumWidth = 70;
constexpr int placeholderWidth = 58;
constexpr int placeholderHeight = 14;

} // namespace

UninstallRow::UninstallRow(const UninstallCandidate& candidate, const QIcon& icon, const QDateTime& now,
                           QWidget* parent)
    : GlassPanel(22, Theme::glass, false, parent)
    , m_candidate(candidate)
{
    setFixedHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 12, 8);
    row->setSpacing(14);
    // The icon is set here only; setCandidate leaves it as it is.
    m_icon = new AppIconView(icon, AppIconView::Placeholder::app, iconSize, this);
    m_icon->setFixedSize(iconSize, iconSize);
    row->addWidget(m_icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = TextLabel::make(candidate.name, Theme::sans(15, QFont::DemiBold), Theme::ink, this);
    m_lastUse = TextLabel::make(QString(), Theme::sans(13), Theme::inkSecondary, this);
    texts->addWidget(m_name);
    texts->addWidget(m_lastUse);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    auto* sizeBox = new QWidget(this);
    sizeBox->setMinimumWidth(sizeMinimumWidth);
    // The order of the two addWidget calls below gives the pages their numbers, 0 for the size and
    // 1 for the placeholder. setCandidate and shownSize both rely on them.
    m_sizeStack = new QStackedLayout(sizeBox);
    m_size = TextLabel::make(QString(), Theme::numberFont(15, QFont::DemiBold), Theme::ink, sizeBox);
    m_size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* placeholderBox = new QWidget(sizeBox);
    auto* placeholderRow = new QHBoxLayout(placeholderBox);
    placeholderRow->setContentsMargins(0, 0, 0, 0);
    placeholderRow->addStretch();
    m_placeholder = new Skeleton(6, placeholderBox);
    m_placeholder->setFixedSize(placeholderWidth, placeholderHeight);
    placeholderRow->addWidget(m_placeholder, 0, Qt::AlignVCenter);
    m_sizeStack->addWidget(m_size);
    m_sizeStack->addWidget(placeholderBox);
    row->addWidget(sizeBox);

    m_button = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 36, 13.5, false, 16},
                              QStringLiteral("Désinstaller…"), this);
    // Sends the stored candidate rather than the one given to the constructor, so a click carries
    // the data of the last setCandidate.
    connect(m_button, &QAbstractButton::clicked, this, [this] { Q_EMIT uninstallClicked(m_candidate); });
    row->addWidget(m_button);
    setCandidate(candidate, now);
}

void UninstallRow::setCandidate(const UninstallCandidate& candidate, const QDateTime& now)
{
    m_candidate = candidate;
    m_name->setText(candidate.name);
    m_lastUse->setText(lastUsedText(candidate.lastUsed, now));
    // The old text stays in m_size while the placeholder is up, which is why shownSize checks the
    // page before it reads the label.
    if (candidate.size) {
        m_size->setText(Format::disk(*candidate.size));
        m_sizeStack->setCurrentIndex(0);
    } else {
        m_sizeStack->setCurrentIndex(1);
    }
}

QString UninstallRow::shownName() const
{
    return m_name->text();
}

QString UninstallRow::shownLastUse() const
{
    return m_lastUse->text();
}

std::optional<QString> UninstallRow::shownSize() const
{
    if (m_sizeStack->currentIndex() != 0)
        return std::nullopt;
    return m_size->text();
}

QString UninstallRow::lastUsedText(const std::optional<QDateTime>& date, const QDateTime& now)
{
    if (!date)
        return QStringLiteral("Dernière ouverture inconnue");
    // The division drops the remainder: 23 hours give 0 days, 47 hours give 1. A date after now
    // gives 0 or less and counts as today. Each test below relies on the ones before it having
    // ruled out the smaller values.
    const int64_t days = date->secsTo(now) / 86'400;
    if (days <= 0)
        return QStringLiteral("Ouverte aujourd'hui");
    if (days <= 6)
        return QStringLiteral("Ouverte cette semaine");
    if (days <= 13)
        return QStringLiteral("Ouverte il y a 1 semaine");
    // From 14 to 30 days, so the number runs from 14 / 7 = 2 to 30 / 7 = 4 and the plural holds.
    if (days <= 30)
        return QStringLiteral("Ouverte il y a %1 semaines").arg(days / 7);
    if (days <= 59)
        return QStringLiteral("Ouverte il y a 1 mois");
    // Months of 30 days: 60 days give 2, 364 give 12.
    if (days <= 364)
        return QStringLiteral("Ouverte il y a %1 mois").arg(days / 30);
    if (days <= 729)
        return QStringLiteral("Pas ouverte depuis plus d'un an");
    // Starts at 730 days, which is 2 years of 365 days, so the plural holds here too.
    return QStringLiteral("Pas ouverte depuis %1 ans").arg(days / 365);
}
