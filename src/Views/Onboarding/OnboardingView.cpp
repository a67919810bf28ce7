/*
 * Shows the first run one step at a time and passes the user's choices to the model. Buttons and
 * keys here only call the model; its stepChanged signal then leads to showStep(), which replaces
 * the illustration, texts, pills and buttons for the new step. Static functions map a step to its
 * words, button state and page, and showStep() and followPhase() apply their results. A change of
 * the guide's phase touches the primary button alone. When motion is enabled, a picture of the old
 * step is taken before the rebuild and fades out over the new one.
 */
#include "Views/Onboarding/OnboardingView.h"

#include "Core/Format.h"
#include "Design/Motion.h"
#include "Design/OnboardingBackground.h"
#include "Design/PagePills.h"
#include "Design/PillButton.h"
#include "Design/TextLabel.h"
#include "Design/Theme.h"
#include "Design/TrafficLights.h"
#include "System/MachineInfo.h"
#include "Design/CentredText.h"
#include "Views/Onboarding/AnalysisIllustration.h"
#include "Views/Onboarding/AppsIllustration.h"
#include "Views/Onboarding/GuideIllustration.h"
#include "Views/Onboarding/PermissionsIllustration.h"
#include "Views/Onboarding/SummaryIllustration.h"
#include "Views/Onboarding/SummaryOptions.h"
#include "Views/Onboarding/WelcomeIllustration.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr qreal titleSize = 40;
constexpr qreal textMaxWidth = 500;

// The picture of the step that was, fading out over the new one.
class Fade final : public QWidget {
public:
    // Covers the whole parent with `picture` and starts fading at once: 0.2 seconds become 200 ms.
    // The widget deletes itself when the animation finishes, so whoever keeps a pointer to it
    // needs one that notices.
    Fade(QWidget* parent, QPixmap picture, double seconds)
        : QWidget(parent)
        , m_picture(std::move(picture))
    {
        // The new step's buttons lie under the picture and have to take clicks while it fades.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setDuration(int(seconds * 1000));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_opacity = value.toDouble();
            update();
        });
        connect(animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    double m_opacity = 1;
};

} // namespace

// Builds the parts that stay for the view's whole life. The closing showStep() adds those that
// change with the step and fills the primary button, which is created without a label. `model` is
// kept by reference, so it has to outlive the view.
OnboardingView::OnboardingView(OnboardingModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_shownStep(model.step())
{
    setMinimumSize(760, 560);
    // The backdrop covers every point: nothing under the view needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* whole = new QVBoxLayout(this);
    // The block starts 16 pt down, inside it: what an illustration draws above its slot is not cut
    // at the block's top.
    whole->setContentsMargins(28, 0, 28, 0);
    whole->setSpacing(0);
    auto* content = new QWidget;
    m_content = content;
    // Every piece centres itself: in full screen the block stays centred at the top.
    whole->addWidget(content);
    // Takes the spare height: a taller window adds space below the block, not between its parts.
    whole->addStretch(1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(16);

    auto* lightsRow = new QHBoxLayout;
    lightsRow->setContentsMargins(0, 0, 0, 0);
    m_lights = new TrafficLights;
    m_lights->setFixedHeight(12);
    lightsRow->addWidget(m_lights);
    lightsRow->addStretch(1);
    column->addLayout(lightsRow);

    // The slot only keeps the illustration's place in the column. The illustration is its sibling,
    // laid over it grown by the overhang and under everything else: a child of the slot would be
    // cut at its edges.
    m_slot = new QWidget;
    m_slot->setFixedHeight(illustrationHeight);
    // The slot lies above the illustration, so without this it would take the clicks meant for
    // buttons inside the picture, such as those of the permission cards.
    m_slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The illustration is in no layout; watching the slot is how it learns of a new position or
    // size.
    m_slot->installEventFilter(this);
    column->addWidget(m_slot);

    column->addSpacing(10);
    m_pills = new PagePills(4, pageIndex(model.step()));
    m_pills->setAccessibleName(QString());
    column->addWidget(m_pills, 0, Qt::AlignHCenter);

    column->addSpacing(14);
    // 704 points: the view's minimum width less its two side margins of 28.
    m_title = new CentredText(title(model.step()), Theme::ink, 0, 760 - 56);
    column->addWidget(m_title);

    column->addSpacing(10);
    QFont body = Theme::numberFont(16);
    m_text = new CentredText(StyledText({{text(model.step()), body}}), Theme::inkSecondary, 4, textMaxWidth);
    column->addWidget(m_text);

    column->addSpacing(18);
    m_primary = new PillButton({PillButtonStyle::Kind::primary, primaryHeight, 16, false, 0.0}, QString());
    m_primary->setFixedWidth(primaryWidth);
    column->addWidget(m_primary, 0, Qt::AlignHCenter);
    connect(m_primary, &QAbstractButton::clicked, this, &OnboardingView::runPrimary);

    m_secondarySlot = new QWidget;
    m_secondaryLayout = new QVBoxLayout(m_secondarySlot);
    m_secondaryLayout->setContentsMargins(0, 0, 0, 0);
    m_secondaryLayout->setSpacing(0);
    column->addWidget(m_secondarySlot);

    // Qt reports the main Return key and the keypad's Enter as different keys, so each gets its
    // own shortcut. The window context makes them work whichever widget of the window has the
    // focus.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &OnboardingView::pressPrimary);
    }

    connect(&model, &OnboardingModel::stepChanged, this, [this] {
        // A signal for the step already shown would rebuild every part and fade between two equal
        // pictures.
        if (m_model.step() == m_shownStep)
            return;
        // The picture has to be taken before showStep() deletes the old parts. grab() draws child
        // widgets too, so a fade still running is part of it and the next one goes on from what
        // was on screen. With motion off or the view hidden it stays null and no fade follows.
        QPixmap before;
        if (Motion::isEnabled() && isVisible())
            before = grab();
        showStep();
        if (!before.isNull())
            fadeFrom(before);
    });
    connect(&model, &OnboardingModel::guidePhaseChanged, this, &OnboardingView::followPhase);
    showStep();
}

OnboardingView::~OnboardingView() = default;

// The title up to its accented words. The switch has no default, so a compiler can warn when a new
// step is left out; steps that break share the return below it. Here those are analyzing and
// summary, which differ just in their accent: "est" is followed by "en cours" or "prêt".
QString OnboardingView::titlePlain(Step step)
{
    switch (step) {
    case Step::welcome: return QStringLiteral("Redonnez du souffle\nà votre");
    case Step::how: return QStringLiteral("Il veille sur toutes\nvos");
    case Step::permissions: return QStringLiteral("Deux autorisations,\net c'est");
    case Step::guide: return QStringLiteral("Autoriser l'accès\ncomplet au");
    case Step::analyzing:
    case Step::summary: break;
    }
    return QStringLiteral("Votre premier bilan\nest");
}

QString OnboardingView::titleAccent(Step step)
{
    switch (step) {
    case Step::welcome: return QStringLiteral("ordinateur");
    case Step::how: return QStringLiteral("applications");
    case Step::permissions: return QStringLiteral("tout");
    case Step::guide: return QStringLiteral("disque");
    case Step::analyzing: return QStringLiteral("en cours");
    case Step::summary: break;
    }
    return QStringLiteral("prêt");
}

StyledText OnboardingView::title(Step step)
{
    // The plain part's break is a line separator, which the text layout honours.
    QString plain = titlePlain(step);
    plain.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return Theme::title(plain, titleAccent(step), QString(), titleSize);
}

// The summary gets an empty string here, as its sentence needs a count and the machine's name;
// showStep() takes it from summaryText() instead.
QString OnboardingView::text(Step step)
{
    switch (step) {
    case Step::welcome:
        return QStringLiteral("Sorvel repère en temps réel ce qui ralentit votre ordinateur et vous propose une solution simple, en un clic.");
    case Step::how:
        return QStringLiteral("Sorvel travaille en silence. Il vous dit en une phrase quelle app ralentit votre ordinateur, et vous agissez en un clic.");
    case Step::permissions:
        return QStringLiteral("Elles servent uniquement à mesurer et à alléger votre ordinateur. Sorvel ne lit jamais le contenu de vos documents.");
    case Step::guide:
        return QStringLiteral("Trois étapes, moins d'une minute. Vous pourrez changer d'avis à tout moment dans Paramètres.");
    case Step::analyzing: return QStringLiteral("Sorvel examine votre ordinateur. Cela prend moins d'une minute.");
    case Step::summary: break;
    }
    return QString();
}

QString OnboardingView::summaryText(int improvable, const QString& macName)
{
    if (improvable <= 0)
        return QStringLiteral("Tout va bien pour l'instant sur votre ") + macName + QStringLiteral(". Sorvel continue de veiller.");
    if (improvable == 1)
        return QStringLiteral("Un point peut être amélioré tout de suite sur votre ") + macName + QStringLiteral(".");
    // Indexed by the count itself: 3 gives "Trois points…". Entries 0 and 1 only hold their
    // places, since those counts have returned above, and std::min keeps the index inside the
    // list.
    static const QStringList words{QString(), QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois"),
                                   QStringLiteral("Quatre")};
    return words[std::min(improvable, 4)] + QStringLiteral(" points peuvent être améliorés tout de suite sur votre ")
        + macName + QStringLiteral(".");
}

// Cuts the name at the first " (" and then adds the year: "Modèle A (13 pouces)" with the year
// 2019 becomes "Modèle A (2019)". An empty name becomes "ordinateur", so the sentence around it
// still reads.
QString OnboardingView::macName(const MachineInfo& mac)
{
    const qsizetype detail = mac.fullName.indexOf(QStringLiteral(" ("));
    QString name = detail < 0 ? mac.fullName : mac.fullName.left(detail);
    // A machine known only by its kind ("Ordinateur", "Ordinateur portable") is a common noun in the
    // middle of the sentence, not a name.
    if (name.isEmpty())
        name = QStringLiteral("ordinateur");
    else if (name.startsWith(QStringLiteral("Ordinateur")))
        name[0] = u'o';
    if (mac.year)
        name += QStringLiteral(" (") + *mac.year + QStringLiteral(")");
    // Comes last, so that the space added before the year is replaced as well.
    return name.replace(QLatin1Char(' '), Format::nbsp);
}

// Analyzing is the one step that disables the button, and the guide the one step where `phase`
// counts: until it is done the button offers to open the settings, afterwards to go on.
// runPrimary() tests the same phase, so label and action have to be changed together.
OnboardingView::Primary OnboardingView::primary(Step step, OnboardingModel::GuidePhase phase)
{
    switch (step) {
    case Step::welcome: return {QStringLiteral("Commencer"), true};
    case Step::how: return {QStringLiteral("Continuer"), true};
    case Step::permissions: return {QStringLiteral("Lancer le premier bilan"), true};
    case Step::guide:
        return phase == OnboardingModel::GuidePhase::done ? Primary{QStringLiteral("Continuer"), true}
                                                          : Primary{QStringLiteral("Ouvrir Paramètres"), true};
    case Step::analyzing: return {QStringLiteral("Patientez…"), false};
    case Step::summary: break;
    }
    return {QStringLiteral("Ouvrir Sorvel"), true};
}

QString OnboardingView::secondaryLabel(Step step)
{
    switch (step) {
    case Step::how: return QStringLiteral("Retour");
    case Step::permissions:
    case Step::guide: return QStringLiteral("Plus tard");
    case Step::welcome:
    case Step::analyzing:
    case Step::summary: break;
    }
    return QString();
}

// Six steps share four pills: the guide counts as part of the permissions page (2), and the
// analysis and its summary are both the last page (3).
int OnboardingView::pageIndex(Step step)
{
    switch (step) {
    case Step::welcome: return 0;
    case Step::how: return 1;
    case Step::permissions:
    case Step::guide: return 2;
    case Step::analyzing:
    case Step::summary: break;
    }
    return 3;
}

// Goes through click(), so the keys take the same path as the mouse: the clicked signal, then
// runPrimary(). While the analysis step disables the button, the keys do nothing.
void OnboardingView::pressPrimary()
{
    if (m_primary->isEnabled())
        m_primary->click();
}

// Tells the model what was chosen and changes no widget itself; the view follows through the
// model's signals. The permissions step starts the analysis without testing whether anything was
// granted.
void OnboardingView::runPrimary()
{
    switch (m_model.step()) {
    case Step::welcome: m_model.setStep(Step::how); return;
    case Step::how: m_model.setStep(Step::permissions); return;
    case Step::permissions: m_model.startAnalysis(); return;
    case Step::guide:
        if (m_model.guidePhase() == OnboardingModel::GuidePhase::done)
            m_model.leaveGuide();
        else
            m_model.openDiskAccessSettings();
        return;
    case Step::analyzing: return;
    case Step::summary: m_model.finish(); return;
    }
}

// Brings every part that depends on the step in line with the model. It runs once from the
// constructor and then for each real change of step; m_shownStep records the step, so that a
// repeated signal for it is dropped.
void OnboardingView::showStep()
{
    const Step step = m_model.step();
    m_shownStep = step;
    buildIllustration();
    m_pills->setCurrent(pageIndex(step));
    m_title->setText(title(step));
    const QString body = step == Step::summary ? summaryText(m_model.improvableCount(), macName(m_model.mac())) : text(step);
    m_text->setText(StyledText({{body, Theme::numberFont(16)}}));
    followPhase();
    buildSecondary();
}

// Also runs alone when the guide's phase changes, so a new label does not cost a rebuild of the
// illustration and the secondary button.
void OnboardingView::followPhase()
{
    const Primary p = primary(m_model.step(), m_model.guidePhase());
    m_primary->setText(p.label);
    m_primary->setEnabled(p.enabled);
}

void OnboardingView::buildIllustration()
{
    delete m_illustration;
    // placeIllustration() tests this pointer, so it must not keep the address of the deleted
    // widget while the next one is being made.
    m_illustration = nullptr;
    switch (m_model.step()) {
    case Step::welcome: m_illustration = new WelcomeIllustration(m_model.monitor()); break;
    case Step::how: m_illustration = new AppsIllustration(m_model.monitor(), m_model.apps()); break;
    case Step::permissions: m_illustration = new PermissionsIllustration(m_model); break;
    case Step::guide: m_illustration = new GuideIllustration(m_model); break;
    case Step::analyzing: m_illustration = new AnalysisIllustration(m_model); break;
    case Step::summary: m_illustration = new SummaryIllustration(m_model.findings()); break;
    }
    // The slot is the contents rectangle; layouts still use the whole rectangle, so a content
    // taller than the slot stays centred on it instead of being squeezed into it.
    m_illustration->setContentsMargins(0, illustrationOverhang, 0, illustrationOverhang);
    m_illustration->setAttribute(Qt::WA_LayoutOnEntireRect);
    // The parent comes first: stackUnder() works among siblings, and the slot's geometry is in the
    // coordinates of m_content.
    m_illustration->setParent(m_content);
    // The lights were the first widget put into the block, so lying under them means lying under
    // all the others.
    m_illustration->stackUnder(m_lights);
    // Needed besides the event filter: the slot may keep its place when the step changes, and then
    // no event would position the new illustration.
    placeIllustration();
    // Shown on the next turn, as a widget given to a layout is: the step is whole by then.
    QMetaObject::invokeMethod(m_illustration, &QWidget::show, Qt::QueuedConnection);
}

// A slot 226 high gives an illustration of 226 + 2 × 56 = 338, starting 56 above it. The contents
// margins of 56 set in buildIllustration() bring its contents rectangle back to the slot, so both
// places have to use the same overhang.
void OnboardingView::placeIllustration()
{
    if (m_illustration)
        m_illustration->setGeometry(m_slot->geometry().adjusted(0, -illustrationOverhang, 0, illustrationOverhang));
}

// Only looks on: the event goes to the base class and then to the slot as usual.
bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_slot && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeIllustration();
    return QWidget::eventFilter(watched, event);
}

// Refills the area under the primary button: a note on the welcome step, the options on the
// summary, otherwise a text button or an empty place of the same height.
void OnboardingView::buildSecondary()
{
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. A
    // spacing item has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_secondaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The loop has deleted what these pointed to. Steps without a button or options leave them
    // null, which is what the accessors then return.
    m_secondary = nullptr;
    m_options = nullptr;
    const Step step = m_model.step();
    if (step == Step::welcome) {
        m_secondaryLayout->addSpacing(12);
        QLabel* note = TextLabel::make(QStringLiteral("Pensé pour les ordinateurs qui ont quelques années"),
                                       Theme::sans(14, QFont::Medium), Theme::inkSoft);
        note->setAlignment(Qt::AlignHCenter);
        m_secondaryLayout->addWidget(note);
        return;
    }
    m_secondaryLayout->addSpacing(6);
    if (step == Step::summary) {
        m_options = new SummaryOptions(m_model);
        m_secondaryLayout->addWidget(m_options);
        return;
    }
    const QString label = secondaryLabel(step);
    if (label.isEmpty()) {
        // Holds the place of a button, so nothing moves while the analysis runs.
        auto* place = new QWidget;
        place->setFixedHeight(32);
        m_secondaryLayout->addWidget(place);
        return;
    }
    m_secondary = new PillButton({PillButtonStyle::Kind::text, 32, 15, false, std::nullopt}, label);
    m_secondaryLayout->addWidget(m_secondary, 0, Qt::AlignHCenter);
    // "Plus tard" starts the analysis on the permissions step and leaves the guide on the guide
    // step, whatever its phase, so neither step holds the user back.
    connect(m_secondary, &QAbstractButton::clicked, this, [this] {
        switch (m_model.step()) {
        case Step::how: m_model.setStep(Step::welcome); return;
        case Step::permissions: m_model.startAnalysis(); return;
        case Step::guide: m_model.leaveGuide(); return;
        default: return;
        }
    });
}

// A step change during a fade drops the older picture, which is already part of `before`. m_fade
// is a QPointer and turns null once the fade has deleted itself, so the delete then has no effect.
void OnboardingView::fadeFrom(const QPixmap& before)
{
    delete m_fade;
    m_fade = new Fade(this, before, fadeSeconds);
}

// The backdrop is kept and made again only for a new size or pixel ratio. Sizes are compared in
// points: at ratio 2, a pixmap of 1520 × 1120 pixels fits a view of 760 × 560.
void OnboardingView::paintEvent(QPaintEvent*)
{
    const qreal dpr = devicePixelRatioF();
    if (m_backdrop.isNull() || m_backdrop.deviceIndependentSize() != QSizeF(size()) || m_backdrop.devicePixelRatio() != dpr)
        m_backdrop = OnboardingBackground::pixmap(size(), dpr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
}
