#include "Platform/Linux/Apps/DesktopEntryEdit.h"

#include <vector>

namespace {

struct Line {
    QByteArray body; // without its end
    QByteArray end;  // "\n", "\r\n" or nothing for a last line without one
};

std::vector<Line> split(const QByteArray& text)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({text.mid(start), {}});
            break;
        }
        const bool cr = nl > start && text[nl - 1] == '\r';
        lines.push_back({text.mid(start, nl - start - (cr ? 1 : 0)), cr ? QByteArray("\r\n") : QByteArray("\n")});
        start = nl + 1;
    }
    return lines;
}

QByteArray join(const std::vector<Line>& lines)
{
    QByteArray out;
    for (const Line& l : lines)
        out += l.body + l.end;
    return out;
}

bool isGroup(const QByteArray& body)
{
    return body.startsWith('[');
}

// The key of a "Key=Value" line with the blanks around it dropped; empty for other lines.
QByteArray keyOf(const QByteArray& body)
{
    const qsizetype eq = body.indexOf('=');
    if (eq < 0 || body.startsWith('#'))
        return {};
    return body.left(eq).trimmed();
}

QByteArray valueOf(const QByteArray& body)
{
    return body.mid(body.indexOf('=') + 1).trimmed();
}

// [first, last) of the main group's lines after its header; none when there is no main group.
bool mainGroup(const std::vector<Line>& lines, size_t& header, size_t& last)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].body.trimmed() == "[Desktop Entry]") {
            header = i;
            last = i + 1;
            while (last < lines.size() && !isGroup(lines[last].body))
                ++last;
            return true;
        }
    }
    return false;
}

} // namespace

QByteArray DesktopEntryEdit::hide(const QByteArray& text, bool* ok)
{
    std::vector<Line> lines = split(text);
    size_t header = 0;
    size_t last = 0;
    if (!mainGroup(lines, header, last)) {
        if (ok)
            *ok = false;
        return text;
    }
    for (size_t i = last; i-- > header + 1;) {
        if (keyOf(lines[i].body) == "Hidden")
            lines.erase(lines.begin() + qsizetype(i));
    }
    QByteArray end = lines[header].end;
    if (end.isEmpty()) { // the header was the last line, without an end: give it the file's usual one
        end = text.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
        lines[header].end = end;
        lines.insert(lines.begin() + qsizetype(header) + 1, Line{"Hidden=true", {}});
    } else {
        lines.insert(lines.begin() + qsizetype(header) + 1, Line{"Hidden=true", end});
    }
    if (ok)
        *ok = true;
    return join(lines);
}

QByteArray DesktopEntryEdit::show(const QByteArray& text)
{
    std::vector<Line> lines = split(text);
    size_t header = 0;
    size_t last = 0;
    if (!mainGroup(lines, header, last))
        return text;
    for (size_t i = last; i-- > header + 1;) {
        const QByteArray key = keyOf(lines[i].body);
        if (key == "Hidden" || (key == "X-GNOME-Autostart-enabled" && valueOf(lines[i].body) == "false")) {
            // A removed last line without an end takes the end off the line before it, so the file
            // keeps ending as it did.
            if (lines[i].end.isEmpty() && i > 0 && i + 1 == lines.size())
                lines[i - 1].end.clear();
            lines.erase(lines.begin() + qsizetype(i));
        }
    }
    return join(lines);
}
