#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Defaults;

// How the live list was left: its sort key and direction, and whether the system's services are listed.
// Kept in the user defaults so the list opens the next time as the user left it; written only when
// the user changes one of them.
class LiveListSettings final : public QObject {
    Q_OBJECT

public:
    enum class SortKey { name, cpu, memory };

    static inline const QString sortKeyKey = QStringLiteral("liveSortKey");
    static inline const QString ascendingKey = QStringLiteral("liveSortAscending");
    static inline const QString showServicesKey = QStringLiteral("liveShowServices");

    explicit LiveListSettings(Defaults& defaults, QObject* parent = nullptr);

    // Any stored text other than the three raw values reads as `name`.
    [[nodiscard]] SortKey sortKey() const;
    [[nodiscard]] bool ascending() const;
    [[nodiscard]] bool showServices() const;

    void setSortKey(SortKey key);
    void setAscending(bool ascending);
    void setShowServices(bool show);

    [[nodiscard]] static QString rawValue(SortKey key);
    [[nodiscard]] static std::optional<SortKey> fromRawValue(const QString& raw);

Q_SIGNALS:
    void changed();

private:
    Defaults& m_defaults;
};
