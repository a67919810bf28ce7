#pragma once

#include <QString>

#include <optional>
#include <vector>

// The help tab's frequent questions and the rules of their search and unfolding.
namespace HelpQuestions {

struct Question {
    QString q;
    QString a;
};

[[nodiscard]] const std::vector<Question>& all();

// The query without the space separators and tabs at its ends; line breaks stay.
[[nodiscard]] QString trimmed(const QString& query);
// The indices of the questions whose question or answer holds the trimmed query, case folded (accents
// count); every index for an empty one.
[[nodiscard]] std::vector<int> filtered(const QString& query);
// A row is unfolded when it is the one opened by hand, or while the field holds any text at all.
[[nodiscard]] bool isOpen(int index, std::optional<int> open, const QString& query);
// The opened row after a click on row `index`.
[[nodiscard]] std::optional<int> toggled(std::optional<int> open, int index);

} // namespace HelpQuestions
