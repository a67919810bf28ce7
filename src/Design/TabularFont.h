#pragma once

#include <QByteArray>
#include <QString>

// Qt 6.4 cannot ask a font for one of its OpenType features, so the number font comes from a copy of
// the sans face in which the font's own tabular-figures feature ("tnum") is switched on by default and
// the family carries another name of the same length. Both edits are made in place: no table moves.
namespace TabularFont {

// The family name of the derived faces.
inline const QString family = QStringLiteral("Instrument Tnum");

// The copy of a TrueType/OpenType file with tabular figures on by default and `from` renamed to `to`
// in its family names (both of the same length); empty when the file is malformed, has no "tnum"
// feature or no free default-on tag to carry it.
[[nodiscard]] QByteArray derive(const QByteArray& font, const QString& from, const QString& to);

} // namespace TabularFont
