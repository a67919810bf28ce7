/*
 * Shows a list of battery advice as tickable rows above one apply button. setAdvice() stores the
 * list and builds or reuses the rows, then refreshSelection() brings ticks, count and button in
 * line with the advisor. The card holds no tick of its own: a click goes to the advisor, whose
 * change signals lead back to refreshSelection(). m_rows and m_advice run in parallel, one row per
 * advice at the same index, and the refresh relies on that.
 */
#include "Views/Battery/AdviceCard.h"

#include "Stores/BatteryAdvisor.h"
#include "Design/Card.h"
#include "Design/ContinuousShape.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/SectionTitle.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Views/Battery/AdviceRow.h"
#include "Views/Lighten/Spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal labelSize = 16;
// Serves the button's symbol and the ring alike. placeSpinner() adds it and the spacing to the
// text width, so the button must be given these same two values.
constexpr qreal markSize = 15;
constexpr qreal markSpacing = 10;
// Room for the busy ring, which is a widget of its own laid over the button.
const QString markRoom = QStringLiteral(" ");

// The all-clear on its own muted rounded rectangle.
class EmptyState final : public QWidget {
public:
    EmptyState()
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 18, 18, 18);
        row->setSpacing(16);
        row->addWidget(new IconCircle(QStringLiteral("checkmark"), 52, 20, Theme::okSoft, Theme::okInk, QFont::DemiBold));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(TextLabel::make(QStringLiteral("Votre ordinateur est déjà économe"), Theme::sans(19), Theme::ink));
        auto* detail = TextLabel::make(QStringLiteral("Aucune app ne vide la batterie et les réglages sont déjà sobres."),
                                       Theme::sans(15), Theme::inkSecondary);
        detail->setWordWrap(true);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 24), Theme::surfaceMuted);
    }
};

} // namespace

// The ring is created as a child of the button, which works because m_apply is declared before
// m_spinner and so exists first.
AdviceCard::AdviceCard(BatteryAdvisor& advisor, QWidget* parent)
    : QWidget(parent)
    , m_advisor(advisor)
    , m_card(new Card(QMargins(20, 20, 20, 18), 26, Theme::glass))
    , m_empty(new EmptyState)
    , m_rowsLayout(new QVBoxLayout)
    , m_applyRow(new QWidget)
    , m_apply(new PillButton({PillButtonStyle::Kind::primary, 52, labelSize, false, std::nullopt}, {}))
    , m_spinner(new Spinner(Theme::white(), markSize, m_apply))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    QVBoxLayout* column = m_card->content();
    column->setSpacing(10);

    auto* note = TextLabel::make(QStringLiteral("Tout s'annule ensuite en un clic"), Theme::sans(14.5), Theme::inkSecondary);
    auto* header = new SectionTitle(QStringLiteral("Conseils pour tenir plus"), QStringLiteral("longtemps"), 20, note);
    auto* headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(0, 0, 0, 4); // the title keeps its own 4 pt at the sides
    headerBox->addWidget(header);
    column->addLayout(headerBox);
    column->addWidget(m_empty);
    m_rowsLayout->setSpacing(10);
    column->addLayout(m_rowsLayout);

    auto* applyRow = new QHBoxLayout(m_applyRow);
    applyRow->setContentsMargins(4, 6, 4, 0);
    applyRow->addStretch(1);
    applyRow->addWidget(m_apply);
    column->addWidget(m_applyRow);

    // The ring lies over the button, so mouse events must pass through it to what is beneath.
    m_spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_apply->installEventFilter(this);
    connect(m_apply, &QAbstractButton::clicked, &m_advisor, &BatteryAdvisor::applySelected);
    connect(&m_advisor, &BatteryAdvisor::deselectedChanged, this, &AdviceCard::refreshSelection);
    connect(&m_advisor, &BatteryAdvisor::isApplyingChanged, this, &AdviceCard::refreshSelection);
    // Starts from an empty list: no row is built, the all-clear shows and the button's row hides.
    // It comes last because showing a widget that no parent has taken yet would open it as a
    // window.
    setAdvice({});
}

// Counts the advice whose identifier is not among the advisor's deselected ones, so new advice
// counts as ticked. With three advices and one of them deselected the result is 2; a deselected
// identifier that is not in the list changes nothing.
int AdviceCard::selectedCount() const
{
    int count = 0;
    for (const BatteryAdvice& advice : m_advice)
        count += m_advisor.deselected().contains(advice.id) ? 0 : 1;
    return count;
}

void AdviceCard::setAdvice(std::vector<BatteryAdvice> advice)
{
    m_advice = std::move(advice);
    bool same = m_rows.size() == m_advice.size();
    // Identifiers are compared position by position, so the same advice in another order also
    // rebuilds the rows.
    for (size_t i = 0; same && i < m_rows.size(); ++i)
        same = m_rows[i]->adviceID() == m_advice[i].id;
    if (!same) {
        // Deleting a row also takes it out of the layout and ends its click connection.
        for (AdviceRow* row : m_rows)
            delete row;
        m_rows.clear();
        for (const BatteryAdvice& item : m_advice) {
            auto* row = new AdviceRow(item, true);
            // The handler keeps its own copy of the identifier, because the item belongs to
            // m_advice, which the next call replaces.
            const QString id = item.id;
            connect(row, &QAbstractButton::clicked, &m_advisor, [this, id] { m_advisor.toggle(id); });
            m_rowsLayout->addWidget(row);
            m_rows.push_back(row);
        }
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setAdvice(m_advice[i], !m_advisor.deselected().contains(m_advice[i].id));
    m_empty->setVisible(m_advice.empty());
    m_applyRow->setVisible(!m_advice.empty());
    refreshSelection();
}

// Reads every tick again from the advisor, then the button: two ticked advices give "Appliquer
// (2)". It indexes m_advice by row, so setAdvice() calls it only once the rows match the list.
void AdviceCard::refreshSelection()
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setAdvice(m_advice[i], !m_advisor.deselected().contains(m_advice[i].id));
    const int count = selectedCount();
    const bool applying = m_advisor.isApplying();
    if (applying) {
        // The blank takes the same size and spacing as the bolt, which leaves the ring a place of
        // its own before the text.
        m_apply->setSymbol({markRoom, markSize, QFont::Normal, markSpacing});
        m_apply->setText(QStringLiteral("Sorvel économise…"));
    } else {
        m_apply->setSymbol({QStringLiteral("bolt"), markSize, QFont::Medium, markSpacing});
        m_apply->setText(QStringLiteral("Appliquer (") + QString::number(count) + QStringLiteral(")"));
    }
    // Disabled when nothing is ticked, and while applying, so that a second click cannot start
    // another run.
    m_apply->setEnabled(count > 0 && !applying);
    m_spinner->setVisible(applying);
    // Must follow setText(), since the ring's place depends on the width of the text, and a new
    // text does not always resize the button.
    placeSpinner();
}

void AdviceCard::placeSpinner()
{
    // Where the button draws its symbol: the label centred between its paddings.
    const qreal padding = m_apply->style().padding();
    // Example: with a button 200 wide, a padding of 24 and a text of 95, the label is 15 + 10 + 95
    // = 120, the inside 152, and x = 24 + 76 - 60 = 40. A label wider than the inside is cut to it
    // by the min, so x never falls below the padding.
    const qreal label = markSize + markSpacing + QFontMetricsF(m_apply->font()).horizontalAdvance(m_apply->text());
    const qreal inside = m_apply->width() - 2 * padding;
    const qreal x = padding + inside / 2 - std::min(label, inside) / 2;
    const int side = int(markSize);
    m_spinner->setGeometry(int(x), (m_apply->height() - side) / 2, side, side);
}

// Moves the ring when the layout resizes the button, then lets the event go on so the button still
// handles it.
bool AdviceCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_apply && event->type() == QEvent::Resize)
        placeSpinner();
    return QWidget::eventFilter(watched, event);
}
