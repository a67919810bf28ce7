#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

// The square type badge of a file row: the item's type label on the colours of its family, or the
// category's symbol when it has none.
class FileBadge final : public QWidget {
    Q_OBJECT

public:
    struct Colors {
        QColor background;
        QColor ink;
        bool operator==(const Colors&) const = default;
    };

    static constexpr qreal side = 44;

    FileBadge(std::optional<QString> badge, QString symbol, QWidget* parent = nullptr);

    [[nodiscard]] static Colors colors(const std::optional<QString>& badge);
    // The symbol drawn without a label: downloads show a folder.
    [[nodiscard]] static QString shownSymbol(const QString& categorySymbol);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> m_badge;
    QString m_symbol;
};
