#pragma once

#include <QByteArray>

// A system library the program opens itself the first time it needs it, rather than one named to the
// loader, which maps it and all it stands on before main() whether the run uses it or not. Its
// functions are looked up by name into a table typed from the library's own declarations.
class SharedLibrary {
public:
    // Opens the library by its soname, resolving everything at once and sharing none of its symbols.
    explicit SharedLibrary(const char* soname);
    // Closes the library unless it was kept.
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The library's function `name` (or one of the libraries it stands on); null when absent.
    template <typename Function>
    void resolve(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(address(name));
    }

    // True when the library opened and every name asked for was found: it then stays loaded for the
    // program's life, since the table's addresses point into it. Otherwise false, with one warning
    // that says why.
    [[nodiscard]] bool keepIfComplete();

private:
    void* address(const char* name);

    QByteArray m_soname;
    void* m_handle = nullptr;
    QByteArray m_failure; // the first thing that went wrong
    bool m_kept = false;
};
