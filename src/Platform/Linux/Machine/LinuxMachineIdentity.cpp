#include "Platform/Linux/Machine/LinuxMachineIdentity.h"

#include "Platform/Linux/Services/PrettyHostName.h"
#include "Platform/Linux/Common/ProcText.h"
#include "Platform/Linux/Common/ProcFile.h"
#include "Platform/Linux/Common/ShownText.h"

#include <array>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// What board makers leave in the tables when they fill in nothing.
bool isFiller(const QByteArray& value)
{
    static const std::array<const char*, 18> fillers = {
        "to be filled by o.e.m.", "to be filled by oem", "system product name", "system version",
        "system manufacturer", "system name", "default string", "not applicable", "not specified",
        "none", "n/a", "unknown", "undefined", "oem", "o.e.m.", "type1productconfigid", "type1family",
        "0123456789",
    };
    const QByteArray lower = value.toLower();
    for (const char* filler : fillers) {
        if (lower == filler)
            return true;
    }
    return false;
}

// The firmware's tables are written by the board's maker: a value may hold control characters.
QByteArray attribute(const QString& path)
{
    const QByteArray value = ShownText::cleanUtf8(ProcFile::firstLine(path).value_or(QByteArray()));
    return isFiller(value) ? QByteArray() : value;
}

// The first word, lower-cased: "asustek" of "ASUSTeK COMPUTER INC.".
QByteArray firstWord(const QByteArray& text)
{
    const qsizetype space = text.indexOf(' ');
    return (space < 0 ? text : text.first(space)).toLower();
}

bool isCompanyWord(QByteArray word)
{
    while (!word.isEmpty() && (word.endsWith('.') || word.endsWith(',')))
        word.chop(1);
    word = word.toLower();
    return word == "inc" || word == "corp" || word == "corporation" || word == "co" || word == "ltd" ||
           word == "limited" || word == "gmbh" || word == "llc";
}

// A key of a "key: value" line of /proc/cpuinfo, blanks around the key ignored.
std::optional<std::string_view> cpuInfoValue(std::string_view text, std::string_view key)
{
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.remove_suffix(1);
        if (name == key)
            return line.substr(colon + 1);
    }
    return std::nullopt;
}

bool hasText(std::string_view value)
{
    return value.find_first_not_of(" \t") != std::string_view::npos;
}

// An os-release value: quotes removed, and the shell escapes inside double quotes undone.
QString osReleaseValue(std::string_view raw)
{
    QByteArray value(raw.data(), qsizetype(raw.size()));
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        const bool escapes = value.front() == '"';
        value = value.sliced(1, value.size() - 2);
        if (escapes) {
            QByteArray plain;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                plain += value[i];
            }
            value = plain;
        }
    }
    return QString::fromUtf8(value);
}

} // namespace

LinuxMachineIdentity::LinuxMachineIdentity(QString procRoot, QString sysRoot, QStringList osReleaseFiles,
                                           QByteArray machine, std::shared_ptr<const PrettyHostName> hostName)
    : m_procRoot(std::move(procRoot))
    , m_sysRoot(std::move(sysRoot))
    , m_osReleaseFiles(std::move(osReleaseFiles))
    , m_machine(std::move(machine))
    , m_hostName(std::move(hostName))
{
}

QByteArray LinuxMachineIdentity::kernelMachine()
{
    utsname names{};
    return uname(&names) == 0 ? QByteArray(names.machine) : QByteArray();
}

MachineIdentity& MachineIdentity::system()
{
    // The host name is asked of the system as soon as the identity is made, so that it is known by
    // the time the model is read.
    static LinuxMachineIdentity identity(QStringLiteral("/proc"), QStringLiteral("/sys"),
                                         {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")},
                                         LinuxMachineIdentity::kernelMachine(), std::make_shared<PrettyHostName>());
    return identity;
}

bool LinuxMachineIdentity::Dmi::exists() const
{
    return !vendor.isEmpty() || !name.isEmpty() || !family.isEmpty() || chassis.has_value();
}

bool LinuxMachineIdentity::Dmi::isApple() const
{
    return vendor == "Apple Inc.";
}

LinuxMachineIdentity::Dmi LinuxMachineIdentity::dmi() const
{
    const QString dir = m_sysRoot + QStringLiteral("/class/dmi/id/");
    Dmi dmi;
    dmi.vendor = attribute(dir + QStringLiteral("sys_vendor"));
    dmi.name = attribute(dir + QStringLiteral("product_name"));
    dmi.version = attribute(dir + QStringLiteral("product_version"));
    dmi.family = attribute(dir + QStringLiteral("product_family"));
    dmi.chassis = ProcFile::number(dir + QStringLiteral("chassis_type"));
    return dmi;
}

std::optional<QByteArray> LinuxMachineIdentity::deviceTree(const char* property) const
{
    // /proc/device-tree links to the firmware's tree in sysfs; either may be missing on its own.
    ProcFile file;
    if (!file.read(m_procRoot + QStringLiteral("/device-tree/") + QLatin1String(property)) &&
        !file.read(m_sysRoot + QStringLiteral("/firmware/devicetree/base/") + QLatin1String(property)))
        return std::nullopt;
    const std::string_view bytes = file.contents();
    if (bytes.empty())
        return std::nullopt;
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool LinuxMachineIdentity::isPortableChassis(int64_t type)
{
    return type == 8 || type == 9 || type == 10 || type == 14 || type == 31 || type == 32;
}

// A Mac's identifier starts with its family, and a portable Mac's family is a "Book"; whoever reads
// the identifier tells a laptop by that word. Other machines have no such identifier, so one is made
// the same way: the family word "Notebook" for an enclosure that is carried around, "PC" for any
// other, then the firmware's own model name. A Mac running this system keeps its real identifier.
std::optional<QByteArray> LinuxMachineIdentity::modelIdentifier()
{
    const Dmi firmware = dmi();
    if (firmware.isApple() && !firmware.name.isEmpty())
        return firmware.name;

    QByteArray model;
    bool portable = false;
    if (firmware.exists()) {
        model = firmware.name;
        portable = firmware.chassis && isPortableChassis(*firmware.chassis);
    } else {
        const std::optional<QByteArray> compatible = deviceTree("compatible");
        if (!compatible)
            return std::nullopt;
        // The most specific of the board's compatible names comes first; each ends in a zero byte.
        const qsizetype zero = compatible->indexOf('\0');
        model = zero < 0 ? *compatible : compatible->first(zero);
        const QByteArray chassis = deviceTree("chassis-type").value_or(QByteArray()).split('\0').value(0);
        portable = chassis == "laptop" || chassis == "convertible";
    }
    const QByteArray family = portable ? QByteArrayLiteral("Notebook") : QByteArrayLiteral("PC");
    return model.isEmpty() ? family : family + ',' + model;
}

std::optional<QByteArray> LinuxMachineIdentity::productName()
{
    const Dmi firmware = dmi();
    if (!firmware.exists())
        return deviceTree("model"); // zero-terminated, as the reader expects
    // A Mac's firmware gives only its identifier, which names its family already.
    if (firmware.isApple())
        return std::nullopt;

    // Lenovo keeps its machine type ("20XK0015GE") as the product and the name people know
    // ("ThinkPad T14 Gen 1") as the version.
    QByteArray model = firmware.name;
    if (firstWord(firmware.vendor) == "lenovo" && !firmware.version.isEmpty())
        model = firmware.version;
    if (model.isEmpty())
        model = firmware.family;
    if (model.isEmpty())
        return std::nullopt;

    const QString vendor = vendorName(firmware.vendor);
    const QString name = QString::fromUtf8(model);
    if (vendor.isEmpty() || name.startsWith(vendor, Qt::CaseInsensitive) ||
        name.startsWith(QString::fromUtf8(firmware.vendor), Qt::CaseInsensitive))
        return model;
    return (vendor + u' ' + name).toUtf8();
}

std::optional<QStringList> LinuxMachineIdentity::cachedModelNames()
{
    // No hardware report keeps model names here; the firmware's name is all there is.
    return std::nullopt;
}

std::optional<QString> LinuxMachineIdentity::prettyHostName()
{
    return m_hostName ? m_hostName->name() : std::nullopt;
}

std::optional<QByteArray> LinuxMachineIdentity::processorBrand()
{
    ProcFile file;
    if (!file.read(m_procRoot + QStringLiteral("/cpuinfo")))
        return std::nullopt;
    return cpuInfoBrand(file.contents());
}

// Apple's own chips are 64-bit ARM, and their boards are described by a device tree whose
// compatible names carry Apple's prefix ("apple,j313", "apple,t8103", "apple,arm-platform").
bool LinuxMachineIdentity::isMakersOwnChip()
{
    if (m_machine != "aarch64" && m_machine != "arm64")
        return false;
    const std::optional<QByteArray> compatible = deviceTree("compatible");
    return compatible && isAppleBoard(*compatible);
}

bool LinuxMachineIdentity::isAppleBoard(const QByteArray& compatible)
{
    for (const QByteArray& name : compatible.split('\0')) {
        if (name.startsWith("apple,"))
            return true;
    }
    return false;
}

uint64_t LinuxMachineIdentity::physicalMemory()
{
    ProcFile file;
    if (file.read(m_procRoot + QStringLiteral("/meminfo"))) {
        if (const std::optional<uint64_t> total = ProcText::memInfo(file.contents()).total)
            return *total;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
}

MachineIdentity::SystemVersion LinuxMachineIdentity::systemVersion()
{
    for (const QString& path : m_osReleaseFiles) {
        ProcFile file;
        if (file.read(path))
            return osRelease(file.contents());
    }
    return osRelease({});
}

QString LinuxMachineIdentity::vendorName(const QByteArray& vendor)
{
    if (vendor.isEmpty() || isFiller(vendor))
        return {};
    static const std::array<std::pair<const char*, const char*>, 14> known = {{
        {"lenovo", "Lenovo"}, {"dell", "Dell"}, {"hp", "HP"}, {"hewlett-packard", "HP"},
        {"asustek", "ASUS"}, {"micro-star", "MSI"}, {"microsoft", "Microsoft"}, {"samsung", "Samsung"},
        {"gigabyte", "Gigabyte"}, {"toshiba", "Toshiba"}, {"fujitsu", "Fujitsu"}, {"acer", "Acer"},
        {"huawei", "Huawei"}, {"apple", "Apple"},
    }};
    const QByteArray first = firstWord(vendor);
    for (const auto& [word, name] : known) {
        if (first == word)
            return QString::fromLatin1(name);
    }
    // Others keep their spelling, less the company form: "Framework Computer Inc" -> "Framework Computer".
    QList<QByteArray> words = vendor.simplified().split(' ');
    while (words.size() > 1 && isCompanyWord(words.last()))
        words.removeLast();
    QByteArray name = words.join(' ');
    while (name.endsWith(','))
        name.chop(1);
    return QString::fromUtf8(name);
}

std::optional<QByteArray> LinuxMachineIdentity::cpuInfoBrand(std::string_view cpuInfo)
{
    for (const char* key : {"model name", "Hardware", "Model"}) {
        const std::optional<std::string_view> value = cpuInfoValue(cpuInfo, key);
        if (value && hasText(*value))
            return QByteArray(value->data(), qsizetype(value->size()));
    }
    return std::nullopt;
}

MachineIdentity::SystemVersion LinuxMachineIdentity::osRelease(std::string_view text)
{
    std::optional<QString> name, pretty, version, codename;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const QString value = osReleaseValue(line.substr(equals + 1));
        if (value.isEmpty())
            continue;
        if (key == "NAME")
            name = value;
        else if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "VERSION_ID")
            version = value;
        else if (key == "VERSION_CODENAME")
            codename = value;
    }
    SystemVersion system;
    if (name) {
        system.name = *name;
        system.version = version.value_or(QString());
        system.releaseName = codename;
    } else {
        // The pretty name already carries the version when there is one.
        system.name = pretty.value_or(QStringLiteral("Linux"));
    }
    return system;
}
