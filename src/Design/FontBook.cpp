/*
 * Loads the font files, adds an equal-width-figure copy of each upright sans face, and only then
 * records which families and styles the database offers. Later requests are answered from that
 * record: a named style if it is listed, else the family with a numeric weight, else a system or
 * generic face. Sizes come in as design points and are converted on the way into each font.
 */
#include "Design/FontBook.h"

#include "Design/TabularFont.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QHash>

namespace {

const QString sansFamily = QStringLiteral("Instrument Sans");
const QString serifFamily = QStringLiteral("Instrument Serif");

QStringList fontFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort(); // the same order on every machine
    return files;
}

bool isUprightSans(const QString& file)
{
    // Italic files are left out, so the tabular family holds upright faces only.
    return file.contains(QStringLiteral("InstrumentSans_")) && !file.contains(QStringLiteral("Italic"));
}

void registerFile(const QString& path)
{
    // Registered by path, a face is read from its file as glyphs are needed rather than kept whole
    // in memory; only the derived tabular faces live in memory.
    QFontDatabase::addApplicationFont(path);
    if (!isUprightSans(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // An empty result registers nothing; if no face yields a copy, figures are drawn in the plain
    // sans.
    const QByteArray tabular = TabularFont::derive(file.readAll(), sansFamily, TabularFont::family);
    if (!tabular.isEmpty())
        QFontDatabase::addApplicationFontFromData(tabular);
}

QFont systemFont(qreal size, int weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(FontBook::pointSize(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

QFont styled(const QString& family, const QString& style, qreal size)
{
    // Every text drawn asks for its font: the font database is searched once per face, not per paint.
    thread_local QHash<QString, QFont> faces;
    // The size is not part of the key: the 12 used for the lookup is replaced below, on a copy, so
    // the cached face serves every size.
    const QString key = family + QLatin1Char('|') + style;
    auto face = faces.constFind(key);
    if (face == faces.constEnd())
        face = faces.insert(key, QFontDatabase::font(family, style, 12));
    QFont font = *face;
    font.setPointSizeF(FontBook::pointSize(size));
    return font;
}

// Used when the exact style is not listed: Qt then picks the nearest face of the family by weight.
QFont weighted(const QString& family, qreal size, int weight)
{
    QFont font(family);
    font.setPointSizeF(FontBook::pointSize(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

FontBook::FontBook(Catalogue catalogue) : m_catalogue(std::move(catalogue)) {}

FontBook FontBook::registerFonts(const QString& assetsRoot)
{
    const QString google = assetsRoot + QStringLiteral("/@expo-google-fonts");
    for (const QString& folder : {QStringLiteral("/instrument-sans"), QStringLiteral("/instrument-serif")})
        for (const QString& file : fontFiles(google + folder))
            registerFile(file);
    // Read after every file is registered, since the styles are copied here and not refreshed
    // later.
    Catalogue catalogue;
    if (QFontDatabase::hasFamily(sansFamily))
        catalogue.sansStyles = QFontDatabase::styles(sansFamily);
    if (QFontDatabase::hasFamily(TabularFont::family))
        catalogue.tabularStyles = QFontDatabase::styles(TabularFont::family);
    catalogue.serif = QFontDatabase::hasFamily(serifFamily) && !QFontDatabase::styles(serifFamily).isEmpty();
    return FontBook(std::move(catalogue));
}

QString FontBook::styleForWeight(int weight)
{
    // A weight between two named ones takes the lighter style: with DemiBold at 600 and Bold at
    // 700, 650 gives SemiBold.
    if (weight < QFont::Medium)
        return QStringLiteral("Regular");
    if (weight < QFont::DemiBold)
        return QStringLiteral("Medium");
    if (weight < QFont::Bold)
        return QStringLiteral("SemiBold");
    return QStringLiteral("Bold");
}

std::optional<QString> FontBook::sansInstance(int weight) const
{
    const QString style = styleForWeight(weight);
    if (!m_catalogue.sansStyles.contains(style))
        return std::nullopt;
    return style;
}

QFont FontBook::sans(qreal size, int weight) const
{
    if (!hasBrandFont())
        return systemFont(size, weight);
    if (const auto style = sansInstance(weight))
        return styled(sansFamily, *style, size);
    return weighted(sansFamily, size, weight);
}

QFont FontBook::number(qreal size, int weight) const
{
    // The system faces Qt falls back to draw figures of equal width already.
    if (!hasBrandFont() || m_catalogue.tabularStyles.isEmpty())
        return sans(size, weight);
    // The style must be listed for both families; if either lacks it, the tabular family is asked
    // by weight instead, which keeps the figures equal in width.
    if (const auto style = sansInstance(weight); style && m_catalogue.tabularStyles.contains(*style))
        return styled(TabularFont::family, *style, size);
    return weighted(TabularFont::family, size, weight);
}

QFont FontBook::accent(qreal size) const
{
    if (m_catalogue.serif)
        return styled(serifFamily, QStringLiteral("Italic"), size);
    // Without the serif face, the style hint steers Qt to some serif, and weight and slant are set
    // by hand because no named style carries them.
    QFont font(QStringLiteral("serif"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize(size));
    font.setWeight(QFont::Normal);
    font.setItalic(true);
    return font;
}

qreal FontBook::pointSize(qreal designSize)
{
    // A point is 1/72 inch and a design unit 1/96, so a design size of 16 becomes 12 points.
    return designSize * 72.0 / 96.0;
}
