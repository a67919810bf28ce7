#pragma once

#include "Stores/HealthCheck.h"

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class CentredText;
class DiskStage;
class HeaderPill;
class NacreLoader;
class PillButton;

// The top of the health screen: when the checks last ran, the ring of the checks that are fine with
// the most urgent ones around it, a headline and a sentence, and the button to check again.
class HealthHero final : public QWidget {
    Q_OBJECT

public:
    explicit HealthHero(QWidget* parent = nullptr);

    void setChecks(const std::vector<HealthCheck>& checks, const std::vector<HealthCheck>& attention,
              const std::optional<QDateTime>& lastCheck, bool isChecking, const QDateTime& now);

    [[nodiscard]] HeaderPill* pill() const { return m_pill; }
    // The heart's colour in the pill.
    [[nodiscard]] QColor heartColor() const;
    [[nodiscard]] DiskStage* stage() const { return m_stage; }
    [[nodiscard]] NacreLoader* loader() const { return m_loader; }
    [[nodiscard]] CentredText* title() const { return m_title; }
    [[nodiscard]] CentredText* subtitle() const { return m_subtitle; }
    [[nodiscard]] PillButton* button() const { return m_button; }
    // The ring's centre as drawn: "5/6" and its caption; empty while the loader turns.
    [[nodiscard]] QString figure() const { return m_figure; }
    [[nodiscard]] QString caption() const { return m_caption; }

Q_SIGNALS:
    void refreshClicked();

private:
    HeaderPill* m_pill;
    QWidget* m_heart;
    DiskStage* m_stage;
    NacreLoader* m_loader = nullptr;
    CentredText* m_title;
    CentredText* m_subtitle;
    PillButton* m_button;
    QString m_figure;
    QString m_caption;
};
