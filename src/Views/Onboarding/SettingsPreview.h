#pragma once

#include "Stores/OnboardingModel.h"

#include <QRectF>
#include <QSizeF>

class QPainter;

// A mock of the settings pane where Full Disk Access is switched on: the app's row with its switch,
// which follows the access, and a status pill, which follows the guide's phase. Painted, so it can
// be tilted; the spinner's turn is given by the host.
class SettingsPreview {
public:
    static constexpr double width = 300;

    struct Pill {
        QString indicator; // a symbol; empty for the spinner
        QString text;
        QColor ink;
        QColor fill;
    };
    [[nodiscard]] static Pill pill(OnboardingModel::GuidePhase phase);

    [[nodiscard]] static QSizeF size();
    // Where the switch lies in the untilted card.
    [[nodiscard]] static QRectF switchRect();
    // The card with its top leading corner at the painter's origin.
    static void paint(QPainter& painter, bool granted, OnboardingModel::GuidePhase phase, double spinnerAngle);
    // The card without the spinner, which alone moves: hosts keep this part as a picture.
    static void paintStill(QPainter& painter, bool granted, OnboardingModel::GuidePhase phase);
    // The spinner, in a phase that shows one, turned by `angle` degrees.
    static void paintSpinner(QPainter& painter, OnboardingModel::GuidePhase phase, double angle);
};
