/*
 * Joins the runs into one string, with a format range for each, and has QTextLayout shape it as a
 * single line. Each measurement lays the text out anew, whereas shaped() hands back a layout that
 * can be drawn repeatedly. Eliding works by trial, measuring shorter and shorter candidates.
 */
#include "Design/StyledText.h"

#include <QPainter>
#include <QTextLayout>

#include <memory>

namespace {

std::unique_ptr<QTextLayout> laidOut(const QList<StyledText::Run>& runs, const QColor& color)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const StyledText::Run& run : runs) {
        QTextLayout::FormatRange range;
        // Taken before the run is appended: "Ab" then "cde" give the ranges 0 + 2 and 2 + 3.
        range.start = int(text.size());
        range.length = int(run.text.size());
        range.format.setFont(run.font);
        // Measuring passes an invalid colour, which leaves the foreground unset.
        if (color.isValid())
            range.format.setForeground(color);
        formats << range;
        text += run.text;
    }
    auto layout = std::make_unique<QTextLayout>(text, runs.isEmpty() ? QFont() : runs.first().font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // Practically unlimited, so placement must rely on the natural text width, not on the line's
    // width.
    if (line.isValid())
        line.setLineWidth(1e6);
    layout->endLayout();
    return layout;
}

} // namespace

StyledText::StyledText(QList<Run> runs) : m_runs(std::move(runs)) {}

QString StyledText::plainText() const
{
    QString text;
    for (const Run& run : m_runs)
        text += run.text;
    return text;
}

qreal StyledText::width() const
{
    if (plainText().isEmpty())
        return 0;
    const auto layout = laidOut(m_runs, {});
    return layout->lineAt(0).naturalTextWidth();
}

qreal StyledText::height() const
{
    const auto layout = laidOut(m_runs, {});
    return layout->lineCount() ? layout->lineAt(0).height() : 0;
}

qreal StyledText::ascent() const
{
    const auto layout = laidOut(m_runs, {});
    return layout->lineCount() ? layout->lineAt(0).ascent() : 0;
}

StyledText StyledText::elided(qreal available) const
{
    if (width() <= available)
        return *this;
    QList<Run> runs = m_runs;
    const QString ellipsis(QChar(0x2026));
    // Cuts from the end, dropping runs as they empty. Trimming and the ellipsis go only into the
    // candidate, so the next cut starts from the plain remainder: "Hello wo" is tried as "Hello
    // w…", then "Hello…".
    while (!runs.isEmpty()) {
        Run& last = runs.last();
        if (last.text.isEmpty()) {
            runs.removeLast();
            continue;
        }
        last.text.chop(1);
        QList<Run> candidate = runs;
        candidate.last().text = candidate.last().text.trimmed() + ellipsis;
        if (StyledText(candidate).width() <= available || plainText().isEmpty())
            return StyledText(candidate);
    }
    // Reached when not even the shortest candidate fits, so the result may be wider than asked.
    return StyledText({{ellipsis, m_runs.first().font}});
}

void StyledText::draw(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal, const QColor& color) const
{
    shaped(color.isValid() ? color : painter.pen().color()).draw(painter, rect, horizontal);
}

StyledText::Shaped StyledText::shaped(const QColor& color) const
{
    // Without runs the layout stays null, and drawing it does nothing.
    Shaped shaped;
    if (!m_runs.isEmpty())
        shaped.m_layout = laidOut(m_runs, color);
    return shaped;
}

void StyledText::Shaped::draw(QPainter& painter, const QRectF& rect, Qt::Alignment horizontal) const
{
    if (!m_layout)
        return;
    const QTextLine line = m_layout->lineAt(0);
    // Left is the fallback when neither centre nor right is asked for.
    qreal x = rect.left();
    if (horizontal & Qt::AlignHCenter)
        x = rect.center().x() - line.naturalTextWidth() / 2;
    else if (horizontal & Qt::AlignRight)
        x = rect.right() - line.naturalTextWidth();
    const qreal y = rect.center().y() - line.height() / 2;
    m_layout->draw(&painter, QPointF(x, y));
}
