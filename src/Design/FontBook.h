#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// The font rules of the theme over what the font database offers: the brand sans "Instrument Sans"
// (its styles as Qt names them), the serif "Instrument Serif" for accents, and the tabular copy of the
// sans for figures. Every rule falls back to the system font when a face is missing.
//
// Sizes are design points: one point is one device-independent pixel, whatever the screen's DPI.
class FontBook {
public:
    // What the database lists for each family.
    struct Catalogue {
        QStringList sansStyles;
        QStringList tabularStyles;
        bool serif = false;
    };

    FontBook() = default;
    explicit FontBook(Catalogue catalogue);

    // Registers the brand fonts found under `assetsRoot` for this process (a missing or unreadable file
    // is skipped) and reads what the database then offers.
    [[nodiscard]] static FontBook registerFonts(const QString& assetsRoot);

    [[nodiscard]] bool hasBrandFont() const { return !m_catalogue.sansStyles.isEmpty(); }
    [[nodiscard]] bool hasSerifFont() const { return m_catalogue.serif; }

    // The brand style a weight maps to, when that style is installed.
    [[nodiscard]] std::optional<QString> sansInstance(int weight) const;

    [[nodiscard]] QFont sans(qreal size, int weight) const;
    [[nodiscard]] QFont number(qreal size, int weight) const;
    // The italic serif of a headline's accent.
    [[nodiscard]] QFont accent(qreal size) const;

    // The point size Qt wants for a size in design points.
    [[nodiscard]] static qreal pointSize(qreal designSize);

    // The style each weight asks for: light and regular weights share Regular; heavier than semibold is Bold.
    [[nodiscard]] static QString styleForWeight(int weight);

private:
    Catalogue m_catalogue;
};
