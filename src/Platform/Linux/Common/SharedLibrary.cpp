/*
 * The constructor opens the library, address looks names up and keepIfComplete gives the verdict,
 * so it must be called after the last resolve.
 */
#include "Platform/Linux/Common/SharedLibrary.h"

#include <QtGlobal>

#include <dlfcn.h>

SharedLibrary::SharedLibrary(const char* soname)
    : m_soname(soname)
{
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_failure = reason ? reason : "introuvable";
    }
}

SharedLibrary::~SharedLibrary()
{
    if (m_handle && !m_kept)
        dlclose(m_handle);
}

void* SharedLibrary::address(const char* name)
{
    if (!m_handle)
        return nullptr;
    void* found = dlsym(m_handle, name);
    // Only the first failure is recorded, so a later missing name doesn't hide it.
    if (!found && m_failure.isEmpty())
        m_failure = "fonction " + QByteArray(name) + " absente";
    return found;
}

bool SharedLibrary::keepIfComplete()
{
    // An empty failure text is the sole sign of success, covering both the opening and the
    // lookups.
    m_kept = m_failure.isEmpty();
    if (!m_kept)
        qWarning("Sorvel : la bibliothèque « %s » n'a pas pu être chargée (%s) ; ce qui en dépend reste indisponible.",
                 m_soname.constData(), m_failure.constData());
    return m_kept;
}
