/*
 * Shows the confirmation card for removing the app selected in the store and keeps it in step with
 * that store. The constructor builds the widgets, then followStore connects the store's signals to
 * them. Changes run down one chain: refresh calls refreshParts, which calls refreshButtons, which
 * calls fitToContent, so a signal may enter at the level it affects and the card still ends at the
 * right height. Clicks go the other way: a row sends a new excluded set to the store, and its tick
 * changes when the store signals back. A repeating timer asks the store whether the app still
 * runs.
 */
#include "Views/Uninstall/UninstallDialog.h"

#include "Stores/Uninstaller.h"
#include "Stores/Router.h"
#include "Design/AppIconView.h"
#include "Design/CentredText.h"
#include "Design/CheckBox.h"
#include "Design/ContinuousShape.h"
#include "Core/Format.h"
#include "Design/Hairline.h"
#include "Design/NacreLoader.h"
#include "Design/PillButton.h"
#include "Design/Pressable.h"
#include "Design/ScrollIndicator.h"
#include "Design/ShapeFill.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A decimal megabyte: 1,000,000 bytes, not 1,048,576.
constexpr int64_t oneMegabyte = 1'000'000;
constexpr qreal appCheckOpacity = 0.45;
constexpr qreal checkSize = 20;
constexpr qreal rowPadding = 9;
constexpr qreal rowSpacing = 12;
constexpr qreal minimumGap = 8;
constexpr int boxRadius = 20;

// One part of the app: its box, what it is and where, its size. The whole row is the button; the
// app's own row cannot be clicked.
class PartRow final : public Pressable {
public:
    PartRow(const AppLeftovers::Part& part, bool included, QWidget* parent)
        : Pressable(parent)
        , m_part(part)
        , m_included(included)
    {
        // The app's own row shows the folder the app lies in, a leftover its file name:
        // /Applications/Foo.app gives /Applications, /Library/Caches/foo gives foo. The full path
        // of a leftover is in the tool tip.
        const QString detail = part.isApp ? QFileInfo(part.url).path() : QFileInfo(part.url).fileName();
        m_detail = detail;
        setAccessibleName(part.label + QLatin1Char(' ') + detail);
        setToolTip(part.isApp ? QStringLiteral("L'app elle-même est toujours retirée") : part.url);
        // A disabled button emits no clicked signal, so the app itself can never reach the
        // excluded set from here.
        setEnabled(!part.isApp);
        // The taller of the check and the two text lines, plus the padding, rounded up: text 34.5
        // high gives 18 + 34.5 = 52.5, so 53. The height has to be fixed here because refreshParts
        // adds up the row heights before any layout has run.
        setFixedHeight(int(std::ceil(2 * rowPadding + std::max(checkSize, textHeight()))));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Called for each row whenever the excluded set changes; the early return limits the repaint
    // to the rows whose tick really changed.
    void setIncluded(bool included)
    {
        if (m_included == included)
            return;
        m_included = included;
        update();
    }
    [[nodiscard]] bool included() const { return m_included; }
    [[nodiscard]] const AppLeftovers::Part& part() const { return m_part; }

protected:
    QPainterPath hitShape() const override
    {
        QPainterPath path;
        path.addRect(QRectF(rect()));
        return path;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal h = height();
        // The fainter opacity is meant for the app's check alone; restore brings full opacity back
        // before the texts and the size are drawn.
        painter.save();
        painter.setOpacity(m_part.isApp ? appCheckOpacity : 1);
        CheckBox::paint(painter, QRectF(0, (h - checkSize) / 2, checkSize, checkSize),
                        m_included ? CheckBox::State::on : CheckBox::State::off);
        painter.restore();

        const QString size = UninstallDialog::sizeText(m_part.size);
        const QFont sizeFont = Theme::numberFont(13.5, QFont::DemiBold);
        const qreal sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(size);
        const qreal left = checkSize + rowSpacing;
        // The size takes the width it needs and the texts get the rest: in a row 400 wide with a
        // size 60 wide, 400 - 32 - 8 - 60 leaves 300. The floor of 0 keeps a very narrow row from
        // producing a negative width.
        const qreal textWidth = std::max<qreal>(0, width() - left - minimumGap - sizeWidth);
        const QFont labelFont = Theme::sans(14, QFont::DemiBold);
        const QFont detailFont = Theme::sans(12);
        const qreal labelHeight = QFontMetricsF(labelFont).height();
        const qreal top = (h - textHeight()) / 2;
        painter.setFont(labelFont);
        painter.setPen(Theme::ink);
        painter.drawText(QRectF(left, top, textWidth, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(labelFont).elidedText(m_part.label, Qt::ElideRight, textWidth));
        painter.setFont(detailFont);
        painter.setPen(Theme::inkSecondary);
        // Elided in the middle, so both the start and the end of a long path or file name stay
        // readable.
        painter.drawText(QRectF(left, top + labelHeight, textWidth, QFontMetricsF(detailFont).height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(detailFont).elidedText(m_detail, Qt::ElideMiddle, textWidth));
        painter.setFont(sizeFont);
        painter.setPen(Theme::ink);
        // One unit wider than the measured text, as slack for its fractional width, and still
        // ending at the row's right edge.
        painter.drawText(QRectF(width() - sizeWidth - 1, 0, sizeWidth + 1, h), Qt::AlignRight | Qt::AlignVCenter, size);
    }

private:
    // Must use the same two fonts as paintEvent. The constructor takes the row height from it and
    // paintEvent centres the two lines with it, so a font changed in one place only would shift or
    // cut the text.
    [[nodiscard]] static qreal textHeight()
    {
        return QFontMetricsF(Theme::sans(14, QFont::DemiBold)).height() + QFontMetricsF(Theme::sans(12)).height();
    }

    // The row's own copy, so it does not depend on the store's list, which may be replaced while
    // the row still exists.
    AppLeftovers::Part m_part;
    bool m_included;
    QString m_detail;
};

} // namespace

// The builders run in the order the card reads, top to bottom, since each appends to the same
// column. followStore comes last because its first refresh touches widgets made by all of them.
UninstallDialog::UninstallDialog(Uninstaller& uninstaller, Router& router, Timers& timers, QWidget* parent)
    : QWidget(parent)
    , m_uninstaller(uninstaller)
    , m_router(router)
    , m_timers(timers)
{
    setFixedWidth(cardWidth);
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new QWidget(this);
    outer->addWidget(m_card);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(26, 28, 26, 22);
    column->setSpacing(0);
    addHeader(column);
    addPartsArea(column);
    addWarning(column);
    addButtons(column);
    followStore();
}

void UninstallDialog::addHeader(QVBoxLayout* column)
{
    m_icon = new AppIconView(QIcon(), AppIconView::Placeholder::app, iconSize, m_card);
    m_icon->setFixedSize(iconSize, iconSize);
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    m_title = new CentredText(Theme::title(QStringLiteral("Désinstaller"), QString(), QStringLiteral("?"), 24),
                               Theme::ink, 0, 10000, m_card);
    column->addWidget(m_title);
    column->addSpacing(8);
    column->addWidget(new CentredText(
        StyledText({StyledText::Run{QStringLiteral("L'app et ses fichiers vont à la Corbeille. Vous pourrez les "
                                                   "restaurer tant qu'elle n'est pas vidée."),
                                    Theme::sans(14.5)}}),
        Theme::inkSecondary, 3, 10000, m_card));
    column->addSpacing(16);
}

void UninstallDialog::addPartsArea(QVBoxLayout* column)
{
    m_partsArea = new QWidget(m_card);
    auto* parts = new QVBoxLayout(m_partsArea);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(0);
    m_loaderFrame = new QWidget(m_partsArea);
    m_loaderFrame->setFixedHeight(60);
    auto* loaderRow = new QHBoxLayout(m_loaderFrame);
    loaderRow->setContentsMargins(0, 0, 0, 0);
    m_loader = new NacreLoader(30, 3.5, m_loaderFrame);
    loaderRow->addWidget(m_loader, 0, Qt::AlignCenter);
    parts->addWidget(m_loaderFrame);
    // The rounded box the list of parts scrolls in.
    auto* box = new ShapeFill(Theme::background, boxRadius, m_partsArea);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(box);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts are elided by the rows instead of
    // making the list wider than the box.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollIndicator::apply(m_scroll, boxRadius / 2);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    m_rowsColumn = new QVBoxLayout(content);
    m_rowsColumn->setContentsMargins(14, 0, 14, 0);
    m_rowsColumn->setSpacing(0);
    // setWidget takes ownership of the content and turns its automatic background fill on, so the
    // loop below, which turns it off, has to come after.
    m_scroll->setWidget(content);
    // The box's own colour shows behind the rows, whatever the style would fill the list with.
    for (QWidget* layer : {static_cast<QWidget*>(m_scroll), m_scroll->viewport(), content}) {
        QPalette clear = layer->palette();
        clear.setColor(QPalette::Window, Qt::transparent);
        clear.setColor(QPalette::Base, Qt::transparent);
        layer->setPalette(clear);
        layer->setAutoFillBackground(false);
    }
    boxLayout->addWidget(m_scroll);
    parts->addWidget(box);
    column->addWidget(m_partsArea);
}

void UninstallDialog::addWarning(QVBoxLayout* column)
{
    // The warning with the space above it, both gone while the app does not run.
    m_warning = new QWidget(m_card);
    auto* warningSpace = new QVBoxLayout(m_warning);
    warningSpace->setContentsMargins(0, 12, 0, 0);
    auto* capsule = new ShapeFill(Theme::warnSoft, std::nullopt, m_warning);
    capsule->setObjectName(QStringLiteral("warningCapsule"));
    auto* warningRow = new QHBoxLayout(capsule);
    warningRow->setContentsMargins(14, 6, 6, 6);
    warningRow->setSpacing(10);
    m_warningText = TextLabel::make(QString(), Theme::sans(13.5, QFont::DemiBold), Theme::warnInk, capsule);
    m_warningText->setWordWrap(true);
    warningRow->addWidget(m_warningText, 1);
    warningRow->addSpacing(6);
    m_quit = new PillButton(PillButtonStyle{PillButtonStyle::Kind::secondary, 32, 13, false, 14}, QString(), capsule);
    // Leaves the dialog open. The warning goes and the primary button comes back once the store
    // reports through runningChanged that the app has ended.
    connect(m_quit, &QAbstractButton::clicked, this, [this] { m_uninstaller.quitSelected(); });
    warningRow->addWidget(m_quit);
    warningSpace->addWidget(capsule);
    column->addWidget(m_warning);
    m_warning->hide();
}

void UninstallDialog::addButtons(QVBoxLayout* column)
{
    column->addSpacing(18);
    m_primary = new PillButton(PillButtonStyle{PillButtonStyle::Kind::primary, 52, 16, true, std::nullopt},
                               QString(), m_card);
    // The removal is handed to the store, then the modal is cleared without waiting for a result.
    connect(m_primary, &QAbstractButton::clicked, this, [this] {
        m_uninstaller.uninstall();
        m_router.setModal(std::nullopt);
    });
    column->addWidget(m_primary);
    column->addSpacing(8);
    m_cancel = new PillButton(PillButtonStyle{PillButtonStyle::Kind::muted, 52, 16, true, std::nullopt},
                              QStringLiteral("Annuler"), m_card);
    connect(m_cancel, &QAbstractButton::clicked, this, &UninstallDialog::cancel);
    column->addWidget(m_cancel);
}

// The connections are made before the first refresh and the first look at the running app, so a
// change reported during that look already reaches the card.
void UninstallDialog::followStore()
{
    connect(&m_uninstaller, &Uninstaller::selectedChanged, this, &UninstallDialog::refresh);
    connect(&m_uninstaller, &Uninstaller::partsChanged, this, &UninstallDialog::refreshParts);
    connect(&m_uninstaller, &Uninstaller::isFindingPartsChanged, this, &UninstallDialog::refreshParts);
    connect(&m_uninstaller, &Uninstaller::excludedChanged, this, &UninstallDialog::refreshParts);
    connect(&m_uninstaller, &Uninstaller::isRemovingChanged, this, &UninstallDialog::refreshButtons);
    connect(&m_uninstaller, &Uninstaller::runningChanged, this, [this] {
        m_running = m_uninstaller.running().has_value();
        refreshButtons();
    });
    // What the last look found shows from the first frame; the look made now follows.
    m_running = m_uninstaller.running().has_value();
    refresh();
    checkRunning();
}

QString UninstallDialog::sizeText(int64_t bytes)
{
    return bytes >= oneMegabyte ? Format::disk(bytes) : QStringLiteral("< 1\u00A0Mo");
}

QString UninstallDialog::shownTitle() const
{
    return m_title->plainText();
}

QString UninstallDialog::warningText() const
{
    // isHidden tells whether the warning itself was hidden, not whether it is on screen, so the
    // text is also reported while the dialog has not been shown yet.
    return m_warning->isHidden() ? QString() : m_warningText->text();
}

QSize UninstallDialog::sizeHint() const
{
    if (!m_uninstaller.selected())
        return {cardWidth, 0};
    // A layout returns a height for a width only when something in it, such as wrapped text,
    // depends on the width; otherwise it returns -1 and the plain size hint is used.
    return {cardWidth, layout()->heightForWidth(cardWidth) > 0 ? layout()->heightForWidth(cardWidth)
                                                                : layout()->sizeHint().height()};
}

void UninstallDialog::refresh()
{
    const std::optional<UninstallCandidate>& selected = m_uninstaller.selected();
    m_card->setVisible(selected.has_value());
    if (selected) {
        // Icon, title and warning texts are rewritten only when another app is selected; signals
        // about the same app leave them alone. The identity stays in m_shownFor after a
        // deselection, and so do the texts it stands for.
        if (m_shownFor != selected->bundleID) {
            m_shownFor = selected->bundleID;
            m_icon->setIcon(m_uninstaller.icon(*selected), AppIconView::Placeholder::app);
            m_title->setText(Theme::title(QStringLiteral("Désinstaller"), selected->name, QStringLiteral("?"), 24));
            m_warningText->setText(selected->name + QStringLiteral(" est ouvert : quittez-le d'abord."));
            m_quit->setText(QStringLiteral("Quitter ") + selected->name);
        }
    }
    refreshParts();
    update();
}

// Brings the list in line with the store: the rows are rebuilt when the parts themselves differ,
// and only their ticks are updated when they do not.
void UninstallDialog::refreshParts()
{
    const bool finding = m_uninstaller.isFindingParts();
    m_loaderFrame->setVisible(finding);
    // The parent of the scroll area is the rounded box, so the loader and the whole box take turns
    // in the same place.
    m_scroll->parentWidget()->setVisible(!finding);
    // The conditional yields a temporary vector in both cases, and the reference keeps it alive
    // until the end of this method, not longer. During a search it is empty, which clears the rows
    // of the previous app.
    const std::vector<AppLeftovers::Part>& parts = finding ? std::vector<AppLeftovers::Part>() : m_uninstaller.parts();
    const auto included = [this](const AppLeftovers::Part& part) {
        return part.isApp || !m_uninstaller.excluded().contains(part.url);
    };
    if (parts != m_shownParts) {
        // takeAt gives up the layout item but not its widget, so both have to be disposed of. The
        // widget is hidden at once, to stop showing and counting right away, and deleted when
        // control is back in the event loop.
        while (QLayoutItem* item = m_rowsColumn->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        m_rows.clear();
        m_shownParts = parts;
        QWidget* content = m_scroll->widget();
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                auto* divider = new Hairline(Theme::divider, content);
                m_rowsColumn->addWidget(divider);
                divider->show();
            }
            auto* row = new PartRow(parts[i], included(parts[i]), content);
            // The path and the flag are captured by value because parts is gone by the time a
            // click arrives.
            connect(row, &QAbstractButton::clicked, this, [this, url = parts[i].url, isApp = parts[i].isApp] {
                if (isApp)
                    return;
                // Toggles the path in a copy of the set: remove returns false when the path was
                // not there, and it is then inserted. A first click on a ticked part thus excludes
                // it, a second one includes it again. The row is not touched here; excludedChanged
                // leads back to refreshParts.
                QSet<QString> excluded = m_uninstaller.excluded();
                if (!excluded.remove(url))
                    excluded.insert(url);
                m_uninstaller.setExcluded(std::move(excluded));
            });
            m_rowsColumn->addWidget(row);
            row->show(); // counted by the box's height right away
            m_rows.push_back(row);
        }
        // Rows and rules have fixed heights: the box is exactly as tall as they are, up to its maximum.
        int contentHeight = 0;
        // With rows 53 high, four rows and three rules make 212 + 3 = 215 and fit; five rows make
        // 265 + 4 = 269, so the box stops at 220 and scrolls.
        for (QWidget* row : m_rows)
            contentHeight += row->height();
        contentHeight += std::max(0, int(m_rows.size()) - 1); // the 1 pt rules between them
        m_scroll->setFixedHeight(std::min(contentHeight, listMaximumHeight));
    } else {
        // m_rows holds nothing but PartRow objects, the rules between them being left out, and the
        // cast relies on that.
        for (QWidget* widget : m_rows) {
            auto* row = static_cast<PartRow*>(widget);
            row->setIncluded(included(row->part()));
        }
    }
    refreshButtons();
}

// The last step of each update, whichever signal started it. The button's size comes from the
// store, so it has to be read again after each change of the excluded set.
void UninstallDialog::refreshButtons()
{
    const bool finding = m_uninstaller.isFindingParts();
    m_warning->setVisible(m_running && m_uninstaller.selected().has_value());
    m_primary->setText(finding ? QStringLiteral("Recherche des fichiers…")
                               : QStringLiteral("Mettre à la Corbeille · ") + Format::disk(m_uninstaller.chosenSize()));
    // Three things block the removal: the app still runs, the list of files is not complete, or a
    // removal is already under way.
    m_primary->setEnabled(!m_running && !finding && !m_uninstaller.isRemoving());
    fitToContent();
}

void UninstallDialog::fitToContent()
{
    // The layouts keep their last height for a width, and each layout the sizes of the widgets in it,
    // until told that their content changed; otherwise they learn it only on a later turn, after the
    // card has taken a stale height and squeezed the list into it.
    for (QWidget* child : findChildren<QWidget*>())
        child->updateGeometry();
    for (QLayout* nested : findChildren<QLayout*>())
        nested->invalidate();
    layout()->invalidate();
    updateGeometry();
    const QSize wanted = sizeHint();
    // As a window of its own the dialog just takes the wanted size. With no app selected the
    // wanted height is 0 and the window keeps the size it has.
    QWidget* host = isWindow() ? nullptr : parentWidget();
    if (!host) {
        if (wanted.height() > 0 && wanted != size())
            resize(wanted);
        return;
    }
    // Never larger than the host, then centred in it: a card of 480 by 500 in a host of 1000 by
    // 700 lands at x 260, y 100.
    const QSize size = wanted.boundedTo(host->size());
    const QRect placed(QPoint((host->width() - size.width()) / 2, (host->height() - size.height()) / 2), size);
    if (placed != geometry())
        setGeometry(placed);
}

// Looks once and books the next look tickSeconds later, so a single call from followStore starts
// the whole loop. The card is not updated here but by runningChanged.
void UninstallDialog::checkRunning()
{
    m_uninstaller.refreshRunning();
    m_tick = m_timers.after(tickSeconds, [this] { checkRunning(); });
}

// Shared by the cancel button and the Escape key, so both drop the selection in the store and
// clear the modal.
void UninstallDialog::cancel()
{
    m_uninstaller.cancelSelection();
    m_router.setModal(std::nullopt);
}

// Escape is consumed here; other keys go to the base class, which lets them travel on to the
// parent.
void UninstallDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UninstallDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without the focus the card would not receive Escape until the user had clicked in it.
    setFocus(Qt::OtherFocusReason);
}

// The surface belongs to the dialog, not to m_card, so hiding the card on a deselection is not
// enough: the fill has to be skipped as well.
void UninstallDialog::paintEvent(QPaintEvent*)
{
    if (!m_uninstaller.selected())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 32), Theme::surface);
}
