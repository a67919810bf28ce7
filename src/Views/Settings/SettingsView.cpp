/*
 * Shows one settings tab at a time and cross-fades from the old one to the new. The router holds
 * the chosen tab: a click on a pill only writes to it, and its settingsTabChanged signal runs
 * showTab(), which aligns the pills, retires the old content and builds the next. Stage lays the
 * two contents over each other while they overlap in time. The constructor must make the pills and
 * the stage before its first showTab(), which uses both.
 */
#include "Views/Settings/SettingsView.h"

#include "Stores/DiagnosticReport.h"
#include "Stores/Router.h"
#include "Design/AnimatedValue.h"
#include "Design/Motion.h"
#include "Design/Overhang.h"
#include "Design/ScrollColumn.h"
#include "Design/SectionTitle.h"
#include "Design/SegmentedPills.h"
#include "Design/Theme.h"
#include "Views/Settings/AboutTab.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/HelpTab.h"
#include "Views/Settings/PrivacyTab.h"
#include "Views/Settings/ProtectedAppsCard.h"
#include "Views/Settings/SettingsText.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The pills are labelled in this order and a clicked index is read back through this array, while
// elsewhere int(tab) serves as the index. Each tab's position here must therefore equal its enum
// value.
constexpr SettingsTab allTabs[] = {SettingsTab::general, SettingsTab::privacy, SettingsTab::help, SettingsTab::about};

// The column of a tab, its parts 22 pt apart.
QWidget* tabContent(const SettingsView::Needs& stores, SettingsTab tab)
{
    // Built anew at each call, so what a tab keeps in itself, such as the help tab's search,
    // starts over on return. The content has no parent until Stage::setArriving() adopts it.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    switch (tab) {
    case SettingsTab::general:
        column->addWidget(new GeneralSettings(stores.general));
        column->addWidget(new ProtectedAppsCard(stores.protectedApps));
        break;
    case SettingsTab::privacy:
        column->addWidget(new PrivacyTab);
        break;
    case SettingsTab::help:
        column->addWidget(new HelpTab({stores.diagnostic, stores.showOnboarding}));
        break;
    case SettingsTab::about: {
        // Without a diagnostic report both values are empty, and the about tab is built all the
        // same.
        const std::optional<QString> version = stores.diagnostic ? stores.diagnostic->version() : std::nullopt;
        const std::optional<QString> build = stores.diagnostic ? stores.diagnostic->build() : std::nullopt;
        column->addWidget(new AboutTab(stores.mac, stores.updater, version, build));
        break;
    }
    }
    return content;
}

} // namespace

// Where the tabs' contents overlap, top-aligned, each as wide as the stage; as tall as the arriving one.
class SettingsView::Stage final : public QWidget {
public:
    Stage()
    {
        // Fixed in height but dependent on width: the column gives the stage exactly what
        // heightForWidth() asks.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // It draws nothing: the cards' shadows fall past its edges.
        setProperty(Overhang::passThrough, true);
    }

    void setArriving(QWidget* content, double offset)
    {
        m_arriving = content;
        m_offset = offset;
        content->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        content->show();
        place();
        updateGeometry();
    }
    // Moves the content without updateGeometry(), as the offset plays no part in the stage's
    // height.
    void setOffset(double offset)
    {
        m_offset = offset;
        place();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        if (!m_arriving)
            return 0;
        return m_arriving->hasHeightForWidth() ? m_arriving->heightForWidth(width) : m_arriving->sizeHint().height();
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

    void place()
    {
        // Direct children are the tab contents themselves; deeper widgets are placed by their own
        // layouts. Only the arriving one takes the offset, and the leaving one stays at the top.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int h = child->hasHeightForWidth() ? child->heightForWidth(width()) : child->sizeHint().height();
            const int y = child == m_arriving ? int(std::lround(m_offset)) : 0;
            // A widget with no layout or hint reports a height of -1, hence the floor at 0.
            child->setGeometry(0, y, width(), std::max(h, 0));
        }
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    bool event(QEvent* event) override
    {
        // The stage has no layout of its own, so it must react itself when a content's size
        // changes, for example when a help question unfolds.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }

private:
    // Becomes null when the content is deleted, and heightForWidth() then answers 0.
    QPointer<QWidget> m_arriving;
    double m_offset = 0;
};

SettingsView::SettingsView(const Needs& stores, QWidget* parent)
    : QWidget(parent)
    , m_stores(stores)
{
    QVBoxLayout* column = ScrollColumn::fill(this, 8, 22);
    column->setContentsMargins(4, 4, 4, 8);

    // The pills are pulled up into the column's gap above them: a layout takes no negative margin.
    auto* top = new QVBoxLayout;
    // A pull-up of 6, for example, would leave a gap of 16 in place of 22.
    top->setSpacing(22 - int(pillsPullUp));
    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(new SectionTitle(QStringLiteral("Vos"), QStringLiteral("réglages"), 30));
    header->addWidget(SettingsText::label(QStringLiteral("Les réglages par défaut conviennent à la plupart des ordinateurs."),
                                          14.5, Theme::inkSecondary));
    top->addLayout(header);
    column->addLayout(top);

    QStringList labels;
    for (SettingsTab tab : allTabs)
        labels << tabLabel(tab);
    m_pills = new SegmentedPills(labels, int(stores.router.settingsTab()),
                                 SegmentedPillsStyle{SegmentedPillsStyle::Kind::segments, 38, 15, false, std::nullopt});
    auto* pills = new QHBoxLayout;
    pills->addWidget(m_pills);
    pills->addStretch(1);
    top->addLayout(pills);
    connect(m_pills, &SegmentedPills::selectionChanged, this,
            [this](int index) { m_stores.router.setSettingsTab(allTabs[index]); });

    m_stage = new Stage;
    column->addWidget(m_stage);
    column->addStretch(1);

    connect(&stores.router, &Router::settingsTabChanged, this, &SettingsView::showTab);
    showTab();
}

QString SettingsView::tabLabel(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("Général");
    case SettingsTab::privacy: return QStringLiteral("Confidentialité");
    case SettingsTab::help: return QStringLiteral("Aide");
    case SettingsTab::about: return QStringLiteral("À propos");
    }
    return {};
}

void SettingsView::showTab()
{
    const SettingsTab tab = m_stores.router.settingsTab();
    // After a click the pills already show this tab; the call matters when the router was changed
    // from elsewhere.
    if (m_pills->selectedIndex() != int(tab))
        m_pills->setSelectedIndex(int(tab));
    // Read before m_content is cleared below. The first tab has nothing to replace and appears at
    // once.
    const bool animate = Motion::isEnabled() && m_content;

    // A quick second change can come before the previous fade has ended; dropping that content at
    // once leaves two at most on the stage.
    if (m_leaving)
        delete m_leaving.data();
    if (m_content) {
        QWidget* leaving = m_content;
        m_content = nullptr;
        if (animate) {
            m_leaving = leaving;
            auto* fade = new QGraphicsOpacityEffect(leaving);
            leaving->setGraphicsEffect(fade);
            // Keeps clicks during the fade from reaching the controls of a tab already left.
            leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* opacity = new AnimatedValue(1, leaving);
            connect(opacity, &AnimatedValue::valueChanged, fade, &QGraphicsOpacityEffect::setOpacity);
            // The animation is a child of the content and is still emitting here, so the deletion
            // is deferred; hiding takes effect at once.
            connect(opacity, &QAbstractAnimation::finished, leaving, [leaving] {
                leaving->hide();
                leaving->deleteLater();
            });
            opacity->animateTo(0, Motion::tabLeave());
        } else {
            delete leaving;
        }
    }

    QWidget* content = tabContent(m_stores, tab);
    m_content = content;
    // The content starts lowered by tabRise when animated, and in its final place otherwise.
    m_stage->setArriving(content, animate ? Motion::tabRise : 0);
    if (animate) {
        auto* fade = new QGraphicsOpacityEffect(content);
        fade->setOpacity(0);
        content->setGraphicsEffect(fade);
        auto* progress = new AnimatedValue(0, content);
        connect(progress, &AnimatedValue::valueChanged, this, [this, fade, progress](double value) {
            // At 0.25 the content is a quarter opaque and three quarters of tabRise below its
            // place. Only the opacity is clamped, as a value of 1.1 is no valid opacity but is a
            // valid position, slightly above the top.
            fade->setOpacity(std::clamp(value, 0.0, 1.0));
            m_stage->setOffset(Motion::tabRise * (1 - value));
            // An enabled effect draws the whole content through an off-screen image, a cost with
            // no use once it is opaque. This test covers a value that reaches 1 with no animation
            // running; the finished signal covers the ordinary end.
            if (!progress->isAnimating() && value >= 1)
                fade->setEnabled(false);
        });
        connect(progress, &QAbstractAnimation::finished, this, [fade] { fade->setEnabled(false); });
        progress->animateTo(1, Motion::selection());
    }
}
