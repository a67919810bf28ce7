/*
 * Shows label and value rows on a glass card and updates them as cheaply as the new rows allow.
 * The constructor sets up the fixed headline and an empty list, then rebuild fills the list from
 * m_rows. Later calls to set either rewrite the value texts or, when the labels changed, run
 * rebuild again.
 */
#include "Views/Detail/FiguresCard.h"

#include "Design/SectionTitle.h"
#include "Design/SteadyLabel.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Detail/Divider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

FiguresCard::FiguresCard(const DetailContent::Figures& rows, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_rows(rows)
    , m_column(new QVBoxLayout(this))
    , m_list(new QVBoxLayout)
{
    m_column->setContentsMargins(22, 18, 22, 8);
    m_column->setSpacing(0);
    auto* title = new SectionTitle(QStringLiteral("En"), QStringLiteral("chiffres"), 17);
    m_column->addWidget(title);
    m_column->addSpacing(4);
    m_list->setSpacing(0);
    m_column->addLayout(m_list);
    m_column->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

void FiguresCard::set(const DetailContent::Figures& rows)
{
    // Labels are compared in order, so the same labels in another order also cause a rebuild.
    bool sameLabels = rows.size() == m_rows.size();
    for (size_t i = 0; sameLabels && i < rows.size(); ++i)
        sameLabels = rows[i].first == m_rows[i].first;
    m_rows = rows;
    if (!sameLabels) {
        rebuild();
        return;
    }
    // m_values holds one entry per row in row order, and equal sizes were checked above, so the
    // index fits both lists.
    for (size_t i = 0; i < rows.size(); ++i)
        m_values[i]->setText(rows[i].second);
}

void FiguresCard::rebuild()
{
    // m_parts lists both rows and dividers, so this loop alone removes everything; labels and
    // values go with their row. Hiding and detaching takes a part off the card at once, while its
    // deletion waits for the event loop.
    for (QWidget* part : m_parts) {
        part->hide();
        part->setParent(nullptr);
        part->deleteLater();
    }
    m_parts.clear();
    m_labels.clear();
    m_values.clear();
    m_dividers.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 9, 0, 9);
        line->setSpacing(12);
        QLabel* label = TextLabel::make(m_rows[i].first, Theme::sans(14.5), Theme::ink);
        // The label gives way when space is short: its own width is ignored, while the value keeps
        // the width it asks for.
        label->setMinimumWidth(1);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* value = new SteadyLabel(m_rows[i].second, Theme::numberFont(14.5, QFont::DemiBold), Theme::ink);
        value->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(label, 1);
        line->addSpacing(8);
        line->addWidget(value, 0);
        m_list->addWidget(row);
        m_parts.push_back(row);
        m_labels.push_back(label);
        m_values.push_back(value);
        // The last row gets no divider: three rows have two.
        if (i + 1 < m_rows.size()) {
            auto* rule = new Divider(Qt::Horizontal);
            m_list->addWidget(rule);
            m_parts.push_back(rule);
            m_dividers.push_back(rule);
        }
    }
}

void FiguresCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassPanel::paintSurface(painter, rect(), radius(), GlassPanel::fill());
}
