/*
 * Turns the measures before and after a session into four text contents and shows each in a
 * CompareCell. The cells are created once and live as long as the bar: setMeasures changes only
 * their contents, and setWide only their arrangement. layOut builds a new frame for each
 * arrangement and moves the same cells into it, so pointers handed out by cellWidgets stay valid
 * across layouts.
 */
#include "Views/Lighten/BeforeAfterBar.h"

#include "Core/Format.h"
#include "Design/Hairline.h"
#include "Design/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A divider 1 pt wide, as tall as its row.
class ColumnRule final : public QWidget {
public:
    explicit ColumnRule(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::divider);
    }
};

// A missing measure stays missing instead of becoming 0 %, and CompareCell then shows "mesure…".
// The getter is a plain function pointer, so a lambda passed here must capture nothing.
std::optional<QString> percentOf(const std::optional<LightenSession::Measure>& measure, double (*value)(const LightenSession::Measure&))
{
    if (!measure)
        return std::nullopt;
    return Format::percent(value(*measure));
}

double cpuOf(const LightenSession::Measure& measure)
{
    return measure.cpu;
}

} // namespace

// The unit is taken as the last two characters of the second figure, with the no-break space
// before them. If the figures read "6,2 Go" and "4,1 Go", the result is "6,2" and "4,1 Go"; with
// "900 Mo" as the second, the endings differ and both stay whole. With no second figure, the first
// keeps its unit.
std::pair<QString, std::optional<QString>> BeforeAfterBar::memoryPair(uint64_t before, std::optional<uint64_t> after)
{
    QString b = Format::memory(before);
    if (!after)
        return {b, std::nullopt};
    const QString a = Format::memory(*after);
    const QString unit = QChar(0x00A0) + a.right(2);
    if (b.endsWith(unit))
        b.chop(unit.size());
    return {b, a};
}

std::array<CompareCell::Content, 4> BeforeAfterBar::cells(const LightenSession::Measure& before,
                                                          const std::optional<LightenSession::Measure>& after)
{
    const auto memory = memoryPair(before.memory, after ? std::optional(after->memory) : std::nullopt);
    // The order matters to layOut, which pairs the first two and the last two when narrow. The
    // documents cell has no figure before, so it shows no arrow, and its text does not depend on
    // the measures.
    return {{
        {QStringLiteral("memorychip"), QStringLiteral("Mémoire"), memory.first, memory.second, false},
        {QStringLiteral("cpu"), QStringLiteral("Processeur"), Format::percent(before.cpu), percentOf(after, &cpuOf), false},
        {QStringLiteral("waveform.path.ecg"), QStringLiteral("Charge globale"), Format::percent(before.load()),
         percentOf(after, [](const LightenSession::Measure& m) { return m.load(); }), false},
        {QStringLiteral("checkmark.shield"), QStringLiteral("Documents"), std::nullopt, QStringLiteral("Intacts"), true},
    }};
}

BeforeAfterBar::BeforeAfterBar(const LightenSession::Measure& before, const std::optional<LightenSession::Measure>& after,
                               bool wide, QWidget* parent)
    : GlassPanel(26, Theme::glass, true, parent)
    , m_wide(wide)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Holds one item, the current frame. It must exist before the call to layOut, which reaches it
    // through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const auto contents = cells(before, after);
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i] = new CompareCell(contents[i], this);
    layOut();
}

void BeforeAfterBar::setMeasures(const LightenSession::Measure& before, const std::optional<LightenSession::Measure>& after)
{
    const auto contents = cells(before, after);
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i]->setContent(contents[i]);
}

void BeforeAfterBar::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    layOut();
}

// The cells have to leave the old frame before it is deleted, since a widget destroys its children
// with it. On the first call m_frame is null, and deleting it does nothing.
void BeforeAfterBar::layOut()
{
    // The cells move to a new frame; the old frame and its dividers go.
    for (CompareCell* cell : m_cells)
        cell->setParent(this);
    delete m_frame;
    m_frame = new QWidget(this);
    layout()->addWidget(m_frame);
    if (m_wide) {
        auto* row = new QHBoxLayout(m_frame);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (size_t i = 0; i < m_cells.size(); ++i) {
            if (i > 0)
                row->addWidget(new ColumnRule(m_frame));
            row->addWidget(m_cells[i], 1);
        }
    } else {
        auto* column = new QVBoxLayout(m_frame);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Pair 0 takes cells 0 and 1, pair 1 takes cells 2 and 3. Equal stretch gives both halves
        // of a row the same share of the width.
        for (size_t pair = 0; pair < 2; ++pair) {
            if (pair > 0)
                column->addWidget(new Hairline(Theme::divider, m_frame));
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(m_cells[2 * pair], 1);
            row->addWidget(new ColumnRule(m_frame));
            row->addWidget(m_cells[2 * pair + 1], 1);
            column->addLayout(row);
        }
    }
    // setParent hides a widget, even one that was visible, so each cell must be shown again after
    // the move.
    for (CompareCell* cell : m_cells)
        cell->show();
    m_frame->show();
}
