#pragma once

#include "Stores/HistoryEntry.h"

#include <QByteArray>

#include <optional>
#include <vector>

// The journal's file format: a compact JSON array of entry objects, newest first. Other versions of
// the app read and write the same file, so the format never changes: keys in a fixed order, dates as
// seconds since 2001-01-01 00:00:00 UTC, identifiers as upper-case UUID text, empty optionals left out,
// and every value with cases as an object with one key, the case name, holding the payload object.
class HistoryFile {
public:
    struct Decoded {
        std::vector<HistoryEntry> entries; // every entry that could be read, in the file's order
        // False when anything of the file was left behind: not JSON, not a list, an entry that could not
        // be read, or an undo that could not be read. The file then deserves to be kept aside.
        bool intact = true;
    };

    // Closing note of an entry whose undo was written by a version that this one cannot read.
    static const QString unreadableUndoTag;

    // Empty when a value cannot be written as JSON (a brightness that is not a finite number).
    [[nodiscard]] static std::optional<QByteArray> encode(const std::vector<HistoryEntry>& entries);

    // What a value takes in the file: an entry in the list (without the comma between two), a move
    // in an undo's list, a text in a list of texts.
    [[nodiscard]] static qint64 encodedSize(const HistoryEntry& entry);
    [[nodiscard]] static qint64 encodedSize(const HistoryEntry::FileMove& move);
    [[nodiscard]] static qint64 encodedSize(const QString& text);

    // Reads entry by entry: an entry that cannot be read is left out and the others are kept; an entry
    // whose undo alone cannot be read is kept without it, and when that undo was still pending the entry
    // says so in its tag.
    // A file the JSON parser refuses as a whole is read element by element, so that one bad token
    // (a number out of range, a cut-off end) costs only the entry that holds it.
    [[nodiscard]] static Decoded decode(const QByteArray& data);
};
