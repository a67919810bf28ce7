#pragma once

#include <QString>

// The order the file manager lists names in for the user's language: letter case does not decide and
// runs of digits compare by their value ("Outil 2" before "Outil 10").
[[nodiscard]] bool localizedLess(const QString& a, const QString& b);
