/*
 * Supplies the function that asks the user where to save the report. It returns as soon as the
 * dialog is open, and the answer comes later through the callback: a path, or nullopt on cancel.
 */
#include "Views/Settings/ReportLocationDialog.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace ReportLocationDialog {

DiagnosticReport::Chooser chooser()
{
    return [](QWidget* window, std::function<void(std::optional<QString>)> chosen) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // A path that ends in a file name makes the dialog open in that folder with the name
        // filled in.
        auto* dialog = new QFileDialog(window, QString(), folder + QLatin1Char('/') + DiagnosticReport::proposedName,
                                       QStringLiteral("Texte (*.txt)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(QStringLiteral("txt"));
        dialog->setWindowModality(Qt::WindowModal);
        // Nothing else deletes the dialog when it closes, and a new one is made for each request.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) {
            const QStringList files = dialog->selectedFiles();
            // The result is tested too, because a cancelled dialog can still have a file selected.
            if (result == QDialog::Accepted && !files.isEmpty())
                chosen(files.first());
            else
                chosen(std::nullopt);
        });
        dialog->open();
    };
}

} // namespace ReportLocationDialog
