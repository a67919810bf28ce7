#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

// The texts a closed enumeration is stored under (in the journal, the notices, the user defaults),
// kept in one constexpr table per enumeration so that writing and reading can never disagree:
//     constexpr EnumText kindTexts{std::array{std::pair{Kind::a, "a"}, std::pair{Kind::b, "b"}}};
// Texts are ASCII and compared exactly, letter case included.
template <typename Enum, std::size_t N>
class EnumText {
public:
    using Table = std::array<std::pair<Enum, const char*>, N>;

    constexpr explicit EnumText(Table table) : m_table(table) {}

    // Empty for a value outside the table (a cast from a number).
    [[nodiscard]] QString text(Enum value) const
    {
        for (const auto& [v, text] : m_table)
            if (v == value)
                return QString::fromLatin1(text);
        return {};
    }

    [[nodiscard]] std::optional<Enum> value(QStringView text) const
    {
        for (const auto& [v, name] : m_table)
            if (text == QLatin1StringView(name))
                return v;
        return std::nullopt;
    }

    // The values in the table's order.
    [[nodiscard]] constexpr std::array<Enum, N> values() const
    {
        std::array<Enum, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = m_table[i].first;
        return out;
    }

private:
    Table m_table;
};

template <typename Enum, std::size_t N>
EnumText(std::array<std::pair<Enum, const char*>, N>) -> EnumText<Enum, N>;
