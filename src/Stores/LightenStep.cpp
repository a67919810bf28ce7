/*
 * Words one step in French: note() follows its state while the session runs, resultNote() its
 * memory and idle time.
 */
#include "Stores/LightenStep.h"

#include "Core/Format.h"

QString LightenStep::note() const
{
    if (state == State::refused)
        return QStringLiteral("Le système ne peut pas la fermer · fermez-la à la main");
    if (state == State::waiting)
        return QStringLiteral("Un document attend peut-être d'être enregistré");
    // isIdle() is true only when idleFor holds a value, which the dereference below relies on.
    if (isIdle())
        return QStringLiteral("Inutilisé depuis ") + Format::duration(*idleFor);
    return Format::memory(memory) + QStringLiteral(" de mémoire");
}

QString LightenStep::resultNote() const
{
    QString text = Format::memory(memory) + QStringLiteral(" libérés");
    if (isIdle())
        text += QStringLiteral(" · il était inutilisé depuis ") + Format::duration(*idleFor);
    return text;
}
