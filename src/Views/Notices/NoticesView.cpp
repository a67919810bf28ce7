/*
 * Shows the inbox as a scrolling column of cards, or a single placeholder when it is empty. The
 * buttons act on the inbox and the router, not on the list itself; the list is thrown away and
 * built again from the inbox on itemsChanged. Each time the view is shown, it also starts a
 * delayed marking of the notices as read, which lives in the inbox rather than in the view.
 */
#include "Views/Notices/NoticesView.h"

#include "Stores/InboxStore.h"
#include "Stores/Router.h"
#include "Design/Card.h"
#include "Design/ListPage.h"
#include "Design/PillButton.h"
#include "Platform/Clock.h"
#include "Platform/Timers.h"
#include "Views/Notices/InboxCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int listWidth = 680;
constexpr int emptyHeight = 300;
constexpr int sentenceWidth = 480;

// The marking owed by a visit, kept by the inbox so that leaving the screen does not cancel it.
class PendingMark final : public QObject {
public:
    // Being a child of the inbox, the object cannot outlive the reference its callback captures.
    PendingMark(InboxStore& inbox, Timers& timers, double seconds)
        : QObject(&inbox)
    {
        m_wait = timers.after(seconds, [this, &inbox] {
            inbox.markAllRead();
            // Deferred because this runs inside the timer's callback: deleting at once would
            // destroy m_wait, and the object the lambda belongs to, while it is still executing.
            deleteLater();
        });
    }

private:
    std::unique_ptr<Timers::Pending> m_wait;
};

} // namespace

NoticesView::NoticesView(const Needs& stores, bool settingsAvailable, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    // Must come after setWidget(), which turns background filling on for the widget it receives.
    content->setAutoFillBackground(false); // the window's backdrop shows through

    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 8);
    column->setSpacing(24);

    m_settings = new PillButton({PillButtonStyle::Kind::secondary, 44, 15, false, 18.0},
                                QStringLiteral("Réglages des alertes"));
    m_settings->setEnabled(settingsAvailable);
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_stores.router.setScreen(Screen::settings); });
    column->addLayout(ListPage::header(QStringLiteral("Vos"), QStringLiteral("notifications"),
                                       ListPage::subtitle(QStringLiteral("Sorvel ne vous prévient que lorsque c'est utile.")),
                                       m_settings));

    m_list = new QVBoxLayout;
    m_list->setSpacing(12);
    column->addLayout(m_list);
    column->addStretch(1);

    connect(&m_stores.inbox, &InboxStore::itemsChanged, this, &NoticesView::rebuild);
    // The signal only reports later changes, so the first list is built by hand.
    rebuild();
}

QList<InboxCard*> NoticesView::cards() const
{
    return findChildren<InboxCard*>();
}

void NoticesView::rebuild()
{
    // A card may be removed from inside its own button's click: it goes once that click is over.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget())
            ListPage::discard(widget);
        // Cards sit in a row layout of their own, while the placeholder is directly in the list,
        // so both forms have to be emptied. Deleting a layout item does not delete its widget,
        // hence the separate discard.
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                if (QWidget* widget = inner->widget())
                    ListPage::discard(widget);
                delete inner;
            }
        }
        delete item;
    }
    // The placeholder, if there was one, has just been discarded, so the pointer must not survive
    // it.
    m_empty = nullptr;
    const std::vector<InboxItem>& items = m_stores.inbox.items();
    if (items.empty()) {
        const ListPage::EmptyCard empty = ListPage::emptyCard(
            QStringLiteral("bell"), QStringLiteral("Aucune notification"),
            QStringLiteral("Tout va bien. Sorvel vous préviendra si votre ordinateur ralentit, si le démarrage s'alourdit ou si "
                           "le disque se remplit."),
            emptyHeight, sentenceWidth);
        m_empty = empty.card;
        m_list->addWidget(m_empty);
        return;
    }
    // Read once, so that all the cards measure their age from the same instant.
    const QDateTime now = m_stores.clock.now();
    for (const InboxItem& item : items) {
        // The id and the screen are copied into the callbacks, because `item` refers to an element
        // of the inbox's list and may no longer be valid once that list changes. The inbox and
        // router are captured by reference and must outlive the cards.
        const QUuid id = item.id;
        const Screen target = InboxCard::screenFor(item.kind);
        InboxStore& inbox = m_stores.inbox;
        Router& router = m_stores.router;
        auto* card = new InboxCard(
            item, now,
            [&inbox, &router, id, target] {
                // Removal can lead to a rebuild that discards this very card, so what follows uses
                // only the captured values, neither the card nor the view.
                inbox.remove(id);
                router.setScreen(target);
            },
            [&inbox, id] { inbox.remove(id); });
        card->setMaximumWidth(listWidth);
        auto* row = new QHBoxLayout;
        // The card has the only stretch factor and grows first, up to listWidth; the sides share
        // the rest. A row 900 wide leaves 110 on each side.
        row->addStretch(0);
        row->addWidget(card, 1);
        row->addStretch(0);
        m_list->addLayout(row);
    }
}

void NoticesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The inbox owns the object, so no pointer is kept here. Each showing starts its own delay,
    // and the marking covers the inbox as it stands when the delay ends.
    new PendingMark(m_stores.inbox, m_stores.timers, markReadDelay);
}
