#pragma once

#include "System/DiskReport.h"

#include <QWidget>

#include <optional>

class Clock;
class DiskHero;
class DiskStore;
class FreeableSection;
class QVBoxLayout;
class Router;

// The disk screen: the scanning hero until the first report, then the disk hero and, when there is
// something to free, just freed or a folder to unlock, the cleanable categories. Asks for a scan on
// each visit when the last is missing or old, and again when the user comes back to the app while
// a folder was refused.
class DiskView final : public QWidget {
    Q_OBJECT

public:
    DiskView(DiskStore& store, Router& router, const Clock& clock, QWidget* parent = nullptr);

    [[nodiscard]] bool showsScanningHero() const { return m_scanning != nullptr; }
    [[nodiscard]] QWidget* scanningHero() const { return m_scanning; }
    [[nodiscard]] DiskHero* hero() const { return m_hero; }
    [[nodiscard]] FreeableSection* section() const { return m_section; }
    [[nodiscard]] bool showsSection() const;

    [[nodiscard]] static bool sectionShown(const DiskReport& report, std::optional<int64_t> lastFreed);

    // The user came back to the app: a refused folder may have been granted meanwhile.
    void appBecameActive();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void refreshSection();

    DiskStore& m_store;
    Router& m_router;
    const Clock& m_clock;
    QVBoxLayout* m_column;
    QWidget* m_scanning = nullptr;
    DiskHero* m_hero = nullptr;
    FreeableSection* m_section = nullptr;
};
