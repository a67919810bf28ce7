/*
 * Builds a help tab: a searchable panel of unfolding questions above two action cards, one that
 * saves a diagnostic and one that calls back to show the introduction again. The question list is
 * not edited in place: a change of the search text or of the opened row ends in rebuild(), which
 * discards the rows and makes new ones from HelpQuestions. The opened row's index is therefore
 * kept in the tab, since the rows do not outlast a rebuild. The diagnostic button follows its own
 * path, from the save through its answer to the button's label and symbol.
 */
#include "Views/Settings/HelpTab.h"

#include "Stores/DiagnosticReport.h"
#include "Design/GlassPanel.h"
#include "Design/Hairline.h"
#include "Design/IconCircle.h"
#include "Design/Overhang.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/Symbols.h"
#include "Design/Theme.h"
#include "Views/Settings/CardRow.h"
#include "Views/Settings/HelpQuestions.h"
#include "Views/Settings/SearchField.h"
#include "Views/Settings/SettingsText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double chevronSize = 13;

// One question: a plain button across the card (the question, the chevron at the far end), and under
// it, when unfolded, the answer.
class FAQRow final : public Pressable {
public:
    // A row's fold state is fixed when it is built; a click does not change the row but calls
    // `toggle`, which makes the tab build new ones.
    FAQRow(int index, const HelpQuestions::Question& question, bool isOpen, std::function<void()> toggle)
        : m_open(isOpen)
    {
        // HelpTab::rows() recognises the question rows by this property, so it must be set on each
        // of them.
        setProperty("index", index);
        setAccessibleName(question.q);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 14, 0, 14);
        column->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(12);
        auto* q = SettingsText::label(question.q, 17, Theme::ink);
        // The label lets mouse events through to the row, so a click on the text counts as a click
        // on the button. The answer's label does the same.
        q->setAttribute(Qt::WA_TransparentForMouseEvents);
        head->addWidget(q, 1);
        // Keeps the chevron's width free at the end of the line, measured with the same
        // Symbols::box() that paintEvent() uses, since the chevron is painted and has no widget to
        // hold its place.
        head->addSpacing(int(Symbols::box(chevronSize)));
        column->addLayout(head);
        if (isOpen) {
            auto* a = SettingsText::label(question.a, 15.5, Theme::inkSecondary);
            a->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(a);
        }
        connect(this, &QAbstractButton::clicked, this, [toggle = std::move(toggle)] { toggle(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Only the chevron is painted here; the labels are child widgets and draw themselves.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = Symbols::box(chevronSize);
        // Finds the question's label by position: first item of the column, then first item of the
        // head line. Anything the constructor inserts before either would break this path.
        const QWidget* question = layout()->itemAt(0)->layout()->itemAt(0)->widget();
        // Centred on the question and not on the row, so an unfolded answer does not pull the
        // chevron down. With a side of 20 and the question's centre at 25, the frame starts at 15.
        const QRectF frame(width() - side, question->geometry().center().y() - side / 2, side, side);
        Symbols::paint(painter, frame, m_open ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                       chevronSize, Theme::inkSecondary, QFont::DemiBold);
    }

private:
    bool m_open;
};

// One action card: its symbol, title and text, then a muted button at the foot.
GlassPanel* helpCard(const QString& symbol, const QString& title, const QString& text, PillButton* button)
{
    auto* card = new GlassPanel(26, Theme::glass, true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(0);
    column->addWidget(new IconCircle(symbol, 48, 19, Theme::white(), Theme::ink, QFont::Normal), 0, Qt::AlignLeft);
    column->addSpacing(16);
    column->addWidget(SettingsText::label(title, 19, Theme::ink));
    column->addSpacing(4);
    column->addWidget(SettingsText::label(text, 14.5, Theme::inkSecondary));
    column->addSpacing(16);
    // Takes up the spare height when the card is taller than its content, which keeps the button
    // at the foot.
    column->addStretch(1);
    column->addWidget(button, 0, Qt::AlignLeft);
    return card;
}

} // namespace

HelpTab::HelpTab(const Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    // The cards' shadows fall past the tab's edges.
    setProperty(Overhang::passThrough, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* questions = new GlassPanel(26, Theme::glass, true);
    auto* inside = new QVBoxLayout(questions);
    inside->setContentsMargins(24, 20, 24, 12);
    inside->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->addWidget(SettingsText::label(QStringLiteral("Questions fréquentes"), 22, Theme::ink, false), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    m_search = new SearchField(QStringLiteral("Rechercher dans l'aide"), {44, 16, 15.5, 15, QFont::Normal});
    m_search->setFixedWidth(300);
    header->addWidget(m_search, 0, Qt::AlignVCenter);
    inside->addLayout(header);
    m_noAnswer = SettingsText::label(QStringLiteral("Aucune réponse trouvée."), 15.5, Theme::inkSecondary, false);
    m_noAnswer->setContentsMargins(0, 12, 0, 12);
    inside->addWidget(m_noAnswer);
    m_list = new QVBoxLayout;
    m_list->setSpacing(0);
    inside->addLayout(m_list);
    column->addWidget(questions);

    m_diagnostic = new PillButton({PillButtonStyle::Kind::muted, 44, 15, false, 18.0}, diagnosticLabel(false));
    connect(m_diagnostic, &QAbstractButton::clicked, this, &HelpTab::saveDiagnostic);
    // Without a diagnostic to save, the button is disabled; saveDiagnostic() tests the pointer
    // again before using it.
    m_diagnostic->setEnabled(stores.diagnostic != nullptr);
    m_presentation = new PillButton({PillButtonStyle::Kind::muted, 44, 15, false, 18.0},
                                    QStringLiteral("Revoir la présentation"));
    // Drawn disabled until the first-run window exists.
    m_presentation->setEnabled(bool(stores.showOnboarding));
    connect(m_presentation, &QAbstractButton::clicked, this, [this] {
        if (m_stores.showOnboarding)
            m_stores.showOnboarding();
    });
    m_actions = new CardRow(16);
    m_actions->add(helpCard(QStringLiteral("stethoscope"), QStringLiteral("Créer un diagnostic"),
                            QStringLiteral("Un petit fichier texte qui aide à comprendre un problème : votre ordinateur, "
                                           "ses mesures et les réglages de Sorvel. Aucun document personnel n'est "
                                           "inclus."),
                            m_diagnostic));
    m_actions->add(helpCard(QStringLiteral("sparkles"), QStringLiteral("Revoir la présentation"),
                            QStringLiteral("Relancez l'accueil de Sorvel : son fonctionnement, les autorisations et "
                                           "un nouveau bilan de votre ordinateur."),
                            m_presentation));
    column->addWidget(m_actions);

    // textChanged comes only when the text changes, so the first list needs the direct call that
    // follows.
    connect(m_search->edit(), &QLineEdit::textChanged, this, &HelpTab::rebuild);
    rebuild();
}

QString HelpTab::diagnosticLabel(bool saved)
{
    return saved ? QStringLiteral("Diagnostic enregistré") : QStringLiteral("Créer le diagnostic");
}

QList<QWidget*> HelpTab::rows() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_list->count(); ++i) {
        QWidget* widget = m_list->itemAt(i)->widget();
        // The test is whether the property exists, not its value, so the row of index 0 counts
        // while the separators are passed over.
        if (widget && widget->property("index").isValid())
            rows.append(widget);
    }
    return rows;
}

QList<QWidget*> HelpTab::separators() const
{
    QList<QWidget*> lines;
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto* line = qobject_cast<Hairline*>(m_list->itemAt(i)->widget()))
            lines.append(line);
    }
    return lines;
}

void HelpTab::rebuild()
{
    // A row may be rebuilt from inside its own click: the old ones go once that click is over.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden and detached now, or
            // it would still be on show beside the new rows.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt() hands the item to the caller, and deleting it does not delete its widget, hence
        // the separate handling above.
        delete item;
    }
    const QString query = m_search->text();
    const std::vector<int> kept = HelpQuestions::filtered(query);
    m_noAnswer->setVisible(kept.empty());
    bool first = true;
    for (int index : kept) {
        // A line goes before each row except the first: three matches get two lines, and one match
        // or none gets no line.
        if (!first) {
            auto* line = new Hairline(Theme::divider);
            line->setFixedHeight(1);
            m_list->addWidget(line);
        }
        first = false;
        // The index is the one in the full list, not the place among the matches, so m_open still
        // points to the same question once the search is cleared. While the field holds text, a
        // click changes m_open but the rows stay unfolded.
        m_list->addWidget(new FAQRow(index, HelpQuestions::all()[size_t(index)],
                                     HelpQuestions::isOpen(index, m_open, query), [this, index] { toggle(index); }));
    }
}

void HelpTab::toggle(int index)
{
    // The new state must be stored first, as rebuild() reads m_open to unfold the rows.
    m_open = HelpQuestions::toggled(m_open, index);
    rebuild();
}

void HelpTab::saveDiagnostic()
{
    if (!m_stores.diagnostic)
        return;
    m_stores.diagnostic->save(window(), this, [this](bool written) {
        // The last answer counts: after a successful save, one that reports false brings back the
        // first label. The button is updated before the signal, so whoever receives it finds the
        // tab up to date.
        m_diagnosticSaved = written;
        refreshDiagnostic();
        Q_EMIT diagnosticFinished(written);
    });
}

void HelpTab::refreshDiagnostic()
{
    m_diagnostic->setText(diagnosticLabel(m_diagnosticSaved));
    if (m_diagnosticSaved)
        m_diagnostic->setSymbol({QStringLiteral("checkmark"), 12, QFont::Bold, 8});
    else
        m_diagnostic->setSymbol({});
    // The two labels differ in length, so the layout is told to ask for the button's size again.
    m_diagnostic->updateGeometry();
}
