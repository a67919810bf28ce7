#include "Platform/Linux/Common/ShownText.h"

#include <QList>

namespace {

// The marks that embed, override or isolate a direction: a name holding one can show as another.
bool turnsDirection(char32_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F
        || c == 0x061C;
}

} // namespace

namespace ShownText {

QString clean(const QString& text, qsizetype cap)
{
    QString kept;
    kept.reserve(text.size());
    bool blank = false;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Separator_Line || category == QChar::Separator_Paragraph
            || c == U'\t' || c == U'\n' || c == U'\r') {
            blank = !kept.isEmpty();
            continue;
        }
        if (category == QChar::Other_Control || category == QChar::Other_Surrogate || turnsDirection(c))
            continue;
        if (blank)
            kept += QLatin1Char(' ');
        blank = false;
        kept += QString::fromUcs4(&c, 1);
    }
    if (cap <= 0)
        return {};
    // Counted in characters as the user sees them: a pair of surrogates is one.
    const QList<uint> all = kept.toUcs4();
    if (all.size() <= cap)
        return kept;
    QString cut;
    for (qsizetype i = 0; i + 1 < cap; ++i) {
        const char32_t c = all.at(i);
        cut += QString::fromUcs4(&c, 1);
    }
    return cut.trimmed() + QChar(0x2026);
}

QByteArray cleanUtf8(const QByteArray& text, qsizetype cap)
{
    return clean(QString::fromUtf8(text), cap).toUtf8();
}

} // namespace ShownText
