/*
 * Lays out the machine's description once, at construction, as a title over a two-column grid of
 * labels. The values are read there and the description is not kept, so a change in it needs a new
 * view.
 */
#include "Views/Shell/MachineDetailsView.h"

#include "Core/Format.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& value, qreal size, int weight, const QColor& color)
{
    return TextLabel::make(value, Theme::sans(size, weight), color);
}

} // namespace

MachineDetailsView::MachineDetailsView(const MachineInfo& info, QWidget* parent)
    : QWidget(parent)
{
    // The fixed width settles where values wrap: 340 less two margins of 20, the label column of
    // 90 and the gap of 8 leaves 202 for a value.
    setFixedWidth(detailsWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(text(info.fullName, 18, QFont::Medium, Theme::ink));

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(8);
    rows->setVerticalSpacing(8);
    rows->setColumnMinimumWidth(0, 90);
    rows->setColumnStretch(1, 1);
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("Processeur"), info.chip},
        {QStringLiteral("Mémoire"), Format::memory(info.memory)},
        {QStringLiteral("Système"), info.systemVersion},
    };
    int row = 0;
    for (const auto& [name, value] : lines) {
        QLabel* label = text(name, 14, QFont::Normal, Theme::inkSecondary);
        label->setFixedWidth(90);
        QLabel* shown = text(value, 14, QFont::Normal, Theme::ink);
        shown->setWordWrap(true);
        // Aligned to the top, the label stays level with the first line of a value that wraps.
        rows->addWidget(label, row, 0, Qt::AlignTop);
        rows->addWidget(shown, row, 1, Qt::AlignTop);
        ++row;
    }
    column->addLayout(rows);
}
