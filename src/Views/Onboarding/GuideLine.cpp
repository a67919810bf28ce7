/*
 * Lays out one instruction as a numbered disc beside a title and a wrapping text. Everything is
 * set in the constructor and does not change afterwards. The accessible name joins number, title
 * and text, so the instruction can be read out as a whole.
 */
#include "Views/Onboarding/GuideLine.h"

#include "Design/Theme.h"
#include "Design/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class NumberDisc final : public QWidget {
public:
    // Takes no parent, because the layout it is added to gives it one.
    explicit NumberDisc(int number) : m_number(number) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QRadialGradient fill = Theme::blackPill();
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(0, 0, 28, 28));
        painter.setFont(Theme::sans(13, QFont::DemiBold));
        // The pen was turned off to fill the disc without an outline; text is drawn with the pen,
        // so the number needs it back.
        painter.setPen(Theme::white());
        painter.drawText(QRectF(0, 0, 28, 28), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

} // namespace

GuideLine::GuideLine(int number, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_number(number)
{
    setAccessibleName(QString::number(number) + QStringLiteral(". ") + title + QStringLiteral(" ") + text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Aligned to the top so that the disc stays beside the title when the text wraps onto several
    // lines.
    row->addWidget(new NumberDisc(number), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(TextLabel::make(title, Theme::sans(14.5, QFont::DemiBold), Theme::ink));
    QLabel* body = TextLabel::make(text, Theme::sans(12.5), Theme::inkSecondary);
    body->setWordWrap(true);
    texts->addWidget(body);
    // The stretch gives the texts all the width the disc leaves, and the wrapping follows from
    // that width.
    row->addLayout(texts, 1);
}
