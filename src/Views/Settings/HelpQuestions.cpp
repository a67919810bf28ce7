/*
 * Holds the fixed list of help questions and answers, with the functions that search it and decide
 * which rows are unfolded. Apart from that constant list nothing is stored: the caller passes in
 * the query and the opened row, and keeps what toggled() returns. Rows are known by their index in
 * the full list, so an opened row keeps its identity when a search shortens the display.
 */
#include "Views/Settings/HelpQuestions.h"

namespace HelpQuestions {

namespace {

bool isEdge(QChar c)
{
    // QChar::isSpace() would also accept line breaks. The Separator_Space category leaves them out
    // but includes the no-break space.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

const std::vector<Question>& all()
{
    // Built at the first call and kept until the program ends, so references to it stay valid. The
    // order here is the display order and gives each index its meaning.
    static const std::vector<Question> questions{
        {QStringLiteral("Sorvel peut-il abîmer mon ordinateur ?"),
         QStringLiteral("Non. Sorvel ne touche jamais aux éléments du système et ne ferme rien sans votre accord. "
                        "Chaque action peut être annulée depuis l'Historique.")},
        {QStringLiteral("Pourquoi mon ordinateur est-il lent ?"),
         QStringLiteral("Le plus souvent : une app qui consomme trop de mémoire, trop d'apps ouvertes au démarrage "
                        "ou un disque presque plein. Sorvel vous montre lequel de ces cas vous concerne.")},
        {QStringLiteral("Faut-il laisser Sorvel ouvert ?"),
         QStringLiteral("Oui, dans la barre des menus. C'est ce qui lui permet de vous prévenir à temps quand une "
                        "app ralentit votre ordinateur. Sorvel lui-même consomme très peu.")},
        {QStringLiteral("Comment annuler une action ?"),
         QStringLiteral("Ouvrez l'Historique et cliquez sur Rouvrir, Reprendre, Restaurer ou Rétablir à côté de "
                        "l'action.")},
        {QStringLiteral("Pourquoi Sorvel demande-t-il l'accès complet au disque ?"),
         QStringLiteral("Sans lui, le système empêche de mesurer certains dossiers, comme la corbeille. Sorvel "
                        "n'ouvre jamais vos documents : il mesure seulement la place occupée.")},
        {QStringLiteral("Que deviennent les fichiers que Sorvel libère ?"),
         QStringLiteral("Les anciens téléchargements vont dans la corbeille et peuvent être restaurés. Les fichiers "
                        "temporaires sont supprimés : les apps les recréent si besoin. Vider la corbeille est "
                        "définitif et demande toujours votre confirmation.")},
        {QStringLiteral("Sorvel fonctionne-t-il sur mon ordinateur ?"),
         QStringLiteral("Sorvel fonctionne avec les versions récentes du système. Il est pensé pour les ordinateurs "
                        "qui ont quelques années.")},
    };
    return questions;
}

QString trimmed(const QString& query)
{
    qsizetype start = 0;
    qsizetype end = query.size();
    // The bounds stop both loops on a blank query: for three spaces start reaches 3, the second
    // loop does not run and the result is empty. For " a b " start is 1 and end is 4, which gives
    // "a b".
    while (start < end && isEdge(query.at(start)))
        ++start;
    while (end > start && isEdge(query.at(end - 1)))
        --end;
    return query.mid(start, end - start);
}

std::vector<int> filtered(const QString& query)
{
    const QString q = trimmed(query);
    std::vector<int> kept;
    const std::vector<Question>& questions = all();
    // Going through the list in order keeps the indices ascending, and the single condition adds a
    // question once even if both its texts match.
    for (int i = 0; i < int(questions.size()); ++i) {
        if (q.isEmpty() || questions[size_t(i)].q.contains(q, Qt::CaseInsensitive)
            || questions[size_t(i)].a.contains(q, Qt::CaseInsensitive))
            kept.push_back(i);
    }
    return kept;
}

bool isOpen(int index, std::optional<int> open, const QString& query)
{
    // The query is taken untrimmed: a single space filters nothing out, yet unfolds every row. An
    // empty `open` equals no index.
    return !query.isEmpty() || open == index;
}

std::optional<int> toggled(std::optional<int> open, int index)
{
    // At most one row is open by hand: with row 2 open, a click on 2 closes it, and a click on 5
    // gives 5, which closes 2.
    if (open == index)
        return std::nullopt;
    return index;
}

} // namespace HelpQuestions
