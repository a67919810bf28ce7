/*
 * Lays out the further options as cells with an icon, two texts and a button, and reports a press
 * as the action of its option. set compares the new options with the old ones and takes one of two
 * paths: rebuild recreates the cells when the actions or the row width change, otherwise fill only
 * updates their contents. rebuild creates the cells empty and ends with fill, so the texts are
 * written in one place. The lists of icons, titles, subtitles and buttons run parallel to
 * m_options, and one index serves them all.
 */
#include "Views/Detail/OtherSolutionsCard.h"

#include "Design/ClampedText.h"
#include "Design/IconCircle.h"
#include "Design/PillButton.h"
#include "Design/Theme.h"
#include "Views/Detail/Divider.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal cardRadius = 26;
const PillButtonStyle buttonStyle{PillButtonStyle::Kind::secondary, 36, 13.5, false, 16};

// Only the actions and their order count. An option whose title, help or disabled state changed
// still fits its old cell, and fill brings that cell up to date.
bool sameActions(const std::vector<DetailOption>& a, const std::vector<DetailOption>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].action != b[i].action)
            return false;
    return true;
}

} // namespace

OtherSolutionsCard::OtherSolutionsCard(const std::vector<DetailOption>& options, DetailLayout layout, QWidget* parent)
    : GlassPanel(cardRadius, Theme::glass, true, parent)
    , m_options(options)
    , m_layout(layout)
    , m_column(new QVBoxLayout(this))
{
    // No margins here, so the dividers run from edge to edge; each cell brings its own padding.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    setAccessibleName(QStringLiteral("Autres solutions"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rebuild();
}

std::vector<std::vector<DetailOption>> OtherSolutionsCard::rows(const std::vector<DetailOption>& options,
                                                                 DetailLayout layout)
{
    const size_t perRow = layout.wide() ? 2 : 1;
    std::vector<std::vector<DetailOption>> result;
    // The end of a row is capped at the end of the list: three options on a wide screen give the
    // ranges 0 to 2 and 2 to 3, so rows of two and one. An empty list gives no rows.
    for (size_t i = 0; i < options.size(); i += perRow)
        result.emplace_back(options.begin() + qsizetype(i), options.begin() + qsizetype(std::min(options.size(), i + perRow)));
    return result;
}

void OtherSolutionsCard::set(const std::vector<DetailOption>& options, DetailLayout layout)
{
    // Decided before the members are overwritten, since it compares against the old options and
    // layout. Only a change between wide and narrow counts as a new layout here.
    const bool reshape = !sameActions(options, m_options) || layout.wide() != m_layout.wide();
    m_options = options;
    m_layout = layout;
    if (reshape)
        rebuild();
    else
        fill();
}

void OtherSolutionsCard::rebuild()
{
    // Only rows and the rules between them are listed in m_parts. Cells, buttons and vertical
    // dividers are descendants of a row and are deleted with it.
    for (QWidget* part : m_parts) {
        part->hide();
        part->setParent(nullptr);
        part->deleteLater(); // a press may still be under way inside it
    }
    m_parts.clear();
    m_buttons.clear();
    m_titles.clear();
    m_subtitles.clear();
    m_icons.clear();

    const auto shaped = rows(m_options, m_layout);
    for (size_t r = 0; r < shaped.size(); ++r) {
        if (r > 0) {
            auto* rule = new Divider(Qt::Horizontal);
            m_column->addWidget(rule);
            m_parts.push_back(rule);
        }
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (size_t i = 0; i < shaped[r].size(); ++i) {
            if (i > 0)
                line->addWidget(new Divider(Qt::Vertical));
            auto* cell = new QWidget;
            auto* cellLine = new QHBoxLayout(cell);
            cellLine->setContentsMargins(18, 14, 16, 14);
            cellLine->setSpacing(12);
            auto* icon = new IconCircle(QString(), 38, 16, Theme::surface, Theme::ink, QFont::Normal);
            cellLine->addWidget(icon, 0, Qt::AlignVCenter);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(1);
            auto* title = new ClampedText(QString(), Theme::sans(15, QFont::DemiBold), Theme::ink, 2);
            auto* subtitle = new ClampedText(QString(), Theme::sans(13), Theme::inkSecondary, 2);
            texts->addWidget(title);
            texts->addWidget(subtitle);
            cellLine->addLayout(texts, 1);
            auto* button = new PillButton(buttonStyle, QString());
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The number of buttons so far is the option's position over all rows: the first cell
            // of the second row on a wide screen gets 2.
            const size_t index = m_buttons.size();
            // The handler keeps the index and not the option, because set can replace m_options
            // while the button stays; the action is looked up at the time of the press. The bounds
            // check covers a list that has become shorter since the button was made.
            connect(button, &QAbstractButton::clicked, this, [this, index] {
                if (index < m_options.size())
                    Q_EMIT actionRequested(m_options[index].action);
            });
            cellLine->addWidget(button, 0, Qt::AlignVCenter);
            line->addWidget(cell, 1);
            m_icons.push_back(icon);
            m_titles.push_back(title);
            m_subtitles.push_back(subtitle);
            m_buttons.push_back(button);
        }
        // An odd last option gets an empty neighbour of equal stretch, so its cell lines up with
        // the left column above. With a single option in all there is no column to match, and the
        // cell takes the full width.
        if (shaped[r].size() == 1 && m_layout.wide() && m_options.size() >= 2) {
            line->addWidget(new Divider(Qt::Vertical));
            line->addWidget(new QWidget, 1);
        }
        m_column->addWidget(row);
        m_parts.push_back(row);
    }
    fill();
}

void OtherSolutionsCard::fill()
{
    // Needs the cells built for these options: entry i of each list belongs to option i.
    for (size_t i = 0; i < m_options.size() && i < m_buttons.size(); ++i) {
        const DetailOption& option = m_options[i];
        if (m_icons[i]->systemName() != option.symbol)
            m_icons[i]->setSystemName(option.symbol);
        m_titles[i]->setText(option.title);
        m_subtitles[i]->setText(option.subtitle);
        PillButton* button = m_buttons[i];
        // A button whose words stay keeps its size: a sample lays nothing out again.
        if (button->text() != option.button) {
            button->setText(option.button);
            button->setAccessibleName(option.button);
            // The button's size policy is fixed to its size hint, so the layout has to be told to
            // ask for the hint again after new words.
            button->updateGeometry();
        }
        button->setEnabled(!option.disabled);
        // An option without help gets an empty text, which also clears a tooltip left by earlier
        // content.
        const QString help = option.help.value_or(QString());
        if (button->toolTip() != help)
            button->setToolTip(help);
    }
}

void OtherSolutionsCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassPanel::paintSurface(painter, rect(), radius(), GlassPanel::fill());
}
