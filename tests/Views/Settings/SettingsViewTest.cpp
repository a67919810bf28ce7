/*
 * Drives the settings page and its add dialog with simulated clicks and keys, then checks what
 * reaches the stores, which texts are shown and which colours are drawn. SettingsRig joins the
 * shell's stores to fakes and passes them to the views through `stores`, so a test prepares a fake
 * or a store, builds the view, acts, and reads both ends. Motion is set before the view is built.
 * Pictures are saved and also probed at points mapped from the widgets' own positions. Answers
 * that travel through the event queue need flush() or waitUntil() before they are checked.
 */
#include "Views/Settings/SettingsView.h"

#include "Stores/ToastCenter.h"
#include "AnimationDriver.h"
#include "Stores/Preferences.h"
#include "Stores/Router.h"
#include "Clicks.h"
#include "Design/IconCircle.h"
#include "Design/Motion.h"
#include "Design/Pressable.h"
#include "Design/PillButton.h"
#include "Design/SegmentedPills.h"
#include "Design/SorvelSwitch.h"
#include "Design/Theme.h"
#include "Stores/DiagnosticReport.h"
#include "FakePowerSource.h"
#include "FakeStartupItems.h"
#include "FakeUserFiles.h"
#include "System/FullDiskAccess.h"
#include "MotionSwitch.h"
#include "Platform/Linux/Services/LinuxStartupItems.h"
#include "Platform/Linux/Settings/SettingsDefaults.h"
#include "PixelProbe.h"
#include "ShellPictures.h"
#include "ShellRig.h"
#include "System/InstalledApps.h"
#include "System/LoginItem.h"
#include "Views/Shell/RootView.h"
#include "Views/Settings/AboutTab.h"
#include "Views/Settings/AddProtectedAppView.h"
#include "Views/Settings/AppChip.h"
#include "Views/Settings/CardRow.h"
#include "Views/Settings/ChipFlow.h"
#include "Views/Settings/GeneralSettings.h"
#include "Views/Settings/HelpTab.h"
#include "Views/Settings/PrivacyTab.h"
#include "Views/Settings/ProtectedAppsCard.h"
#include "Views/Settings/SearchField.h"
#include "Views/Settings/SettingCard.h"
#include "Views/Settings/SettingNotice.h"
#include "WaitUntil.h"
#include "WidgetPictures.h"

#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shell's stores with the settings' own reach on fakes.
class SettingsRig {
public:
    // Members are built in the order they are declared, and later ones take earlier ones: login
    // takes items, access takes files, cache takes power and the shell's clock, and report takes
    // most of them. Moving one above what it uses would hand over an object not yet built.
    ShellRig shell;
    FakeStartupItems items;
    LoginItem login{items};
    InstalledApps installed{shell.rig.apps};
    // What the notification request answers. It is read at each request, so a test can change it
    // between two shows of the page.
    AlertWatcher::Permission permission = AlertWatcher::Permission::allowed;
    int permissionAsked = 0;
    // Raised by the callback behind the refused-notifications band's button, in place of opening a
    // system page.
    int notificationPagesOpened = 0;
    int onboardingShown = 0;

    FakeUserFiles files;
    FullDiskAccess access{files};
    FakePowerSource power;
    BatteryHealthReport::Cache cache{power, shell.clock};
    QTemporaryDir folder;
    // The path given when the diagnostic asks where to save. It is read at the click, so a test
    // sets it just before; left empty, it answers that no path was chosen.
    std::optional<QString> chosen;
    // The clock, version and build are fixed, the reveal is recorded in `files`, and the save
    // question is answered on the spot without a dialog. The lambdas hold `this`, so the rig must
    // stay where it was built.
    DiagnosticReport report{{shell.rig.monitor, shell.rig.preferences, shell.history, shell.mac, access, login, cache,
                             [] { return QDateTime(QDate(2024, 6, 4), QTime(14, 5)); }, QStringLiteral("0.1"),
                             QStringLiteral("7"), [this](const QString& path) { files.revealed << path; },
                             [this](QWidget*, std::function<void(std::optional<QString>)> answer) { answer(chosen); }}};

    // Completed in the constructor. A test that needs another service replaces the pointer here
    // before it builds the view.
    SettingsView::Needs stores = shell.settings();

    SettingsRig()
    {
        // These pointers lead into the rig itself, so a view must be destroyed before it. The
        // tests get this by declaring the rig first.
        stores.diagnostic = &report;
        stores.general.loginItem = &login;
        stores.protectedApps.installedApps = &installed;
        stores.general.notificationPermission = [this](QObject* context,
                                                       std::function<void(AlertWatcher::Permission)> told) {
            // The permission is copied when asked, but told on a later turn of the event queue.
            // With `context` as the receiver, Qt drops the call if that object is destroyed in the
            // meantime.
            ++permissionAsked;
            QMetaObject::invokeMethod(context, [told, p = permission] { told(p); }, Qt::QueuedConnection);
        };
        stores.general.openNotificationSettings = [this] { ++notificationPagesOpened; };
    }

    // The add dialog, with the same reach as the card that opens it.
    [[nodiscard]] AddProtectedAppView::Needs adding()
    {
        // Taking the card's own pointers means that what the dialog protects, closes or announces
        // can be read from the same rig.
        const ProtectedAppsCard::Needs& card = stores.protectedApps;
        return {card.preferences, card.router, card.toasts, card.installedApps};
    }

    void install(const QString& id, const QString& name)
    {
        // The path is derived from the id, so org.a.notes gives
        // /usr/share/applications/org.a.notes.app. The display name is filed under that path,
        // which must therefore be the same in both calls below.
        const QString path = QStringLiteral("/usr/share/applications/") + id + QStringLiteral(".app");
        shell.rig.apps.install(path, id, QStringLiteral("/Applications"));
        shell.rig.apps.names[path] = name;
    }
};

// Shown and settled first, as on screen: the nested cards lay out on the events a show brings.
QImage picture(QWidget& widget, QSize size)
{
    // A default QSize counts as empty, so passing `{}` lets the widget take its size hint. The
    // widget stays shown and resized after the picture, and callers rely on that for their later
    // checks.
    widget.resize(size.isEmpty() ? widget.sizeHint() : size);
    widget.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    return WidgetPictures::render(widget, Theme::background, size);
}

GeneralSettings* general(SettingsView& view)
{
    // Null when the page holds no general tab.
    return view.findChild<GeneralSettings*>();
}

void flush()
{
    // The first turn delivers a queued answer, the second whatever handling that answer posted in
    // its turn.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The settings page opened on one tab, motion off.
struct TabPage {
    // The order is needed: motion is set before the view exists, and the view is built from the
    // rig. Destruction runs the other way, so the view goes before the stores it uses.
    MotionSwitch motion{false};
    SettingsRig rig;
    SettingsView view;

    explicit TabPage(SettingsTab tab)
        : view(onTab(rig, tab))
    {
    }

    // The page shown and settled at `size`, its picture saved as `area`/`name` when named: the tab's widget.
    template <typename Tab>
    Tab* show(QSize size, const QString& area = {}, const QString& name = {})
    {
        // Drawn even when nothing is saved, because picture() is what shows the view and lets it
        // settle.
        const QImage image = picture(view, size);
        if (!name.isEmpty())
            ShellPictures::save(image, area, name);
        // Null when the page shows another tab than the one asked for, so callers assert it before
        // use.
        return view.findChild<Tab*>();
    }

private:
    // Chooses the tab in the router before the view is constructed, so the page opens on it
    // instead of switching to it. It runs as an argument of the view's initialiser, when the rig
    // is already complete.
    static const SettingsView::Needs& onTab(SettingsRig& rig, SettingsTab tab)
    {
        rig.shell.router.setSettingsTab(tab);
        return rig.stores;
    }
};

TEST(SettingsViewTest, OpensOnTheGeneralTabAndKeepsTheTabChosenWhileTheAppRuns)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    // The settings screen is given as a factory rather than a widget, so the root can make a page
    // when the router goes there.
    const RootView::Pages pages = ShellRig::everyScreen(
        {{Screen::settings, [&]() -> QWidget* { return new SettingsView(rig.stores); }}});
    RootView root(rig.shell.window(), pages, {});
    root.resize(1200, 860);
    rig.shell.router.setScreen(Screen::settings);
    auto* view = qobject_cast<SettingsView*>(root.page());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tabs()->selectedIndex(), 0);
    EXPECT_NE(general(*view), nullptr);
    EXPECT_EQ(view->tabs()->options(),
              (QStringList{"Général", "Confidentialité", "Aide", "À propos"}));

    // Segments count from 0, so 2 is "Aide".
    Clicks::click(view->tabs()->segment(2));
    EXPECT_EQ(rig.shell.router.settingsTab(), SettingsTab::help);
    EXPECT_NE(view->content()->findChild<HelpTab*>(), nullptr);
    EXPECT_EQ(view->leaving(), nullptr); // motion off: no fade

    // Leaving for another screen and coming back shows that the choice lives in the router and not
    // in the page. The page is then fetched from the root again, since the earlier pointer may no
    // longer be valid.
    rig.shell.router.setScreen(Screen::history);
    rig.shell.router.setScreen(Screen::settings);
    view = qobject_cast<SettingsView*>(root.page());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tabs()->selectedIndex(), 2);
    EXPECT_NE(view->content()->findChild<HelpTab*>(), nullptr);
    // The tab pills write nothing.
    EXPECT_FALSE(rig.shell.rig.defaults.values.contains(QStringLiteral("settingsTab")));
}

TEST(SettingsViewTest, EachControlWritesItsSettingAtOnce)
{
    MotionSwitch motion(false);
    // One control and the single value its click must store. `segment` is the pill to click, or -1
    // when the control is a switch and is clicked itself.
    struct Row {
        const char* name;
        std::function<QWidget*(GeneralSettings&)> control;
        int segment; // for the pills
        QString key;
        QVariant stored;
    };
    // A switch's expected value is the opposite of where it starts: one click on the alerts switch
    // stores false, so it began on, while the processor switch stores true, so it began off.
    const Row rows[] = {
        {"menu bar", [](GeneralSettings& g) { return g.menuBarSwitch(); }, -1, "showMenuBarIcon", false},
        {"processor", [](GeneralSettings& g) { return g.cpuSwitch(); }, -1, "showCPUInMenuBar", true},
        {"alerts", [](GeneralSettings& g) { return g.alertsSwitch(); }, -1, "alertsEnabled", false},
        {"pause", [](GeneralSettings& g) { return g.pauseSwitch(); }, -1, "autoPauseBackgroundTasks", true},
        {"throttle", [](GeneralSettings& g) { return g.throttleSwitch(); }, -1, "autoThrottleApps", false},
        {"video", [](GeneralSettings& g) { return g.videoSwitch(); }, -1, "videoCallMode", false},
        {"discreet", [](GeneralSettings& g) { return g.sensitivityPills(); }, 0, "alertSensitivity", "discreet"},
        {"normal", [](GeneralSettings& g) { return g.sensitivityPills(); }, 1, "alertSensitivity", "normal"},
        {"attentive", [](GeneralSettings& g) { return g.sensitivityPills(); }, 2, "alertSensitivity", "attentive"},
    };
    // The nine rows run once per backend, 18 rounds in all, each with a new rig and view so that
    // no click carries over to the next.
    for (const bool file : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (file ? " in the settings file" : " in memory"));
            SettingsRig rig;
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("Sorvel.conf"));
            // The settings file's backend, or the memory one of the rig.
            std::unique_ptr<SettingsDefaults> stored = file ? std::make_unique<SettingsDefaults>(path) : nullptr;
            // The cast gives both branches a common type, so the reference binds to the chosen
            // backend itself rather than to a copy.
            Defaults& defaults = file ? static_cast<Defaults&>(*stored) : rig.shell.rig.defaults;
            Preferences preferences(defaults, rig.shell.rig.apps);
            const SettingsView::Needs& base = rig.stores;
            // The rig's own Preferences write to its memory store, so the view gets a second set
            // of needs built on the local one. The router, the toasts and the login item are still
            // the rig's.
            SettingsView::Needs stores{base.router, base.mac, {preferences, base.general.loginItem},
                                       {preferences, base.router, base.protectedApps.toasts}};
            stores.general.notificationPermission = base.general.notificationPermission;
            SettingsView view(stores);
            view.resize(1000, 1400);
            view.show();
            GeneralSettings* g = general(view);
            ASSERT_NE(g, nullptr);
            QWidget* control = row.control(*g);
            if (row.segment >= 0)
                Clicks::click(static_cast<SegmentedPills*>(control)->segment(row.segment));
            else
                Clicks::click(control);
            // The raw value can be looked up in the memory store alone. The file is judged by what
            // a new store reads from it further down.
            if (!file) {
                EXPECT_EQ(rig.shell.rig.defaults.values.value(row.key), row.stored);
            }
            std::unique_ptr<SettingsDefaults> reopened;
            if (file) {
                // The pending writes must be on the disk and the first backend closed before the
                // same path is opened again, or the second could read an older state.
                stored->waitForWrites();
                stored.reset();
                reopened = std::make_unique<SettingsDefaults>(path);
            }
            // A fresh store on the re-opened backend reads the choice back.
            Preferences again(file ? static_cast<Defaults&>(*reopened) : rig.shell.rig.defaults, rig.shell.rig.apps);
            Preferences& now = preferences;
            // Seven settings are compared rather than just the clicked one, so a value kept in
            // memory but stored under another setting's key shows up as well.
            EXPECT_EQ(again.showMenuBarIcon(), now.showMenuBarIcon());
            EXPECT_EQ(again.showCPUInMenuBar(), now.showCPUInMenuBar());
            EXPECT_EQ(again.alertsEnabled(), now.alertsEnabled());
            EXPECT_EQ(again.alertSensitivity(), now.alertSensitivity());
            EXPECT_EQ(again.autoPauseBackgroundTasks(), now.autoPauseBackgroundTasks());
            EXPECT_EQ(again.autoThrottleApps(), now.autoThrottleApps());
            EXPECT_EQ(again.videoCallMode(), now.videoCallMode());
        }
    }
}

TEST(SettingsViewTest, DisabledControlsKeepTheirValueAndTakeNoClick)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    Preferences& p = rig.shell.rig.preferences;
    p.setShowCPUInMenuBar(true);
    p.setShowMenuBarIcon(false);
    p.setAlertsEnabled(false);
    p.setAlertSensitivity(AlertSensitivity::attentive);
    // Emptied after the setters above have written, so that anything found in the store later can
    // come only from the clicks.
    rig.shell.rig.defaults.values.clear();
    rig.permission = AlertWatcher::Permission::denied;
    SettingsView view(rig.stores);
    view.resize(1000, 1400);
    view.show();
    // Delivers the refused permission first. Otherwise the missing band checked below could simply
    // mean that the answer had not arrived yet.
    flush();
    GeneralSettings* g = general(view);
    EXPECT_FALSE(g->cpuSwitch()->isEnabled());
    EXPECT_TRUE(g->cpuSwitch()->isOn());
    EXPECT_EQ(g->card(0)->detailLabel()->text(), QStringLiteral("Sorvel reste accessible depuis son lanceur, parmi vos applications."));
    // Hiding the menu-bar icon disables the processor switch, and turning alerts off disables the
    // pills. Both controls keep showing their value, on and "attentive", and the clicks must
    // change neither.
    Clicks::click(g->cpuSwitch());
    Clicks::click(g->sensitivityPills()->segment(0));
    EXPECT_TRUE(rig.shell.rig.defaults.values.isEmpty());
    EXPECT_EQ(p.alertSensitivity(), AlertSensitivity::attentive);
    EXPECT_EQ(g->sensitivityLabel()->text(), QStringLiteral("Dès qu'une app consomme plus que d'habitude."));
    EXPECT_EQ(g->notificationNotice(), nullptr); // alerts off: no band, even refused

    const QImage image = picture(view, {1000, 1400});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("general-icon-and-alerts-off"));
    // The processor switch's track is drawn faint over the glass.
    const QPoint knob = g->cpuSwitch()->mapTo(&view, g->cpuSwitch()->rect().center());
    // The switch is on, so its knob sits to the right. A point 14 left of the centre falls on the
    // track, where the faint drawing must leave a light colour.
    const QColor dimmed = PixelProbe::colorAt(image, knob + QPoint(-14, 0));
    EXPECT_GT(dimmed.lightness(), 150);
}

TEST(SettingsViewTest, TheNotificationBandFollowsThePermissionReadAtEachShow)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    rig.permission = AlertWatcher::Permission::denied;
    SettingsView view(rig.stores);
    view.resize(1000, 1400);
    view.show();
    // The band cannot be there right after show(), since the permission is told through the event
    // queue.
    ASSERT_TRUE(waitUntil([&] { return general(view)->notificationNotice() != nullptr; }, 2000));
    SettingNotice* band = general(view)->notificationNotice();
    EXPECT_EQ(band->textLabel()->text(), QStringLiteral("Les notifications de Sorvel sont coupées dans Paramètres."));
    Clicks::click(band->button());
    EXPECT_EQ(rig.notificationPagesOpened, 1);

    const QImage image = picture(view, {1000, 1400});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("general-notifications-refused"));
    // Near the band's left edge and halfway down, the point is on the background and clear of the
    // text. A distance of up to 3 leaves room for rounding in the blending.
    const QPoint inside = band->mapTo(&view, QPoint(6, band->height() / 2));
    EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, inside), Theme::warnSoft), 3);

    // Allowed meanwhile: the band stays until the tab is shown again.
    rig.permission = AlertWatcher::Permission::allowed;
    // Gives a new answer the chance to arrive, so the band still standing shows that the page did
    // not ask again by itself.
    flush();
    EXPECT_NE(general(view)->notificationNotice(), nullptr);
    // Showing the page again makes it ask for the permission a second time, and this time it gets
    // the new value.
    view.hide();
    view.show();
    ASSERT_TRUE(waitUntil([&] { return general(view)->notificationNotice() == nullptr; }, 2000));
}

TEST(SettingsViewTest, TheLoginSwitchShowsWhatTheSystemAnswers)
{
    MotionSwitch motion(false);
    using Status = LoginItem::Status;
    struct Case {
        Status status;
        bool on;
        bool enabled;
        QString detail;
        bool band;
    };
    // A login item waiting for approval reads as on and adds a band, since the user has asked for
    // it but the system has not agreed. An unsupported system turns the switch off, disables it
    // and changes the detail text.
    const Case cases[] = {
        {Status::enabled, true, true, "Recommandé pour être prévenu à temps.", false},
        {Status::disabled, false, true, "Recommandé pour être prévenu à temps.", false},
        {Status::requiresApproval, true, true, "Recommandé pour être prévenu à temps.", true},
        {Status::unsupported, false, false, "Indisponible sur ce système.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        SettingsRig rig;
        rig.items.own = c.status;
        SettingsView view(rig.stores);
        view.resize(1000, 1400);
        view.show();
        GeneralSettings* g = general(view);
        EXPECT_EQ(g->loginSwitch()->isOn(), c.on);
        EXPECT_EQ(g->loginSwitch()->isEnabled(), c.enabled);
        EXPECT_EQ(g->card(4)->detailLabel()->text(), c.detail);
        EXPECT_EQ(g->approvalNotice() != nullptr, c.band);
    }
    // A refused registration falls back to off.
    SettingsRig rig;
    // Makes the fake refuse to register the app itself. The switch must then follow the system's
    // state and not the click, and no toast reports it.
    rig.items.failing.insert(QStringLiteral("own"));
    SettingsView view(rig.stores);
    view.resize(1000, 1400);
    view.show();
    Clicks::click(general(view)->loginSwitch());
    EXPECT_FALSE(general(view)->loginSwitch()->isOn());
    EXPECT_FALSE(rig.shell.toasts.current().has_value());
}

TEST(SettingsViewTest, TheLoginSwitchWritesTheAppsOwnAutostartEntry)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    QTemporaryDir config;
    // The folders lie under a temporary directory, so the real entry code runs without touching
    // the autostart folder of whoever runs the test.
    LinuxStartupItems::Roots roots;
    roots.configHome = config.filePath(QStringLiteral("config"));
    roots.configDirs = {config.filePath(QStringLiteral("etc"))};
    roots.desktops = {QStringLiteral("GNOME")};
    roots.executable = QStringLiteral("/usr/bin/sorvel");
    roots.ownEntry = "[Desktop Entry]\nType=Application\nName=Sorvel\nExec=sorvel\n";
    LinuxStartupItems items(roots);
    LoginItem login(items);
    // Puts the file-backed login item in place of the fake one. This has to come before the view
    // is built from the stores.
    rig.stores.general.loginItem = &login;
    const QString entry = roots.configHome + QStringLiteral("/autostart/sorvel.desktop");

    SettingsView view(rig.stores);
    view.resize(1000, 1400);
    view.show();
    GeneralSettings* g = general(view);
    EXPECT_FALSE(g->loginSwitch()->isOn());
    Clicks::click(g->loginSwitch());
    EXPECT_TRUE(g->loginSwitch()->isOn());
    ASSERT_TRUE(QFile::exists(entry));
    // Turning the switch off deletes the entry, rather than leaving a file marked as disabled.
    Clicks::click(g->loginSwitch());
    EXPECT_FALSE(QFile::exists(entry));

    // Made again, then removed behind the app's back: the switch reads off when the tab shows next.
    Clicks::click(g->loginSwitch());
    ASSERT_TRUE(QFile::remove(entry));
    // The switch does not watch the folder: it keeps its last state until hide() and show() make
    // the page read the entry again.
    EXPECT_TRUE(g->loginSwitch()->isOn());
    view.hide();
    view.show();
    EXPECT_FALSE(g->loginSwitch()->isOn());
}

TEST(SettingsViewTest, TheCardRowsShareTheWidthAndTakeTheTallestHeight)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    for (int width : {760, 1000, 1400}) {
        SCOPED_TRACE(width);
        SettingsView view(rig.stores);
        const QImage image = picture(view, {width, 1600});
        if (width == 760)
            ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("general-narrowest"));
        GeneralSettings* g = general(view);
        // The cards expected in each row, from top to bottom. The loop indexes this array by row,
        // so a row added to the tab needs its number here.
        const int counts[] = {3, 2, 3};
        for (size_t r = 0; r < g->rows().size(); ++r) {
            const auto& cards = g->rows()[r]->cards();
            ASSERT_EQ(int(cards.size()), counts[r]);
            for (QWidget* card : cards) {
                EXPECT_EQ(card->height(), cards.front()->height());
                EXPECT_EQ(card->y(), 0);
                // A width that does not divide evenly leaves a pixel over: 700 shared by three
                // cards gives 233, 233 and 234.
                EXPECT_LE(std::abs(card->width() - cards.front()->width()), 1);
                // Texts wrap, never cut: the card holds its content's height.
                EXPECT_GE(card->height(), card->heightForWidth(card->width()));
            }
        }
        // The icon keeps its size at the narrowest width too, leaving the texts to give way.
        EXPECT_EQ(g->card(0)->icon()->size(), QSize(48, 48));
    }
}

TEST(SettingsViewTest, GeneralPictureShowsTheExactTexts)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    SettingsView view(rig.stores);
    const QImage image = picture(view, {1100, 1500});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("general"));
    GeneralSettings* g = general(view);
    // The space before the percent sign is the no-break U+00A0. A plain space there would look the
    // same and fail the comparison.
    EXPECT_EQ(g->card(1)->detailLabel()->text(),
              QStringLiteral("Un pourcentage à côté de l'icône, par exemple « 23") + QChar(0x00A0) + QStringLiteral("% »."));
    EXPECT_EQ(g->sensitivityLabel()->text(), QStringLiteral("Quand une app gêne vraiment votre travail."));
    // The chosen tab sits on the black pill.
    const QRectF pill = view.tabs()->pillRect();
    // The pill's rectangle is in the tabs' own coordinates, so the offset is added first and the
    // sum mapped to the view. Six in from the left edge is inside the pill but ahead of its text.
    const QPoint at = view.tabs()->mapTo(&view, pill.topLeft().toPoint() + QPoint(6, int(pill.height() / 2)));
    EXPECT_LT(PixelProbe::colorAt(image, at).lightness(), 90);
    EXPECT_EQ(g->menuBarSwitch()->accessibleName(), QStringLiteral("Afficher Sorvel dans la barre des menus"));
    // The pills are pulled up 4 pt into the 22 pt between the header and them.
    QLabel* subtitle = nullptr;
    // The subtitle is found by its exact wording. If the text changes, the assertion after the
    // loop fails before the null pointer is used.
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Les réglages par défaut conviennent à la plupart des ordinateurs."))
            subtitle = label;
    }
    ASSERT_NE(subtitle, nullptr);
    // Measured from the bottom of the subtitle to the top of the pills: 22 - 4 = 18.
    EXPECT_EQ(view.tabs()->mapTo(&view, QPoint()).y() - subtitle->mapTo(&view, QPoint(0, subtitle->height())).y(), 18);
    EXPECT_EQ(view.tabs()->height(), 38 + 8);
}

TEST(ProtectedAppsTest, RemovingOffersToPutTheAppBackOnce)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    Preferences& p = rig.shell.rig.preferences;
    p.protect({{QStringLiteral("org.a.mail"), QStringLiteral("Mail"), {}}, {QStringLiteral("org.a.music"), QStringLiteral("Musique"), {}}});
    SettingsView view(rig.stores);
    const QImage image = picture(view, {1100, 1500});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("chips-two"));
    auto* card = view.findChild<ProtectedAppsCard*>();
    ASSERT_EQ(card->chips().size(), 2);
    AppChip* mail = card->chips().front();
    EXPECT_EQ(mail->height(), 40);
    EXPECT_EQ(mail->removeButton()->size(), QSize(28, 28));
    EXPECT_EQ(mail->removeButton()->accessibleName(), QStringLiteral("Retirer Mail"));

    Clicks::click(mail->removeButton());
    flush();
    EXPECT_EQ(p.protectedApps().size(), 1u);
    // The list may be held as text or as bytes, and the app that stays must be found in either
    // form.
    EXPECT_TRUE(rig.shell.rig.defaults.values.value("protectedApps").toString().contains("org.a.music")
                || rig.shell.rig.defaults.values.value("protectedApps").toByteArray().contains("org.a.music"));
    ASSERT_TRUE(rig.shell.toasts.current());
    EXPECT_EQ(rig.shell.toasts.current()->text, QStringLiteral("Mail n'est plus protégée"));
    EXPECT_EQ(rig.shell.toasts.current()->actionLabel, QStringLiteral("Annuler"));
    EXPECT_EQ(rig.shell.toasts.current()->duration, 6);
    // Runs what a click on "Annuler" would. Mail comes back at the front and not at the end, and
    // the new toast has no action, so the undo cannot itself be undone.
    rig.shell.toasts.runAction();
    EXPECT_EQ(p.protectedApps().size(), 2u);
    EXPECT_EQ(p.protectedApps().front().name, QStringLiteral("Mail"));
    ASSERT_TRUE(rig.shell.toasts.current());
    EXPECT_EQ(rig.shell.toasts.current()->text, QStringLiteral("Mail est de nouveau protégée"));
    EXPECT_FALSE(rig.shell.toasts.current()->actionLabel.has_value());
    flush();
    EXPECT_EQ(card->chips().size(), 2);

    // The card only asks the router for the dialog. Nothing in this test builds it.
    Clicks::click(card->addButton());
    EXPECT_EQ(rig.shell.router.modal(), Modal::addProtectedApp);
}

TEST(ProtectedAppsTest, ChipPicturesEmptyAndWithALongName)
{
    MotionSwitch motion(false);
    const QString longName = QStringLiteral("Studio d'enregistrement multipiste professionnel");
    struct Case {
        const char* picture;
        std::vector<ProtectedApp> apps;
        int longChip; // the chip that starts a row of its own making; none when negative
    };
    const Case cases[] = {
        {"chips-empty", {}, -1},
        {"chips-long",
         {{QStringLiteral("org.a.mail"), QStringLiteral("Mail"), {}}, {QStringLiteral("org.a.studio"), longName, {}}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        SettingsRig rig;
        rig.shell.rig.preferences.protect(c.apps);
        SettingsView view(rig.stores);
        const QImage image = picture(view, {900, 1500});
        ShellPictures::save(image, QStringLiteral("settings"), QString::fromLatin1(c.picture));
        auto* card = view.findChild<ProtectedAppsCard*>();
        ASSERT_NE(card, nullptr);
        ChipFlow* flow = card->flow();
        const QList<AppChip*> chips = card->chips();
        ASSERT_EQ(chips.size(), qsizetype(c.apps.size()));
        const std::vector<std::vector<int>> rows = flow->currentRows();
        if (c.longChip < 0) {
            // The rows hold positions in the flow's items. With no chips the button is the one
            // item, hence a single row holding 0.
            EXPECT_EQ(rows, (std::vector<std::vector<int>>{{0}})); // "Ajouter" alone
        } else {
            // Its estimated width does not fit beside the chip before it: it starts the next row.
            const double before = ProtectedAppsCard::chipWidth(c.apps[size_t(c.longChip - 1)].name);
            // Checks the example itself: if the long name fitted beside "Mail" and the gap of 8,
            // the row break below would prove nothing.
            ASSERT_GT(before + 8 + ProtectedAppsCard::chipWidth(longName), flow->width());
            ASSERT_GE(rows.size(), 2u);
            EXPECT_EQ(rows[1].front(), c.longChip);
        }
        // Rows 40 high and 8 apart, each item 8 pt after the one before it, from the left edge.
        for (size_t r = 0; r < rows.size(); ++r) {
            int x = 0;
            for (int index : rows[r]) {
                // The row's top is its number times 48, the height of 40 plus the gap of 8, so the
                // second row starts at y = 48.
                const QRect placed = flow->items()[size_t(index)].widget->geometry();
                EXPECT_EQ(placed.topLeft(), QPoint(x, int(r) * 48)) << "item " << index;
                EXPECT_EQ(placed.height(), 40);
                // QRect::right() is the last pixel inside, one short of the edge. An item 100 wide
                // at x = 0 has right() 99, and the next one starts at 99 + 1 + 8 = 108.
                x = placed.right() + 1 + 8;
            }
        }

        PillButton* add = card->addButton();
        EXPECT_EQ(add->text(), QStringLiteral("Ajouter"));
        // "Ajouter" is the black pill, its whole capsule a hit.
        const QPoint addInside = add->mapTo(&view, QPoint(12, add->height() / 2));
        EXPECT_LT(PixelProbe::colorAt(image, addInside).lightness(), 70);
        // childAt() gives the topmost child at a point, so this also shows that no other widget
        // covers the button there.
        EXPECT_EQ(view.childAt(addInside), add);

        for (int i = 0; i < chips.size(); ++i) {
            AppChip* chip = chips[i];
            SCOPED_TRACE(chip->app().name.toStdString());
            EXPECT_EQ(chip->app(), c.apps[size_t(i)]);
            // On one line: the chip is as wide as its name needs.
            EXPECT_EQ(chip->width(), chip->sizeHint().width());
            EXPECT_EQ(chip->removeButton()->size(), QSize(28, 28));
            EXPECT_EQ(chip->removeButton()->accessibleName(), QStringLiteral("Retirer ") + chip->app().name);
            // The capsule is the control grey over the card's glass beside it; the circle is white.
            const QPoint inChip = chip->mapTo(&view, QPoint(5, 20));
            // Four to the left is still inside the gap of 8 between two chips, so the point shows
            // the card's glass and not the neighbouring chip.
            const QPoint besideChip = chip->mapTo(&view, QPoint(-4, 20));
            // The control grey is translucent, so the expected colour is worked out by laying it
            // over the glass measured beside the chip. The check then holds whatever the glass
            // shows at that place.
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, inChip),
                                               WidgetPictures::over(Theme::control, PixelProbe::colorAt(image, besideChip), 1)),
                      3);
            Pressable* remove = chip->removeButton();
            // Three in from the left edge at half height is within the circle, clear of the symbol
            // in its middle.
            const QPoint inCircle = remove->mapTo(&view, QPoint(3, remove->height() / 2));
            EXPECT_LE(WidgetPictures::distance(PixelProbe::colorAt(image, inCircle), Theme::surface), 3);
            EXPECT_EQ(view.childAt(remove->mapTo(&view, remove->rect().center())), remove);
        }
    }
}

TEST(ProtectedAppsTest, ChipsLeaveArriveAndMoveOnAShortEaseOut)
{
    // The driver steps the animations by set amounts, so the half-way checks below do not depend
    // on how fast the machine runs.
    AnimationDriver driver;
    MotionSwitch motion(true);
    SettingsRig rig;
    Preferences& p = rig.shell.rig.preferences;
    p.protect({{QStringLiteral("org.a.mail"), QStringLiteral("Mail"), {}},
               {QStringLiteral("org.a.music"), QStringLiteral("Musique"), {}},
               {QStringLiteral("org.a.notes"), QStringLiteral("Notes"), {}}});
    SettingsView view(rig.stores);
    (void)picture(view, {1100, 1500});
    // Lets whatever the first show started come to an end, so that `musicFrom` is a position at
    // rest.
    driver.run(1000);
    auto* card = view.findChild<ProtectedAppsCard*>();
    ChipFlow* flow = card->flow();
    const QList<AppChip*> before = card->chips();
    ASSERT_EQ(before.size(), 3);
    // A guarded pointer, because this chip is deleted during the test: it turns null at that
    // moment, which is checked below.
    QPointer<AppChip> mail = before[0];
    AppChip* music = before[1];
    const int musicFrom = music->x();

    Clicks::click(mail->removeButton());
    // The chips kept are the same widgets; the removed one fades where it stood, out of reach.
    EXPECT_EQ(card->chips(), (QList<AppChip*>{music, before[2]}));
    ASSERT_TRUE(flow->isMoving());
    // targets() gives the places the kept chips are heading for. Musique is now the first of them,
    // so entry 0 is where it will stop, to the left of where it started.
    const int musicTo = flow->targets(flow->width())[0].x();
    ASSERT_LT(musicTo, musicFrom);
    driver.advance(int(Motion::chipChangeSeconds * 1000 / 2));
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->isVisible());
    // Clicks pass through the fading chip, so its remove button cannot be pressed a second time.
    EXPECT_TRUE(mail->testAttribute(Qt::WA_TransparentForMouseEvents));
    const double fading = static_cast<QGraphicsOpacityEffect*>(mail->graphicsEffect())->opacity();
    EXPECT_GT(fading, 0.0);
    EXPECT_LT(fading, 0.5); // an ease-out is past half-way at half the time
    EXPECT_LT(music->x(), musicFrom);
    EXPECT_GT(music->x(), musicTo);

    // The halves are cut to whole milliseconds and could fall short of the end: 125 ms would give
    // 62 twice, 124 in all. The extra 16 carries the animation past it.
    driver.advance(int(Motion::chipChangeSeconds * 1000 / 2) + 16);
    EXPECT_FALSE(flow->isMoving());
    EXPECT_EQ(music->x(), musicTo);
    // The effect is taken off once the movement ends, so a chip at rest is drawn directly again.
    EXPECT_EQ(music->graphicsEffect(), nullptr);
    EXPECT_FALSE(mail->isVisible());
    // No event loop is running here to carry out deleteLater(), so the pending deletion is sent by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(mail.isNull());

    // "Annuler": the chip comes back at its sorted place, fading in there.
    rig.shell.toasts.runAction();
    const QList<AppChip*> after = card->chips();
    ASSERT_EQ(after.size(), 3);
    AppChip* back = after[0];
    EXPECT_EQ(back->app().name, QStringLiteral("Mail"));
    // The returning chip stands at its final place from the first frame with an opacity of 0: it
    // fades in and does not slide.
    EXPECT_EQ(back->pos(), flow->targets(flow->width())[0].topLeft());
    ASSERT_NE(back->graphicsEffect(), nullptr);
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(back->graphicsEffect())->opacity(), 0.0);
    driver.run(int(Motion::chipChangeSeconds * 1000) + 32);
    EXPECT_EQ(back->graphicsEffect(), nullptr);
    // The other chip ends exactly where it was before the removal, so a removal and its undo leave
    // no drift.
    EXPECT_EQ(music->x(), musicFrom);
}

TEST(ProtectedAppsTest, ARemovalKeepsWhatCouldNotBeRead)
{
    MotionSwitch motion(false);
    struct Case {
        const char* name;
        QByteArray stored;
        bool keptAside;
    };
    // In the first case the list can be read but one id is a number, so that entry must stay in
    // the list as it is. In the second nothing can be read, so the whole text must move to a key
    // of its own.
    const Case cases[] = {
        {"an unreadable entry", R"([{"bundleID":"org.a.mail","name":"Mail"},{"bundleID":5}])", false},
        {"an unreadable list", "pas du JSON", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        MemoryDefaults defaults;
        // Put in place before Preferences is built on the store, so the unreadable data is there
        // from the start.
        defaults.values.insert(QStringLiteral("protectedApps"), c.stored);
        Preferences preferences(defaults, rig.shell.rig.apps);
        preferences.protect({{QStringLiteral("org.a.notes"), QStringLiteral("Notes"), {}}});
        const SettingsView::Needs& base = rig.stores;
        SettingsView::Needs stores{base.router, base.mac, {preferences},
                                   {preferences, base.router, base.protectedApps.toasts}};
        SettingsView view(stores);
        (void)picture(view, {1100, 1500});
        auto* card = view.findChild<ProtectedAppsCard*>();
        ASSERT_FALSE(card->chips().isEmpty());
        // Notes is the last chip in both cases: after Mail in the first, and alone in the second.
        Clicks::click(card->chips().back()->removeButton());
        const QByteArray now = defaults.values.value(QStringLiteral("protectedApps")).toByteArray();
        EXPECT_FALSE(now.contains("org.a.notes"));
        // Saving the new list replaces the old value, so an unreadable one survives only as the
        // copy kept under the second key, byte for byte.
        if (c.keptAside) {
            EXPECT_EQ(defaults.values.value(Preferences::unreadableProtectedAppsKey).toByteArray(), c.stored);
        } else {
            EXPECT_TRUE(now.contains(R"({"bundleID":5})")) << now.constData();
        }
    }
}

TEST(ProtectedAppsTest, TheAddDialogProtectsTheTickedAppsHiddenOrNot)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    rig.install(QStringLiteral("org.a.notes"), QStringLiteral("Notes"));
    rig.install(QStringLiteral("org.a.music"), QStringLiteral("Musique"));
    rig.install(QStringLiteral("org.a.photos"), QStringLiteral("Photos"));
    // Set by hand because the dialog is built directly here. The cleared modal further down then
    // shows that the dialog closed itself.
    rig.shell.router.setModal(Modal::addProtectedApp);
    AddProtectedAppView dialog(rig.adding());
    // With an empty size the dialog takes its own size hint, so the width checked below is one it
    // chose.
    QImage image = picture(dialog, {});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("dialog-loading"));
    EXPECT_EQ(dialog.width(), 460);
    EXPECT_EQ(dialog.searchField()->height(), 48);
    EXPECT_EQ(dialog.placeholder()->text(), QStringLiteral("Recherche des apps…"));
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    // The installed apps are gathered in the background. The texts above belong to the wait, and
    // the ticks below need the finished list.
    ASSERT_TRUE(waitUntil([&] { return dialog.isLoaded(); }, 5000));
    ASSERT_EQ(dialog.apps().size(), 3u);

    dialog.toggle(QStringLiteral("org.a.music"));
    dialog.toggle(QStringLiteral("org.a.notes"));
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Ajouter (2)"));
    image = picture(dialog, {});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("dialog-ticked"));
    // A list view may put off its layout, so it is done now for rowRect() to give the rows'
    // current places.
    dialog.list()->doItemsLayout();
    const QRect first = dialog.rowRect(0);
    EXPECT_EQ(first.height(), 52);
    // rowRect() counts in the viewport's coordinates, so the point, 24 in from the row's right
    // edge, is mapped to the dialog before the picture is probed.
    const QPoint box = dialog.list()->viewport()->mapTo(&dialog, QPoint(first.right() - 14 - 10, first.center().y()));
    EXPECT_LT(PixelProbe::colorAt(image, box).lightness(), 60); // a ticked box is ink

    // The filter leaves Notes alone in view and hides Musique, which is ticked too. Return must
    // still add both, hence the two protected apps.
    dialog.searchField()->edit()->setText(QStringLiteral("  not"));
    EXPECT_EQ(dialog.shown().size(), 1u);
    Clicks::key(dialog.searchField()->edit(), Qt::Key_Return);
    const auto& protectedApps = rig.shell.rig.preferences.protectedApps();
    ASSERT_EQ(protectedApps.size(), 2u);
    EXPECT_EQ(rig.shell.router.modal(), std::nullopt);
    ASSERT_TRUE(rig.shell.toasts.current());
    EXPECT_EQ(rig.shell.toasts.current()->text, QStringLiteral("2 apps protégées"));
}

TEST(ProtectedAppsTest, CancellingStoresNothingAndReturnWaitsForATick)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    rig.install(QStringLiteral("org.a.notes"), QStringLiteral("Notes"));
    rig.shell.router.setModal(Modal::addProtectedApp);
    AddProtectedAppView dialog(rig.adding());
    ASSERT_TRUE(waitUntil([&] { return dialog.isLoaded(); }, 5000));
    // Nothing is ticked, so Return must leave the dialog open instead of closing it on an empty
    // choice.
    Clicks::key(dialog.searchField()->edit(), Qt::Key_Return);
    EXPECT_EQ(rig.shell.router.modal(), Modal::addProtectedApp);
    dialog.searchField()->edit()->setText(QStringLiteral("zzz"));
    EXPECT_EQ(dialog.placeholder()->text(), QStringLiteral("Aucune app ne correspond."));
    ShellPictures::save(picture(dialog, {}), QStringLiteral("settings"), QStringLiteral("dialog-no-match"));
    // Ticked by its id while the search hides it, so that Escape has a choice to throw away.
    dialog.toggle(QStringLiteral("org.a.notes"));
    Clicks::key(dialog.searchField()->edit(), Qt::Key_Escape);
    EXPECT_EQ(rig.shell.router.modal(), std::nullopt);
    EXPECT_TRUE(rig.shell.rig.preferences.protectedApps().empty());
}

TEST(ProtectedAppsTest, TheSearchEndsWhenEveryInstalledAppIsProtectedAlready)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    rig.install(QStringLiteral("org.a.notes"), QStringLiteral("Notes"));
    // The one installed app is protected beforehand, so the finished search has nothing to offer.
    // It must still count as loaded, or the dialog would go on saying that it is searching.
    rig.shell.rig.preferences.protect({{QStringLiteral("org.a.notes"), QStringLiteral("Notes"), {}}});
    AddProtectedAppView dialog(rig.adding());
    ASSERT_TRUE(waitUntil([&] { return dialog.isLoaded(); }, 5000));
    EXPECT_TRUE(dialog.apps().empty());
    EXPECT_EQ(dialog.placeholder()->text(), QStringLiteral("Aucune app ne correspond."));
    EXPECT_FALSE(dialog.addButton()->isEnabled());
}

// An installed app without an icon of its own shows the app tile, not a blank, beside its name.
TEST(ProtectedAppsTest, AnAppWithoutAnIconShowsTheAppTile)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    rig.install(QStringLiteral("org.a.notes"), QStringLiteral("Notes"));
    AddProtectedAppView dialog(rig.adding());
    ASSERT_TRUE(waitUntil([&] { return dialog.isLoaded(); }, 5000));
    const QImage image = picture(dialog, {});
    ShellPictures::save(image, QStringLiteral("settings"), QStringLiteral("dialog-row-without-icon"));
    // Moves the row from the viewport's coordinates to the dialog's, which are those of the
    // picture before scaling.
    const QRect row = dialog.rowRect(0).translated(dialog.list()->viewport()->mapTo(&dialog, QPoint()));
    // The picture is in device pixels and widget positions are not: at a ratio of 2, the point
    // (17, 26) is found at (34, 52).
    const qreal dpr = image.devicePixelRatio();
    // Inside the tile, left of the symbol at its centre.
    const QColor tile = image.pixelColor((QPointF(row.left() + 10 + 7, row.center().y()) * dpr).toPoint());
    // White and grey have as much red as blue, so a lead of 40 for blue rules out a blank and
    // shows the coloured tile.
    EXPECT_GT(tile.blue(), tile.red() + 40) << tile.name().toStdString();
}

TEST(ProtectedAppsTest, OnlyTheRowsShownAskForTheirIcons)
{
    MotionSwitch motion(false);
    SettingsRig rig;
    // The numbers are padded to four digits, from 0000 to 1999, so sorting by text and by number
    // gives the same order.
    for (int i = 0; i < 2000; ++i)
        rig.install(QStringLiteral("org.many.app%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("App %1").arg(i, 4, 10, QLatin1Char('0')));
    AddProtectedAppView dialog(rig.adding());
    ASSERT_TRUE(waitUntil([&] { return dialog.isLoaded(); }, 10000));
    ASSERT_EQ(dialog.apps().size(), 2000u);
    (void)picture(dialog, {});
    // Above zero shows that icons are requested at all. At most 8 covers the visible rows: at 52
    // high, eight take 416, far from the 2000 installed.
    EXPECT_GT(dialog.iconsRead(), 0);
    EXPECT_LE(dialog.iconsRead(), 8);
}

TEST(HelpTabTest, QuestionsUnfoldOneAtATimeAndTheSearchUnfoldsWhatItKeeps)
{
    TabPage page(SettingsTab::help);
    SettingsView& view = page.view;
    auto* help = page.show<HelpTab>({1100, 1600}, QStringLiteral("help"), QStringLiteral("first-open"));
    ASSERT_NE(help, nullptr);
    // The first question is unfolded when the page opens, so the click below folds it and leaves
    // none open.
    EXPECT_EQ(help->open(), 0);
    EXPECT_EQ(help->rows().size(), 7);
    EXPECT_EQ(help->separators().size(), 6);
    EXPECT_EQ(help->searchField()->size(), QSize(300, 44));
    EXPECT_FALSE(help->presentationButton()->isEnabled()); // no first-run window yet
    EXPECT_EQ(help->diagnosticButton()->text(), QStringLiteral("Créer le diagnostic"));
    // isVisibleTo() looks at the label's own state below the tab, so the answer does not depend on
    // whether the window is on screen.
    EXPECT_FALSE(help->noAnswer()->isVisibleTo(help));

    Clicks::click(help->rows().front());
    flush();
    EXPECT_EQ(help->open(), std::nullopt);

    help->searchField()->edit()->setText(QStringLiteral("CORBEILLE"));
    flush();
    const QImage image = picture(view, {1100, 1600});
    ShellPictures::save(image, QStringLiteral("help"), QStringLiteral("corbeille"));
    ASSERT_EQ(help->rows().size(), 2);
    // The property keeps the question's place in the full list: the first row left by the search
    // is question 4.
    EXPECT_EQ(help->rows()[0]->property("index").toInt(), 4);
    EXPECT_EQ(help->separators().size(), 1);
    EXPECT_LT(help->rows()[0]->y(), help->separators()[0]->y()); // none above the first

    help->searchField()->edit()->setText(QStringLiteral("xyzzy"));
    flush();
    ShellPictures::save(picture(view, {1100, 1600}), QStringLiteral("help"), QStringLiteral("no-answer"));
    EXPECT_TRUE(help->rows().isEmpty());
    EXPECT_TRUE(help->separators().isEmpty());
    EXPECT_TRUE(help->noAnswer()->isVisibleTo(help));
    EXPECT_EQ(help->noAnswer()->text(), QStringLiteral("Aucune réponse trouvée."));
}

TEST(HelpTabTest, TheDiagnosticIsSavedWhereChosenAndShown)
{
    TabPage page(SettingsTab::help);
    SettingsRig& rig = page.rig;
    auto* help = page.show<HelpTab>({1100, 1600});
    ASSERT_NE(help, nullptr);
    rig.chosen = rig.folder.filePath(DiagnosticReport::proposedName);
    // Empty until the signal arrives, so a save that failed can be told from one that has not
    // finished.
    std::optional<bool> written;
    QObject::connect(help, &HelpTab::diagnosticFinished, help, [&](bool ok) { written = ok; });
    Clicks::click(help->diagnosticButton());
    ASSERT_TRUE(waitUntil([&] { return written.has_value(); }, 3000));
    EXPECT_TRUE(*written);
    EXPECT_TRUE(help->diagnosticSaved());
    EXPECT_EQ(help->diagnosticButton()->text(), QStringLiteral("Diagnostic enregistré"));
    EXPECT_EQ(rig.files.revealed, QStringList{*rig.chosen});
    EXPECT_TRUE(QFile::exists(*rig.chosen));
    ShellPictures::save(picture(page.view, {1100, 1600}), QStringLiteral("help"), QStringLiteral("saved"));

    // A folder that vanished: not saved, nothing shown, the button reads as before.
    written.reset();
    // The folder "gone" is not created under the temporary one, so the file cannot be opened for
    // writing.
    rig.chosen = rig.folder.filePath(QStringLiteral("gone/Diagnostic Sorvel.txt"));
    Clicks::click(help->diagnosticButton());
    ASSERT_TRUE(waitUntil([&] { return written.has_value(); }, 3000));
    EXPECT_FALSE(*written);
    EXPECT_EQ(help->diagnosticButton()->text(), QStringLiteral("Créer le diagnostic"));
    // Still the one entry from the first save: a failed one reveals nothing.
    EXPECT_EQ(rig.files.revealed.size(), 1);
}

TEST(SettingsViewTest, PrivacyAndAboutPagesShowTheirFixedTexts)
{
    TabPage page(SettingsTab::privacy);
    SettingsView& view = page.view;
    auto* privacy = page.show<PrivacyTab>({1100, 1400}, QStringLiteral("settings"), QStringLiteral("privacy"));
    ASSERT_NE(privacy, nullptr);
    const auto& lists = privacy->lists()->cards();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->height(), lists[1]->height());
    QStringList texts;
    for (QLabel* label : privacy->findChildren<QLabel*>())
        texts << label->text();
    // The sentence may be a label of its own or part of a longer text. Joining the labels with
    // spaces finds it in both cases.
    EXPECT_TRUE(texts.contains(QStringLiteral("Il fonctionne entièrement sans connexion internet."))
                || texts.join(' ').contains(QStringLiteral("Il fonctionne entièrement sans connexion internet.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Les apps qui s'ouvrent au démarrage")));

    // Changes the tab in the router while the view is alive. The view follows, and show() settles
    // it again before the new tab is looked up.
    page.rig.shell.router.setSettingsTab(SettingsTab::about);
    auto* about = page.show<AboutTab>({1100, 1400}, QStringLiteral("settings"), QStringLiteral("about"));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(view.findChild<PrivacyTab*>(), nullptr); // the leaving tab went with its state
    EXPECT_EQ(about->icon()->size(), QSize(104, 104));
    // The rig provides no updater, so the status takes the line for a missing controller, and both
    // update controls are disabled.
    EXPECT_EQ(about->statusLabel()->text(), QStringLiteral("Mises à jour coupées dans la version de développement."));
    EXPECT_FALSE(about->checkButton()->isEnabled());
    EXPECT_FALSE(about->automaticRow()->isEnabled());
    const auto& bottom = about->bottom()->cards();
    EXPECT_EQ(bottom[0]->height(), bottom[1]->height());
}

TEST(SettingsViewTest, WithMotionTheLeavingTabFadesOverTheArrivingOne)
{
    MotionSwitch motion(true);
    SettingsRig rig;
    SettingsView view(rig.stores);
    view.resize(1000, 1400);
    view.show();
    // Changed after the view is shown, so there is a tab on screen to fade out. The leaving tab
    // and the arriving one then exist side by side: leaving() holds the first, content() already
    // the second.
    rig.shell.router.setSettingsTab(SettingsTab::privacy);
    ASSERT_NE(view.leaving(), nullptr);
    EXPECT_NE(view.content()->findChild<PrivacyTab*>(), nullptr);
    // Gone from the screen once faded; deleted on a later turn.
    EXPECT_TRUE(waitUntil([&] { return view.leaving() == nullptr || !view.leaving()->isVisible(); }, 10000));
}

} // namespace
