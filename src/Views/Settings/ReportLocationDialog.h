#pragma once

#include "Stores/DiagnosticReport.h"

// The save dialog of the diagnostic report: window-modal over the settings, proposing
// "Diagnostic Sorvel.txt" in the documents folder, plain text only.
namespace ReportLocationDialog {

[[nodiscard]] DiagnosticReport::Chooser chooser();

} // namespace ReportLocationDialog
