#pragma once

#include "Stores/OnboardingModel.h"

#include <QWidget>

// One finding of the summary: its symbol on a tinted square, its title and detail, and a coloured chip
// with the short verdict.
class FindingRow final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor background;
        QColor ink;
        bool operator==(const Colors&) const = default;
    };
    // The row's tint: violet for disk space to free, orange for other warnings, green otherwise.
    [[nodiscard]] static Colors colors(const OnboardingModel::Finding& finding);

    explicit FindingRow(OnboardingModel::Finding finding, QWidget* parent = nullptr);

    [[nodiscard]] const OnboardingModel::Finding& finding() const { return m_finding; }
    [[nodiscard]] QRectF iconRect() const;
    [[nodiscard]] QRectF chipRect() const;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingModel::Finding m_finding;
};
