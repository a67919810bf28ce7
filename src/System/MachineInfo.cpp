#include "System/MachineInfo.h"

#include "Platform/MachineIdentity.h"
#include "System/SystemSupport.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// The bytes before the first zero byte (all of them when there is none), as UTF-8 with invalid
// sequences replaced.
QString beforeZero(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.first(zero));
}

QString trimmedOfBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// A kernel value's text, trimmed of spaces and tabs; it may be empty.
std::optional<QString> kernelText(const std::optional<QByteArray>& value)
{
    if (!value || value->isEmpty())
        return std::nullopt;
    return trimmedOfBlanks(beforeZero(*value));
}

std::optional<QString> productName(MachineIdentity& identity)
{
    const std::optional<QByteArray> value = identity.productName();
    if (!value)
        return std::nullopt;
    QString name = beforeZero(*value);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// The cached names come from an unordered record: any one of them names this machine.
std::optional<QString> cachedName(MachineIdentity& identity)
{
    const std::optional<QStringList> names = identity.cachedModelNames();
    if (!names || names->isEmpty())
        return std::nullopt;
    return names->first();
}

// The family's name when the model identifier names one; none for any other machine.
std::optional<QString> familyName(const QString& model)
{
    // Longer prefixes first: "MacBookPro" before "MacBook", "iMacPro" before "iMac". Families whose name
    // would call the machine a Mac are left to the generic word: no text names the other system.
    static const std::array<std::pair<const char*, const char*>, 5> families = {{
        {"MacBookPro", "MacBook Pro"},
        {"MacBookAir", "MacBook Air"},
        {"MacBook", "MacBook"},
        {"iMacPro", "iMac Pro"},
        {"iMac", "iMac"},
    }};
    for (const auto& [prefix, name] : families) {
        if (model.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(name);
    }
    return std::nullopt;
}

QString shorten(const QString& fullName)
{
    const qsizetype paren = fullName.indexOf(QStringLiteral(" ("));
    const QString base = paren < 0 ? fullName : fullName.first(paren);
    static const QRegularExpression size(QStringLiteral("\\d+([.,]\\d+)?(?=[- ](inch|pouces|po))"));
    const QRegularExpressionMatch match = size.match(fullName);
    if (!match.hasMatch())
        return base;
    return base + u' ' + match.captured() + QChar(0x2033);
}

std::optional<QString> yearIn(const QString& fullName)
{
    static const QRegularExpression year(QStringLiteral("(19|20)\\d{2}"));
    const QRegularExpressionMatch match = year.match(fullName);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured();
}

QString knownReleaseText(const OperatingSystemVersion& v)
{
    QString number = QString::number(v.major) + u'.' + QString::number(v.minor);
    if (v.patch >= 1)
        number += u'.' + QString::number(v.patch);
    const std::optional<QString> name = SystemSupport::releaseName(v);
    return QStringLiteral("Système ") + (name ? *name + u' ' : QString()) + number;
}

// Another system is named as it names itself: "Debian GNU/Linux 12 (bookworm)".
QString otherSystemText(const MachineIdentity::SystemVersion& system)
{
    QString text = system.name;
    if (!system.version.isEmpty())
        text += u' ' + system.version;
    if (system.releaseName)
        text += QStringLiteral(" (") + *system.releaseName + u')';
    return text;
}

QString systemVersionName(MachineIdentity& identity)
{
    const MachineIdentity::SystemVersion system = identity.systemVersion();
    return system.knownRelease ? knownReleaseText(*system.knownRelease) : otherSystemText(system);
}

} // namespace

QString MachineInfo::tooltip() const
{
    return year ? shortName + QStringLiteral(" \u00B7 ") + *year : shortName;
}

MachineInfo MachineInfo::read(MachineIdentity& identity)
{
    const QString model = kernelText(identity.modelIdentifier()).value_or(QString());

    MachineInfo info;
    if (std::optional<QString> name = productName(identity))
        info.fullName = *name;
    else if (std::optional<QString> cached = cachedName(identity))
        info.fullName = *cached;
    else if (std::optional<QString> family = familyName(model))
        info.fullName = *family;
    // The name the user gave the computer says nothing of its model: it is neither shortened, dated
    // nor read for the word that tells a laptop.
    std::optional<QString> ownName;
    if (info.fullName.isEmpty())
        ownName = identity.prettyHostName();
    info.shortName = info.fullName.isEmpty() ? ownName.value_or(QStringLiteral("Ordinateur")) : shorten(info.fullName);
    info.year = yearIn(info.fullName);
    // A brand that tidies down to nothing names no processor either.
    const std::optional<QString> chip = kernelText(identity.processorBrand());
    info.chip = chip && !chip->isEmpty() ? *chip : QStringLiteral("Processeur inconnu");
    info.memory = identity.physicalMemory();
    info.systemVersion = systemVersionName(identity);
    info.isLaptop = model.contains(QLatin1String("book"), Qt::CaseInsensitive) ||
                    info.fullName.contains(QLatin1String("book"), Qt::CaseInsensitive);
    if (info.fullName.isEmpty())
        info.fullName = info.shortName;
    return info;
}

const MachineInfo& MachineInfo::current()
{
    static const MachineInfo info = read(MachineIdentity::system());
    return info;
}
